#include "platform/inifile.h"

#include "platform/textcodec.h"

#include <QFile>
#include <QSaveFile>

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::IniFile(const QString &path)
{
    load(path);
}

IniFile::Line IniFile::parseLine(const QString &text, const QString &currentSection)
{
    Line line;
    line.text = text;
    line.section = currentSection;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.isSection = true;
            line.section = t.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return line;
    line.key = text.left(eq).trimmed();
    line.value = text.mid(eq + 1);
    return line;
}

bool IniFile::load(const QString &path)
{
    m_path = path;
    m_lines.clear();
    // Stations' files are ANSI text in GBK, as Windows writes them; only a byte-order mark says UTF-8.
    // Guessing from the bytes would misread GBK text whose bytes happen to form valid UTF-8.
    m_gbk = true;
    m_bom = false;
    QFile file(path);
    m_existed = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        m_gbk = false;
        bytes.remove(0, 3);
    }
    const QString text = m_gbk ? TextCodec::fromGbk(bytes) : QString::fromUtf8(bytes);
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    QString section;
    for (QString row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line = parseLine(row, section);
        if (line.isSection)
            section = line.section;
        m_lines.append(line);
    }
    return true;
}

bool IniFile::save() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.text;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes = m_gbk ? TextCodec::toGbk(text) : text.toUtf8();
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool IniFile::saveAs(const QString &path)
{
    m_path = path;
    return save();
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].isSection && sameName(m_lines[i].section, section))
            return i;
    return -1;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (!l.isSection && !l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    int end = sectionLine + 1;
    int lastContent = sectionLine;
    for (; end < m_lines.size() && !m_lines[end].isSection; ++end)
        if (!m_lines[end].text.trimmed().isEmpty())
            lastContent = end;
    // New keys go after the last key of the section, before blank lines that separate it from the next.
    return lastContent + 1;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    QString v = m_lines[i].value.trimmed();
    bool ok = false;
    int result;
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || v.startsWith(QLatin1Char('$')))
        result = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    else
        result = v.toInt(&ok, 10);
    return ok ? result : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const int i = findKey(section, key);
    if (i >= 0) {
        Line &l = m_lines[i];
        // Keep the key as it is spelt in the file, only the value changes.
        const int eq = l.text.indexOf(QLatin1Char('='));
        l.text = l.text.left(eq + 1) + value;
        l.value = value;
        return;
    }
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines.append(parseLine(QString(), m_lines.last().section));
        m_lines.append(parseLine(QLatin1Char('[') + section + QLatin1Char(']'), section));
        m_lines.last().isSection = true;
        m_lines.last().section = section;
        s = m_lines.size() - 1;
    }
    const QString sectionName = m_lines[s].section;
    Line line = parseLine(key + QLatin1Char('=') + value, sectionName);
    line.key = key;
    line.value = value;
    m_lines.insert(sectionEnd(s), line);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const int i = findKey(section, key);
    if (i >= 0)
        m_lines.removeAt(i);
}

void IniFile::eraseSection(const QString &section)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    int end = s + 1;
    while (end < m_lines.size() && !m_lines[end].isSection)
        ++end;
    m_lines.remove(s, end - s);
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (const Line &l : m_lines)
        if (l.isSection)
            result << l.section;
    return result;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    for (const Line &l : m_lines)
        if (!l.isSection && !l.key.isEmpty() && sameName(l.section, section))
            result << l.key;
    return result;
}

bool IniFile::writeValue(const QString &path, const QString &section, const QString &key, const QString &value)
{
    IniFile ini(path);
    ini.writeString(section, key, value);
    return ini.save();
}
