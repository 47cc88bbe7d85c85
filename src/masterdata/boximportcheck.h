#pragma once

#include "masterdata/boximport.h"
#include "masterdata/boximportlines.h"

#include <QSet>
#include <QString>

// The check pass of the product and turnover-box files, a line at a time: its memo shows every line
// and, among them, each problem; nothing is stored.
namespace BoxImport {

class CheckPass
{
public:
    CheckPass(const KindInfo &kind, const QString &path);
    // The stored numbers are read once; a file's number is then looked up in memory, compared as the
    // table compares it.
    void readStored();
    void line(const BoxImportReader::Line &line);
    bool anyProblem() const { return m_problems > 0; }
    Outcome outcome();
    Outcome failed(const QString &text);

private:
    void problem(const QString &text);

    const KindInfo &m_kind;
    Memo m_memo;
    int m_problems = 0;
    QSet<QString> m_seen;
    QSet<QString> m_stored;
};

} // namespace BoxImport
