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

namespace {

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Chinese text as either encoding would give it: ideographs, their punctuation and full-width forms.
bool isHanText(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF) ||
           (u >= 0x2000 && u <= 0x206F) || c.isSurrogate();
}

int hanCount(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        if (isHanText(c))
            ++n;
    return n;
}

// Accented Latin letters (é, ü ...): text someone wrote in UTF-8, not GBK read the wrong way.
bool hasLatinLetters(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0xA0 && c.unicode() <= 0x24F)
            return true;
    return false;
}

} // namespace

bool IniFile::load(const QString &path)
{
    m_path = path;
    m_lines.clear();
    m_gbk = true;
    m_bom = false;
    m_unreadable = false;
    m_refused = false;
    m_error.clear();
    QFile file(path);
    m_existed = file.exists();
    if (!file.open(QIODevice::ReadOnly)) {
        if (m_existed) {
            m_unreadable = true;
            m_error = QStringLiteral("文件“%1”无法读取：%2").arg(path, file.errorString());
        }
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        m_gbk = false;
        bytes.remove(0, 3);
    }
    QString text;
    bool readable = true;
    if (m_bom) {
        readable = TextCodec::isValidUtf8(bytes);
        text = QString::fromUtf8(bytes);
    } else if (isAscii(bytes)) {
        text = QString::fromLatin1(bytes);
    } else if (TextCodec::isValidUtf8(bytes)) {
        // Short GBK text can happen to be well-formed UTF-8 ("站一" is D5 BE D2 BB); it reads as Chinese in
        // GBK and as scattered Latin, Greek or Cyrillic letters in UTF-8.
        QString asGbk;
        text = QString::fromUtf8(bytes);
        if (hanCount(text) == 0 && !hasLatinLetters(text) && TextCodec::decodeGb18030(bytes, &asGbk) &&
            hanCount(asGbk) > 0)
            text = asGbk;
        else
            m_gbk = false;
    } else {
        readable = TextCodec::decodeGb18030(bytes, &text);
    }
    if (!readable) {
        m_unreadable = true;
        m_error =
            QStringLiteral("文件“%1”的编码无法识别（既不是 UTF-8 也不是 GBK），未读取，也不会改写").arg(path);
        return false;
    }

    // Lines are cut in the bytes, so that a line that does not change is written back exactly as read;
    // a line feed is never part of a multi-byte character in either encoding.
    const QStringList rows = text.split(QLatin1Char('\n'));
    QString section;
    int from = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int nl = bytes.indexOf('\n', from);
        const int to = nl < 0 ? int(bytes.size()) : nl + 1;
        if (from >= to && i == rows.size() - 1)
            break;
        QString row = rows.at(i);
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line = parseLine(row, section);
        line.raw = bytes.mid(from, to - from);
        if (!line.key.isEmpty())
            line.keyRaw = line.raw.left(line.raw.indexOf('=') + 1);
        if (line.isSection)
            section = line.section;
        m_lines.append(line);
        from = to;
    }
    return true;
}

QString IniFile::valueProblem(const QString &value, bool gbk)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("不能含有换行");
    QByteArray unused;
    if (gbk && !TextCodec::encodeGbk(value, &unused))
        return QStringLiteral("含有GBK中没有的字符（如表情符号）");
    return {};
}

bool IniFile::save() const
{
    if (m_unreadable)
        return false;
    if (m_refused)
        return false;
    QByteArray bytes;
    if (m_bom)
        bytes = "\xEF\xBB\xBF";
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (!line.raw.isEmpty()) {
            bytes += line.raw;
            if (!line.raw.endsWith('\n') && i + 1 < m_lines.size())
                bytes += "\r\n";
            continue;
        }
        QByteArray encoded;
        const bool keepKey = !line.keyRaw.isEmpty();
        const QString rest = keepKey ? line.value : line.text;
        if (!m_gbk)
            encoded = rest.toUtf8();
        else if (!TextCodec::encodeGbk(rest, &encoded)) {
            m_error = QStringLiteral("文件“%1”未写入：“%2”%3").arg(m_path, rest, valueProblem(rest, true));
            return false;
        }
        bytes += (keepKey ? line.keyRaw : QByteArray()) + encoded + "\r\n";
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        m_error = QStringLiteral("文件“%1”无法写入：%2").arg(m_path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = QStringLiteral("文件“%1”无法写入：%2").arg(m_path, file.errorString());
        return false;
    }
    return true;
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

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString problem = valueProblem(section + key + value, m_gbk);
    if (!problem.isEmpty() || key.isEmpty() || key.contains(QLatin1Char('=')) ||
        section.contains(QLatin1Char(']'))) {
        m_refused = true;
        m_error = QStringLiteral("文件“%1”未写入：[%2] %3 的值%4")
                      .arg(m_path, section, key, problem.isEmpty() ? QStringLiteral("无法保存") : problem);
        return false;
    }
    const int i = findKey(section, key);
    if (i >= 0) {
        Line &l = m_lines[i];
        // Keep the key as it is spelt in the file, only the value changes.
        const int eq = l.text.indexOf(QLatin1Char('='));
        l.text = l.text.left(eq + 1) + value;
        l.value = value;
        l.raw.clear();
        return true;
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
    return true;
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

bool IniFile::writeValue(const QString &path, const QString &section, const QString &key,
                         const QString &value)
{
    IniFile ini(path);
    ini.writeString(section, key, value);
    return ini.save();
}
