/*
 * Turns one raw line of an import file into the values to store, and holds the small text helpers
 * the passes share. parseLine decodes the line in the file's encoding. It refuses UTF-8 lines
 * inside a GBK file, malformed or unassigned bytes, and values holding control characters,
 * reporting each through Problems with its line number. Otherwise it splits the line into exactly
 * the kind's field count. Every line that decodes at all is added to the Memo before any value is
 * checked. keyOf and fileNumber are the shared rules for comparing codes and reading numbers.
 */
#include "masterdata/boximportlines.h"

#include <QLocale>

#include <cmath>

namespace BoxImport {

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

QString lineText(int number)
{
    return QStringLiteral("第%1行").arg(number);
}

std::optional<double> fileNumber(const QString &text)
{
    // The C locale reads '.' as the decimal point whatever the user's locale. Surrounding blanks
    // are trimmed first, so " 3 " gives 3.
    static const QLocale c = QLocale::c();
    bool ok = false;
    const double v = c.toDouble(QStringView(text).trimmed(), &ok);
    // Text that parses to infinity or NaN counts as no number as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString keyOf(const QString &code)
{
    // Only ASCII A to Z are lowered, by adding 32, so " AB1 " becomes "ab1". Letters outside ASCII
    // keep their case.
    QString k = code.trimmed();
    for (QChar &ch : k)
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
            ch = QChar(ch.unicode() + 32);
    return k;
}

QStringList Memo::lines() const
{
    QStringList out = m_lines;
    // Example: with 1,250 plain lines, 1,000 are kept and a last line states that 250 were not
    // shown.
    if (m_left > 0)
        out << QStringLiteral("……（另有%1行没有显示）").arg(m_left);
    return out;
}

std::optional<ParsedLine> parseLine(const KindInfo &kind, const BoxImportReader::Line &line, Memo *memo,
                                    Problems *problems)
{
    using BoxImportReader::Encoding;
    QString text;
    const BoxImportReader::Decoded decoded = BoxImportReader::decode(line.bytes, &text, line.encoding);
    // A file that is neither UTF-8 throughout nor GBK throughout: each line that does not fit is named.
    if (line.utf8InGbk || (decoded == BoxImportReader::Decoded::Malformed && line.encoding == Encoding::Gbk &&
                           BoxImportReader::isUtf8Text(line.bytes))) {
        memo->add(QString::fromUtf8(line.bytes));
        problems->add(lineText(line.number) +
                      QStringLiteral("是UTF-8编码的文本，而文件中有不是UTF-8的行（按GBK读取）；请把整个文件"
                                     "保存为同一种编码"));
        return std::nullopt;
    }
    // Any other failure is bytes malformed in the file's own encoding, or GB18030 codes with no
    // character. The message names which encoding was expected.
    switch (decoded) {
    case BoxImportReader::Decoded::Malformed:
        memo->add(BoxImportReader::decodeForDisplay(line.bytes, line.encoding));
        problems->add(lineText(line.number) +
                      (line.encoding == Encoding::Utf8
                           ? QStringLiteral("不是有效的UTF-8文本（文件以UTF-8的字节顺序标记开头）")
                           : QStringLiteral("既不是有效的GBK文本，也不是有效的UTF-8文本")));
        return std::nullopt;
    case BoxImportReader::Decoded::Unassigned:
        memo->add(BoxImportReader::decodeForDisplay(line.bytes, line.encoding));
        problems->add(lineText(line.number) + QStringLiteral("含有没有分配字符的GB18030编码"));
        return std::nullopt;
    case BoxImportReader::Decoded::Ok:
        break;
    }
    memo->add(text);
    // split returns exactly count values, filling the ones a short line does not reach with empty
    // strings, so at(i) is always in range.
    const int count = int(kind.fields.size());
    const BoxImportReader::Fields fields = BoxImportReader::split(text, count);
    ParsedLine p{line.number, {}};
    p.values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Field &f = kind.fields.at(i);
        QString v = f.trimmed ? BoxImportReader::trimmed(fields.values.at(i)) : fields.values.at(i);
        // A tab, NUL or line feed inside a value would be stored and shown as part of a code.
        if (const int at = BoxImportReader::controlCharacterAt(v); at >= 0) {
            problems->add(lineText(line.number) + QStringLiteral("的") + f.column +
                          QStringLiteral("含有控制字符（编码%1），请查对!").arg(int(v.at(at).unicode())));
            return std::nullopt;
        }
        // The check runs after trimming, so a value of only blanks in a cut field is stored as its
        // padding. For example, an empty picker 库位 becomes two spaces.
        if (v.isEmpty())
            v = QString(f.blanksWhenEmpty, QLatin1Char(' '));
        p.values << v;
    }
    return p;
}

} // namespace BoxImport
