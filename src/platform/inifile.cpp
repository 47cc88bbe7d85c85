/*
 * Reads and edits INI files while keeping each untouched line's bytes exactly. load() decodes the
 * file as UTF-8 when it has a byte-order mark or reads as UTF-8, otherwise as GB18030. It turns
 * the file into Line records with raw bytes, section, key and value. The read and write methods
 * find lines by case-insensitive names; a write clears the line's raw bytes so that compose()
 * re-encodes just that line. save() composes, checks that the bytes parse back to the same lines,
 * and replaces the file through QSaveFile. An unreadable file or a refused write blocks every save
 * until the next load().
 */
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

// Blank and comment lines only carry their section. "[" with no "]" after it is neither section
// nor key. "  [Main] " gives section "Main", and " Port = 80" gives key "Port" with value " 80",
// whose blanks are kept. A line starting with "=" has no key.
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

bool IniFile::decode(QByteArray bytes, Parsed *out)
{
    out->lines.clear();
    // A mark means UTF-8 and must be valid; the mark is taken off before the lines are cut, and
    // bom is remembered so compose() puts it back.
    out->bom = bytes.startsWith("\xEF\xBB\xBF");
    QString text;
    if (out->bom) {
        bytes.remove(0, 3);
        out->gbk = false;
        if (!TextCodec::isValidUtf8(bytes))
            return false;
        text = QString::fromUtf8(bytes);
    } else {
        TextCodec::EncodingGuess guess;
        guess.add(bytes);
        // Anything the guess does not take for UTF-8 is decoded as GB18030, and fails only when
        // that decoding fails.
        out->gbk = !guess.isUtf8();
        if (!out->gbk)
            text = QString::fromUtf8(bytes);
        else if (!TextCodec::decodeGb18030(bytes, &text))
            return false;
    }

    // Lines are cut in the bytes, so that a line that does not change is written back exactly as read;
    // a line feed is never part of a multi-byte character in either encoding.
    const QStringList rows = text.split(QLatin1Char('\n'));
    QString section;
    int from = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Each text row matches the bytes from `from` up to and including its "\n". "a\nb\n"
        // splits into "a", "b" and "", and the empty last row has no bytes and is skipped, so no
        // extra line is added.
        const int nl = bytes.indexOf('\n', from);
        const int to = nl < 0 ? int(bytes.size()) : nl + 1;
        if (from >= to && i == rows.size() - 1)
            break;
        QString row = rows.at(i);
        // CR is dropped for parsing only; raw keeps it, so CR LF and bare LF endings are written
        // back as found.
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line = parseLine(row, section);
        line.raw = bytes.mid(from, to - from);
        // The bytes up to and including "=", so a changed value is written after the key exactly
        // as spelt in the file.
        if (!line.key.isEmpty())
            line.keyRaw = line.raw.left(line.raw.indexOf('=') + 1);
        if (line.isSection)
            section = line.section;
        out->lines.append(line);
        from = to;
    }
    return true;
}

bool IniFile::load(const QString &path)
{
    // Every state is reset. A missing file returns false with no error and m_unreadable clear, so
    // save() can create it, in GBK by default.
    m_path = path;
    m_lines.clear();
    m_gbk = true;
    m_bom = false;
    m_unreadable = false;
    m_refused = false;
    m_error.clear();
    QFile file(path);
    m_existed = file.exists();
    // An existing file that cannot be opened is marked unreadable so that no later save()
    // overwrites it.
    if (!file.open(QIODevice::ReadOnly)) {
        if (m_existed) {
            m_unreadable = true;
            m_error = QStringLiteral("文件“%1”无法读取：%2").arg(path, file.errorString());
        }
        return false;
    }
    Parsed parsed;
    if (!decode(file.readAll(), &parsed)) {
        m_unreadable = true;
        m_error =
            QStringLiteral("文件“%1”的编码无法识别（既不是 UTF-8 也不是 GBK），未读取，也不会改写").arg(path);
        return false;
    }
    m_lines = parsed.lines;
    m_gbk = parsed.gbk;
    m_bom = parsed.bom;
    return true;
}

// Tab is allowed, while other codes below 0x20 and 0x7F are refused; line breaks get their own
// message first.
QString IniFile::valueProblem(const QString &value, bool)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("不能含有换行");
    for (const QChar c : value)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            return QStringLiteral("不能含有控制字符（编码%1）").arg(int(c.unicode()));
    // Both encodings carry every character; only half a character (a lone surrogate) has no bytes.
    QByteArray unused;
    if (!TextCodec::encodeGb18030(value, &unused))
        return QStringLiteral("含有无效的字符");
    return {};
}

bool IniFile::compose(const QVector<Line> &lines, bool bom, QByteArray *bytes) const
{
    bytes->clear();
    if (bom)
        *bytes = "\xEF\xBB\xBF";
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        // Untouched lines are copied byte for byte; only the file's last line can lack "\n", and
        // it gets CR LF only when lines now follow it.
        if (!line.raw.isEmpty()) {
            *bytes += line.raw;
            if (!line.raw.endsWith('\n') && i + 1 < lines.size())
                *bytes += "\r\n";
            continue;
        }
        QByteArray encoded;
        const bool keepKey = !line.keyRaw.isEmpty();
        // A changed key line keeps its key bytes and re-encodes only the value; a new line is
        // encoded whole. Either ends with CR LF.
        const QString rest = keepKey ? line.value : line.text;
        if (!m_gbk) {
            encoded = rest.toUtf8();
        } else if (!TextCodec::encodeGb18030(rest, &encoded)) {
            m_error = QStringLiteral("文件“%1”未写入：“%2”%3").arg(m_path, rest, valueProblem(rest));
            return false;
        }
        *bytes += (keepKey ? line.keyRaw : QByteArray()) + encoded + "\r\n";
    }
    return true;
}

