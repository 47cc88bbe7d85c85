#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reading the box-check import files: GBK text, no header, no quoting, fields separated by ",".
// A CR or LF ends a line, and so does the end of the file: a last line without its line end is kept.
// A file written as UTF-8 (by a newer spreadsheet or editor) is read as UTF-8. The whole file decides:
// a byte-order mark says UTF-8; otherwise a file that is well-formed UTF-8 throughout and reads as more
// plausible text in UTF-8 than in GBK is UTF-8, and every other file GBK (short GBK names such as 叶石
// or 毛 are well-formed UTF-8 too, but read as stray letters so). A line that is not valid in the file's
// encoding, or that is UTF-8 text in a GBK file, is refused by its number.
namespace BoxImportReader {

enum class Encoding { Gbk, Utf8 };

// What is taken out of a line before it is decoded. StrayMarks takes the curly quotes “ and ” (A1 B0 and
// A1 B1) as whole characters wherever they stand, and the bytes 0xA1, 0xB0 and 0xB1 where they begin no
// character; inside any other two- or four-byte character they are part of the text (包, 保, 北, 本 ...).
enum class Drop { Nothing, StrayMarks, Quotes };

struct Line
{
    int number = 0;                    // line in the file, counted from 1; CR LF is one line end
    QByteArray bytes;                  // after the dropped bytes are removed
    Encoding encoding = Encoding::Gbk; // of the whole file
    bool utf8InGbk = false;            // UTF-8 text in a file that is GBK
};

struct FileLines
{
    bool ok = false;
    QString error;     // why the file could not be read
    QList<Line> lines; // the non-blank lines only
};

// Reads every line of `path`, skipping lines of blanks and control bytes only.
FileLines read(const QString &path, Drop drop);

// The same line by line, without holding the file: `onLine` gets each non-blank line as it is read.
// False with `error` when the file cannot be read; `bytesRead` is the number of bytes read.
bool forEachLine(const QString &path, Drop drop, const std::function<void(const Line &)> &onLine,
                 QString *error, qint64 *bytesRead = nullptr);

// In a UTF-8 file StrayMarks takes the curly quotes “ and ” only: a lone 0xA1, 0xB0 or 0xB1 is no UTF-8.
QByteArray dropBytes(const QByteArray &bytes, Drop drop, Encoding encoding = Encoding::Gbk);
// Valid UTF-8 holding at least one character beyond ASCII.
bool isUtf8Text(const QByteArray &bytes);

enum class Decoded {
    Ok,
    Malformed,  // a byte that begins no GBK character, or a character cut off
    Unassigned, // well-formed, but no character is assigned to the code
};
// GBK as the station's code page has it: GB18030's characters, and 0x80 as the euro sign.
Decoded decode(const QByteArray &bytes, QString *text, Encoding encoding = Encoding::Gbk);
// For showing a line as it stands: undecodable bytes become "?".
QString decodeForDisplay(const QByteArray &bytes, Encoding encoding = Encoding::Gbk);

// The first control character (below 32, or 127) inside `text`, or -1.
int controlCharacterAt(const QString &text);

// Blanks and control characters (up to 32) removed at both ends.
QString trimmed(const QString &text);

struct Fields
{
    QStringList values;    // `count` values; a value before a "," keeps the blanks that stand before it
    bool complete = false; // false when the line has fewer than count-1 commas
};
// The first count-1 values end at the next ","; the remainder is trimmed each time; the last value is all
// that remains, commas included.
Fields split(const QString &line, int count);

} // namespace BoxImportReader
