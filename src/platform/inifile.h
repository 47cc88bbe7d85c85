#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// An INI file with the semantics stations rely on: section and key names compare without regard to case,
// values are returned exactly as stored (never trimmed), and a rewrite keeps every other section, key,
// comment and the order of lines, each line it did not change byte for byte.
// A file is read in the encoding it was written in, decided from all of its bytes: UTF-8 when it begins
// with a byte-order mark, or is well-formed UTF-8 throughout and reads as more plausible text so (as
// common editors save it), else GBK (the stations' ANSI code page, read as its superset GB18030, 0x80 as
// the euro sign); a file that is neither is refused and never written over. Changed and new lines are
// written in the file's encoding with CR LF (in a GBK file what GBK lacks, € or an emoji, in GB18030's
// codes); new files are GBK.
// What is written reads back byte for byte: a value can never hold a line break (it would become lines of
// its own) or another control character but the tab. Where new bytes would tip the file into the other
// encoding, the file is made unmistakable (a GBK comment at the top of a GBK file, the byte-order mark of
// a UTF-8 one), and a save whose bytes would still read back otherwise is refused, naming the key, before
// anything is written. A refused write makes the save that follows write nothing.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    // False when the file is missing, cannot be read or is in no encoding it can be (errorString says).
    bool load(const QString &path);
    // Writes the file; false when it cannot be written, was refused on loading or a write was refused
    // (the file on disk is then unchanged, errorString says why).
    bool save() const;
    bool saveAs(const QString &path);

    QString path() const { return m_path; }
    bool existedOnLoad() const { return m_existed; }
    bool isGbk() const { return m_gbk; }
    // The file exists but was refused: its bytes are no text in UTF-8 or GBK.
    bool isUnreadable() const { return m_unreadable; }
    // Why the last load, write or save failed; names the file.
    QString errorString() const { return m_error; }

    // Why `value` cannot be written as an INI value (a line break, a control character, half a character),
    // or empty; the same for either encoding, since both carry every character. Forms ask first, to name
    // the field; the writer refuses the same values itself.
    static QString valueProblem(const QString &value, bool gbk = true);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Text that is no integer falls back to the default, as the Windows profile routines do.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // False when the value is refused (see valueProblem); nothing changes then.
    bool writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Shorthand for one value: load, write, save. False when the file cannot be written.
    static bool writeValue(const QString &path, const QString &section, const QString &key,
                           const QString &value);

private:
    struct Line
    {
        QByteArray raw;    // the bytes as read, with their line end; empty for changed and new lines
        QByteArray keyRaw; // for key lines read from the file: the bytes up to and including "="
        QString text;
        QString section; // for key lines: the section the key belongs to; for section lines: its name
        QString key;     // empty for comments, blank lines and section headers
        QString value;
        bool isSection = false;
    };
    struct Parsed
    {
        QVector<Line> lines;
        bool gbk = true;
        bool bom = false;
    };
    // The lines of a file's bytes; false when they are in no encoding it can be.
    static bool decode(QByteArray bytes, Parsed *out);
    // The bytes of `lines` in the file's encoding; false (errorString says why) when a line has none.
    bool compose(const QVector<Line> &lines, bool bom, QByteArray *bytes) const;
    // Why `bytes`, read again, would not give `lines`; empty when they would.
    QString readsBackAs(const QByteArray &bytes, const QVector<Line> &lines, bool bom) const;
    int findSection(const QString &section) const;
    int findKey(const QString &section, const QString &key) const;
    int sectionEnd(int sectionLine) const;
    static Line parseLine(const QString &text, const QString &currentSection);

    QString m_path;
    QVector<Line> m_lines;
    bool m_gbk = true;
    bool m_bom = false;
    bool m_existed = false;
    bool m_unreadable = false;
    bool m_refused = false;
    mutable QString m_error;
};
