#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// An INI file with the semantics stations rely on: section and key names compare without regard to case,
// values are returned exactly as stored (never trimmed), and a rewrite keeps every other section, key,
// comment and the order of lines, each line it did not change byte for byte.
// A file is read in the encoding it was written in: UTF-8 when it begins with a byte-order mark or is
// well-formed UTF-8 (as common editors save it), else GBK (the stations' ANSI code page, read as its
// superset GB18030); a file that is neither is refused and never written over. Changed and new lines are
// written in the file's encoding with CR LF; new files are GBK.
// A value can never hold a line break (it would become lines of its own), and a value for a GBK file must
// be writable in GBK: such a write is refused, and the save that follows writes nothing.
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

    // Why `value` cannot be written as an INI value (a line break; for a GBK file, a character GBK lacks),
    // or empty. Forms ask first, to name the field; the writer refuses the same values itself.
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
