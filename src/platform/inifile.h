#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// An INI file with the semantics stations rely on: section and key names compare without regard to case,
// values are returned exactly as stored (never trimmed), and a rewrite keeps every other section, key,
// comment and the order of lines. Files are GBK (the stations' ANSI code page) unless they begin with a
// UTF-8 byte-order mark; a file is written back in the encoding it was read in, and new files are GBK.
// Lines are written with CR LF.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    bool load(const QString &path);
    // Writes the file; false when it cannot be written (the file on disk is then unchanged).
    bool save() const;
    bool saveAs(const QString &path);

    QString path() const { return m_path; }
    bool existedOnLoad() const { return m_existed; }
    bool isGbk() const { return m_gbk; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Text that is no integer falls back to the default, as the Windows profile routines do.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Shorthand for one value: load, write, save. False when the file cannot be written.
    static bool writeValue(const QString &path, const QString &section, const QString &key, const QString &value);

private:
    struct Line {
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
};
