#include "masterdata/boximportsink.h"

#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "masterdata/boximportstatements.h"

#include <optional>

namespace BoxImport {

namespace {

QStringList columnsOf(const KindInfo &kind)
{
    QStringList columns;
    for (const Field &f : kind.fields)
        columns << f.column;
    return columns;
}

class ProductSink : public Sink
{
public:
    void begin(const QSqlDatabase &db) override
    {
        m_exists = std::make_unique<Prepared>(
            db, QStringLiteral("select count(*) from t_base_pd_t where 产品编号=?"));
        m_update = std::make_unique<Prepared>(
            db, QStringLiteral("update t_base_pd_t set 产品名称=?, 条形码=?, 属性=? where 产品编号=?"));
        m_insert = std::make_unique<Prepared>(
            db, insertStatement(QStringLiteral("t_base_pd_t"), columnsOf(info(Kind::Product))));
    }
    bool accept(const ParsedLine &p, Problems *problems) override
    {
        if (!p.values.at(0).isEmpty() && !p.values.at(1).isEmpty())
            return true;
        problems->add(lineText(p.number) + QStringLiteral("没有产品编号或产品名称"));
        return false;
    }
    void store(const ParsedLine &p) override
    {
        m_exists->run(p.number, {p.values.at(0)});
        const bool exists = m_exists->query().next() && m_exists->query().value(0).toInt() > 0;
        m_exists->query().finish();
        if (exists)
            m_update->run(p.number, {p.values.at(1), p.values.at(2), p.values.at(3), p.values.at(0)});
        else
            m_insert->run(p.number, {p.values.at(0), p.values.at(1), p.values.at(2), p.values.at(3)});
    }

private:
    std::unique_ptr<Prepared> m_exists, m_update, m_insert;
};

class TurnoverBoxSink : public Sink
{
public:
    void begin(const QSqlDatabase &db) override
    {
        m_insert = std::make_unique<BatchedInsert>(
            db, QStringLiteral("t_boxreturn_t"),
            QStringList{QStringLiteral("周转箱编号"), QStringLiteral("重量")});
        if (const std::optional<QVariantList> logValues =
                OperateLogValues(OperateLogType::RowAdded, QStringLiteral("8 ")))
            m_log = std::make_unique<RepeatedInsert>(
                db, QStringLiteral("OperateLog"),
                QStringList{QStringLiteral("OpNo"), QStringLiteral("TypeNo"), QStringLiteral("DealTime"),
                            QStringLiteral("Remark"), QStringLiteral("SoftNo"), QStringLiteral("AccountNo")},
                *logValues);
    }
    bool accept(const ParsedLine &p, Problems *problems) override
    {
        m_weight = fileNumber(p.values.at(1));
        if (p.values.at(0).isEmpty())
            problems->add(lineText(p.number) + QStringLiteral("没有周转箱编号"));
        if (!m_weight)
            problems->add(lineText(p.number) + QStringLiteral("的重量") + quoted(p.values.at(1)) +
                          QStringLiteral("不是数字"));
        return !p.values.at(0).isEmpty() && m_weight;
    }
    // Each box stored gets its log row in the same transaction.
    void store(const ParsedLine &p) override
    {
        m_insert->add(p.number, {p.values.at(0), *m_weight});
        if (m_log)
            m_log->add(p.number);
    }
    void finish() override
    {
        m_insert->flush();
        if (m_log)
            m_log->flush();
    }

private:
    std::unique_ptr<BatchedInsert> m_insert;
    std::unique_ptr<RepeatedInsert> m_log;
    std::optional<double> m_weight; // of the line last accepted
};

class PlainSink : public Sink
{
public:
    explicit PlainSink(const KindInfo &kind) : m_kind(kind) {}
    void begin(const QSqlDatabase &db) override
    {
        m_insert = std::make_unique<BatchedInsert>(db, m_kind.table, columnsOf(m_kind));
    }
    bool accept(const ParsedLine &, Problems *) override { return true; }
    void store(const ParsedLine &p) override
    {
        QVariantList binds;
        for (const QString &v : p.values)
            binds << v;
        m_insert->add(p.number, binds);
    }
    void finish() override { m_insert->flush(); }

private:
    const KindInfo &m_kind;
    std::unique_ptr<BatchedInsert> m_insert;
};

} // namespace

std::unique_ptr<Sink> sinkFor(const KindInfo &kind)
{
    switch (kind.kind) {
    case Kind::Shipping:
        return shippingSink();
    case Kind::Product:
        return std::make_unique<ProductSink>();
    case Kind::TurnoverBox:
        return std::make_unique<TurnoverBoxSink>();
    default:
        return std::make_unique<PlainSink>(kind);
    }
}

} // namespace BoxImport
