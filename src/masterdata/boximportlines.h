#pragma once

#include "masterdata/boximport.h"
#include "masterdata/boximportreader.h"

#include <QString>
#include <QStringList>

#include <optional>

// The lines of an import file as the import reads them: decoded, split into their fields, and the
// problems found on the way, each naming its line.
namespace BoxImport {

// What stops an import: nothing is stored, and the text says why.
struct Failure
{
    QString text;
};

constexpr int kMemoLines = 1000;
constexpr int kProblemLines = 200;

// “text”
QString quoted(const QString &text);
// 第N行
QString lineText(int number);
// A number as a file writes it; nullopt for no number.
std::optional<double> fileNumber(const QString &text);
// Codes compared as the tables compare them: without regard to the case of Latin letters, and without
// the blanks around them, on the file's side and the table's alike.
QString keyOf(const QString &code);

// A line split into its values, each trimmed or kept and an empty one replaced by blanks as its field says.
struct ParsedLine
{
    int number = 0;
    QStringList values;
};

// The memo keeps the first lines read and then only counts; problems are kept whole up to a limit.
class Memo
{
public:
    void add(const QString &line)
    {
        if (m_lines.size() < kMemoLines)
            m_lines << line;
        else
            ++m_left;
    }
    // Problems are kept whatever the number of lines before them, up to a limit of their own.
    void problem(const QString &text)
    {
        if (m_problems++ < kProblemLines)
            m_lines << text;
    }
    QStringList lines() const;

private:
    QStringList m_lines;
    qsizetype m_left = 0;
    int m_problems = 0;
};

class Problems
{
public:
    void add(const QString &text)
    {
        if (m_list.size() < kProblemLines)
            m_list << text;
        ++m_count;
    }
    bool any() const { return m_count > 0; }
    qsizetype count() const { return m_count; }
    const QStringList &listed() const { return m_list; }

private:
    QStringList m_list;
    qsizetype m_count = 0;
};

// Decodes and splits one line; a problem names its line. A line with too few fields leaves the ones
// it does not reach empty, so they are stored as their fields' blanks.
std::optional<ParsedLine> parseLine(const KindInfo &kind, const BoxImportReader::Line &line, Memo *memo,
                                    Problems *problems);

} // namespace BoxImport
