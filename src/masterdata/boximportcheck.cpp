/*
 * Runs the check pass over product and turnover-box files one decoded line at a time, writing each
 * line and each problem into a memo and storing nothing. The constructor sizes the duplicate set
 * from the file size. readStored does work only for turnover boxes: it loads every stored box
 * number, folded by keyOf, so each file number is looked up in memory. line checks the required
 * fields and, for turnover boxes, looks for repeats in both the file and the table. outcome or
 * failed then turns the counted problems or a failure text into an Outcome.
 */
#include "masterdata/boximportcheck.h"

#include "frame/datamodule.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace BoxImport {

CheckPass::CheckPass(const KindInfo &kind, const QString &path) : m_kind(kind)
{
    // Sized once from the file, roughly a number per eight bytes, rather than grown step by step.
    const qint64 fileSize = QFileInfo(BoxImportReader::trimmed(path)).size();
    // Example: a 1,048,576-byte file reserves 131,072 entries. The reserve is capped at 2^20
    // entries, which is reached by files of 8 MiB and more.
    m_seen.reserve(qsizetype(std::min<qint64>(fileSize / 8, 1 << 20)));
}

void CheckPass::readStored()
{
    // Other kinds leave m_stored empty, and line returns before using it for products.
    if (m_kind.kind != Kind::TurnoverBox)
        return;
    QSqlQuery known(DM().mainConnect());
    known.setForwardOnly(true);
    if (!known.exec(QStringLiteral("select 周转箱编号 from t_boxreturn_t")))
        throw Failure{QStringLiteral("查询数据库失败：") + known.lastError().text()};
    while (known.next())
        m_stored.insert(keyOf(known.value(0).toString()));
    // A read error ends the next() loop just as the last row does. Checking afterwards keeps a
    // partly read set from silently missing repeats.
    if (known.lastError().isValid())
        throw Failure{QStringLiteral("查询数据库失败：") + known.lastError().text()};
}

void CheckPass::line(const BoxImportReader::Line &line)
{
    // Each line enters the memo before its checks, so its problems are listed right after it.
    const QString text = BoxImportReader::decodeForDisplay(line.bytes, line.encoding);
    m_memo.add(text);
    // split always returns as many values as the kind has fields (two or four), so at(0) and at(1)
    // exist even on short lines.
    const BoxImportReader::Fields f = BoxImportReader::split(text, int(m_kind.fields.size()));
    const QString key = BoxImportReader::trimmed(f.values.at(0));
    if (m_kind.kind == Kind::Product) {
        if (key.isEmpty())
            problem(QStringLiteral("产品编号:") + key + QStringLiteral("没有，数据不完整，请查对!"));
        // The name is tested untrimmed, so a name of only blanks passes. The number, by contrast,
        // must be non-blank.
        if (f.values.at(1).isEmpty())
            problem(QStringLiteral("产品编号:") + key + QStringLiteral("产品名称没有，数据不完整，请查对!"));
        return;
    }
    if (key.isEmpty())
        problem(QStringLiteral("周转箱编号没有，数据不完整，请查对!"));
    if (BoxImportReader::trimmed(f.values.at(1)).isEmpty())
        problem(QStringLiteral("周转箱编号:") + key + QStringLiteral("重量没有，数据不完整，请查对!"));
    // Without a number there is nothing to compare. A line lacking both number and weight counts
    // two problems.
    if (key.isEmpty())
        return;
    // A number listed twice in the file would fail at its second insert: refuse it here.
    const QString folded = keyOf(key);
    // A repeat is found by comparing the set's size before and after insert, in one lookup. For
    // example, "ab1" followed by " AB1 " both fold to "ab1", so the second is reported.
    const qsizetype seenBefore = m_seen.size();
    m_seen.insert(folded);
    if (m_seen.size() == seenBefore || m_stored.contains(folded))
        problem(QStringLiteral("周转箱编号'") + key + QStringLiteral("'重复，请查对!"));
}

Outcome CheckPass::outcome()
{
    Outcome out;
    // With no problems the memo is left empty, so the import pass alone fills what is shown.
    if (m_problems == 0) {
        out.ok = true;
        return out;
    }
    m_memo.problem(QStringLiteral("共有") + QString::number(m_problems) +
                   (m_kind.kind == Kind::Product ? QStringLiteral("条产品信息有问题，请查对!")
                                                 : QStringLiteral("条周转箱信息有问题，请查对!")));
    out.memo = m_memo.lines();
    return out;
}

// ok stays false. The text goes both to the message box and to the end of the memo.
Outcome CheckPass::failed(const QString &text)
{
    Outcome out;
    out.message = text;
    m_memo.problem(text);
    out.memo = m_memo.lines();
    return out;
}

void CheckPass::problem(const QString &text)
{
    m_memo.problem(text);
    ++m_problems;
}

} // namespace BoxImport
