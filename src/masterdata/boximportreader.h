#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reading the box-check import files: GBK text, no header, no quoting, fields separated by ",".
// A CR or LF ends a line; text after the last line end is no line (the file may still be growing).
namespace BoxImportReader {

// What is taken out of a line before it is decoded. StrayMarks takes the curly quotes “ and ” (A1 B0 and
// A1 B1) as whole characters wherever they stand, and the bytes 0xA1, 0xB0 and 0xB1 where they begin no
// character; inside any other two- or four-byte character they are part of the text (包, 保, 北, 本 ...).
enum class Drop { Nothing, StrayMarks, Quotes };

struct Line {
    int number = 0;   // line in the file, counted from 1; CR LF is one line end
    QByteArray bytes; // after the dropped bytes are removed
};

struct FileLines {
    bool ok = false;
    QString error;     // why the file could not be read
    QList<Line> lines; // the non-blank lines only
};

// Reads every line of `path`, skipping lines of blanks and control bytes only.
FileLines read(const QString &path, Drop drop);

// The same line by line, without holding the file: `onLine` gets each non-blank line as it is read.
// False with `error` when the file cannot be read; `bytesRead` is the number of bytes up to the last
// line end (what follows it is no line).
bool forEachLine(const QString &path, Drop drop, const std::function<void(const Line &)> &onLine,
                 QString *error, qint64 *bytesRead = nullptr);

QByteArray dropBytes(const QByteArray &bytes, Drop drop);

enum class Decoded {
    Ok,
    Malformed,  // a byte that begins no GBK character, or a character cut off
    Unassigned, // well-formed, but no character is assigned to the code
};
// GBK as the station's code page has it: GB18030's characters, and 0x80 as the euro sign.
Decoded decode(const QByteArray &bytes, QString *text);
// For showing a line as it stands: undecodable bytes become "?".
QString decodeForDisplay(const QByteArray &bytes);

// Blanks and control characters (up to 32) removed at both ends.
QString trimmed(const QString &text);

struct Fields {
    QStringList values;    // `count` values; a value before a "," keeps the blanks that stand before it
    bool complete = false; // false when the line has fewer than count-1 commas
};
// The first count-1 values end at the next ","; the remainder is trimmed each time; the last value is all
// that remains, commas included.
Fields split(const QString &line, int count);

} // namespace BoxImportReader
