#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reading the box-check import files: GBK text, no header, no quoting, fields separated by ",".
// A CR or LF ends a line; text after the last line end is no line (the file may still be growing).
namespace BoxImportReader {

// Bytes taken out of a line before it is decoded. The marks 0xA1, 0xB0 and 0xB1 are taken only where they
// stand alone: inside a two- or four-byte GBK character they are part of the text (包, 保, 北, 本 ...).
enum class Drop { Nothing, StrayMarks, Quotes };

struct Line {
    int number = 0;   // line in the file, counted from 1; CR LF is one line end
    QByteArray bytes; // after the dropped bytes are removed
};

struct FileLines {
    bool ok = false;
    QString error;      // why the file could not be read
    QList<Line> lines;  // the non-blank lines only
};

// Reads every line of `path`, skipping lines of blanks and control bytes only. `afterLineEnd` is called
// after every CR or LF byte with the number of bytes read so far.
FileLines read(const QString &path, Drop drop, const std::function<void(qint64)> &afterLineEnd = {});

QByteArray dropBytes(const QByteArray &bytes, Drop drop);
// False when `bytes` is no well-formed GBK (GB18030) text.
bool decode(const QByteArray &bytes, QString *text);
// For showing a line as it stands: undecodable bytes become "?".
QString decodeForDisplay(const QByteArray &bytes);

// Blanks and control characters (up to 32) removed at both ends.
QString trimmed(const QString &text);

struct Fields {
    QStringList values; // `count` values; a value before a "," keeps the blanks that stand before it
    bool complete = false; // false when the line has fewer than count-1 commas
};
// The first count-1 values end at the next ","; the remainder is trimmed each time; the last value is all
// that remains, commas included.
Fields split(const QString &line, int count);

} // namespace BoxImportReader