bool IniFile::save() const
{
    // A file that could not be read, or a write that was refused, is never saved.
    if (m_unreadable)
        return false;
    if (m_refused)
        return false;
    QVector<Line> lines = m_lines;
    bool bom = m_bom;
    QByteArray bytes;
    if (!compose(lines, bom, &bytes))
        return false;
    // What is written must read back as it stands. New bytes can tip the file's encoding the other way:
    // GBK pairs that also read as well-formed, plausible UTF-8 ("A毛" is 41 C3 AB, "Aë" in UTF-8), or
    // UTF-8 without a mark that reads better as GBK. Such a file is made unmistakable: a GBK file gets a
    // comment in GBK that is no UTF-8 at its top, a UTF-8 file its byte-order mark.
    if (!readsBackAs(bytes, lines, bom).isEmpty()) {
        // The GBK marker comment goes at the top of the file, then the bytes are composed again
        // and checked once more.
        if (m_gbk)
            lines.prepend(parseLine(QStringLiteral("; 本文件以GBK编码保存"), QString()));
        else
            bom = true;
        if (!compose(lines, bom, &bytes))
            return false;
    }
    if (const QString wrong = readsBackAs(bytes, lines, bom); !wrong.isEmpty()) {
        m_error = QStringLiteral("文件“%1”未写入：%2").arg(m_path, wrong);
        return false;
    }
    // QSaveFile replaces the file only on commit(), so a failed write leaves the old file whole.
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

// Decodes the bytes as load() would and compares encoding, mark, and every line's section, key and
// value. lines.value() gives an empty Line past the end, so an added or lost line also mismatches.
// Returns a message naming the first mismatch, or an empty string.
QString IniFile::readsBackAs(const QByteArray &bytes, const QVector<Line> &lines, bool bom) const
{
    Parsed back;
    const QString encoding = m_gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8");
    if (!decode(bytes, &back))
        return QStringLiteral("写入后文件不再是有效的%1文本").arg(encoding);
    for (int i = 0; i < qMax(lines.size(), back.lines.size()); ++i) {
        const Line want = lines.value(i);
        const Line got = back.lines.value(i);
        if (back.gbk == m_gbk && back.bom == bom && got.isSection == want.isSection &&
            got.section == want.section && got.key == want.key && got.value == want.value)
            continue;
        const QString where =
            want.key.isEmpty() ? QStringLiteral("第%1行").arg(i + 1)
                               : QStringLiteral("[%1] %2 的值“%3”").arg(want.section, want.key, want.value);
        return where + QStringLiteral("写入后无法按原样读回");
    }
    return {};
}

bool IniFile::saveAs(const QString &path)
{
    // The new path stays even when the save fails.
    m_path = path;
    return save();
}

int IniFile::findSection(const QString &section) const
{
    // The first section with that name wins; a later duplicate is never found.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].isSection && sameName(m_lines[i].section, section))
            return i;
    return -1;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        // The first key line matching both names; lines before any section belong to section "".
        if (!l.isSection && !l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return i;
    }
    return -1;
}

// With [A] at 0, k=1 at 1, a blank at 2 and [B] at 3, the result is 2, so a new key goes before
// the blank. Comments count as content.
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
    // "0x1F" gives 31 and "$FF" gives 255; text that is not a whole number, such as "12abc", gives
    // the default.
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || v.startsWith(QLatin1Char('$')))
        result = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    else
        result = v.toInt(&ok, 10);
    return ok ? result : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any nonzero integer is true; a value that is not a number gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Section, key and value are checked together, so a bad character in any of them refuses the
    // write.
    const QString problem = valueProblem(section + key + value, m_gbk);
    // A name must read back as the same name: no "=", no blanks around it, nothing that makes the line a
    // comment or a section.
    const bool badKey = key.isEmpty() || key != key.trimmed() || key.contains(QLatin1Char('=')) ||
                        key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('#')) ||
                        key.startsWith(QLatin1Char('['));
    const bool badSection = section != section.trimmed() || section.contains(QLatin1Char(']'));
    if (!problem.isEmpty() || badKey || badSection) {
        // The refusal stays until the next load(), so save() fails and the earlier file is kept.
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
    // A missing section is added at the end, after a blank line when the last line has content.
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
    // Inserted after the section's last content line, before trailing blank lines.
    m_lines.insert(sectionEnd(s), line);
    return true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    // The result is dropped; a refusal still makes the next save() fail.
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const int i = findKey(section, key);
    // Only the first matching line is removed; a duplicate key then becomes visible.
    if (i >= 0)
        m_lines.removeAt(i);
}

void IniFile::eraseSection(const QString &section)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    // Removes the header and every line up to the next section, comments and blank lines included.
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
    // Loads, changes one value and saves at once; a refused or unreadable file makes this return
    // false.
    IniFile ini(path);
    ini.writeString(section, key, value);
    return ini.save();
}
