// The shipping file: each line's total weight grows by its box's weight and its extras, its unit weight
// follows, and a special product gets its tolerances, all from set-up tables read once.
#include "masterdata/boximportsink.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "masterdata/boxchecktables.h"
#include "masterdata/boximportstatements.h"
#include "platform/apperror.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <functional>
#include <optional>

namespace BoxImport {

namespace {

// A number read from a table: nullopt for no number; `blank` for an empty value.
std::optional<double> storedNumber(const QVariant &value, bool *blank)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    *blank = text.isEmpty();
    if (*blank)
        return std::nullopt;
    return fileNumber(text);
}

// Runs one look-up in `q`; a failure of the database becomes a Failure.
void lookUp(QSqlQuery &q, int number, const QString &sql, const QVariantList &binds)
{
    try {
        if (!OpenQueryOrTell(q, sql, binds))
            throw Failure{lineText(number) + QStringLiteral("查询数据库失败")};
    } catch (const DbError &e) {
        throw Failure{lineText(number) + QStringLiteral("查询数据库失败：") + e.message()};
    }
}

QString notANumber(int number, const QString &what, const QString &key, const QString &column,
                   const QString &value)
{
    return lineText(number) + QStringLiteral("：") + what + quoted(key) + QStringLiteral("的") + column +
           quoted(value) + QStringLiteral("不是数字");
}

// A number of a set-up table, read once when the import begins: the value as stored, for the message
// of a line that uses it, and what it reads as.
struct SetUpNumber
{
    QVariant value;
    std::optional<double> number;
    bool blank = false;
};

SetUpNumber setUpNumber(const QVariant &value)
{
    SetUpNumber n{value, std::nullopt, false};
    n.number = storedNumber(value, &n.blank);
    return n;
}

double lookedUpNumber(int number, const SetUpNumber &value, const QString &what, const QString &key,
                      const QString &column, bool blankIsError, bool *blank)
{
    *blank = value.blank;
    if (value.number)
        return *value.number;
    if (*blank && !blankIsError)
        return 0;
    throw Failure{notANumber(number, what, key, column, value.value.toString())};
}

// The small set-up tables are read once into memory; each line then costs only its insert.
class ShippingSink : public Sink
{
public:
    void begin(const QSqlDatabase &db) override
    {
        const auto read = [](const QString &code) {
            bool ok = false;
            QString error;
            const bool on = BoxCheckTables::switchIsOn(code, &ok, &error);
            if (!ok)
                throw Failure{QStringLiteral("读取设置%1失败：").arg(code) + error};
            return on;
        };
        m_tolerance = read(SettingCode::SpecialTolerances);
        m_boxWeight = read(SettingCode::PickingBox);
        m_extraWeight = read(SettingCode::FixedExtraWeight);
        if (m_tolerance)
            readAll(QStringLiteral("select 特殊产品编号, 准许误差, 误差类型 from t_view_tscpwc_t"),
                    [this](QSqlQuery &q) {
                        m_tolerances.insert(keyOf(q.value(0).toString()),
                                            {setUpNumber(q.value(1)), q.value(2).toString().trimmed()});
                    });
        if (m_boxWeight)
            readAll(QStringLiteral("select 空箱型号, 重量, 整箱重量增加 from t_standard_set_t"),
                    [this](QSqlQuery &q) {
                        m_boxes.insert(keyOf(q.value(0).toString()),
                                       {setUpNumber(q.value(1)), setUpNumber(q.value(2))});
                    });
        if (m_extraWeight)
            readAll(QStringLiteral("select 是非, 箱号, 附加重量 from t_other_product_set_t order by 序号"),
                    [this](QSqlQuery &q) {
                        const QString kind = q.value(0).toString();
                        const QString box = keyOf(q.value(1).toString());
                        if (kind == QStringLiteral("是")) {
                            if (!m_ownExtra.contains(box))
                                m_ownExtra.insert(box, setUpNumber(q.value(2)));
                        } else if (kind == QStringLiteral("非")) {
                            if (!m_hasGeneral) {
                                m_general = setUpNumber(q.value(2));
                                m_hasGeneral = true;
                            }
                            m_excluded.insert(box);
                        }
                    });
        m_today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        m_insert = std::make_unique<BatchedInsert>(
            db, QStringLiteral("t_pd_packing_check_t"),
            QStringList{QStringLiteral("发货单号"), QStringLiteral("产品编号"), QStringLiteral("产品数量"),
                        QStringLiteral("库位"), QStringLiteral("合计重量"), QStringLiteral("箱子型号"),
                        QStringLiteral("单件重量"), QStringLiteral("订单号"), QStringLiteral("箱号"),
                        QStringLiteral("帐号"), QStringLiteral("导入时间"),
                        QStringLiteral("特殊产品重量上限"), QStringLiteral("特殊产品重量下限")});
    }
    void finish() override { m_insert->flush(); }

    bool accept(const ParsedLine &p, Problems *problems) override
    {
        bool whole = false;
        m_quantity = p.values.at(2).toLongLong(&whole);
        const std::optional<double> total = fileNumber(p.values.at(4));
        if (!whole)
            problems->add(lineText(p.number) + QStringLiteral("的产品数量") + quoted(p.values.at(2)) +
                          QStringLiteral("不是整数"));
        else if (m_quantity == 0)
            problems->add(lineText(p.number) + QStringLiteral("的产品数量为0，无法计算单件重量"));
        if (!total)
            problems->add(lineText(p.number) + QStringLiteral("的合计重量") + quoted(p.values.at(4)) +
                          QStringLiteral("不是数字"));
        m_total = total.value_or(0);
        return whole && m_quantity != 0 && total;
    }

    void store(const ParsedLine &line) override
    {
        const int n = line.number;
        const QString &productCode = line.values.at(1);
        const QString &boxType = line.values.at(5);
        const BoxCheckTables::DeliveryNoteParts parts = BoxCheckTables::splitDeliveryNote(line.values.at(0));

        QString upper = QStringLiteral("0");
        QString lower = QStringLiteral("0");
        if (m_tolerance) {
            const auto it = m_tolerances.constFind(keyOf(productCode));
            if (it != m_tolerances.constEnd()) {
                bool blank = false;
                const double tolerance = lookedUpNumber(n, it->first, QStringLiteral("特殊产品"), productCode,
                                                        QStringLiteral("准许误差"), false, &blank);
                if (!blank) {
                    const double limit = it->second.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0
                                             ? tolerance
                                             : m_total * tolerance / 100;
                    upper = BoxCheckTables::plainDecimalText(limit);
                    lower = QStringLiteral("-") + upper;
                }
            }
        }

        double total = m_total;
        if (m_boxWeight && !boxType.trimmed().isEmpty()) {
            const auto it = m_boxes.constFind(keyOf(boxType));
            if (it != m_boxes.constEnd()) {
                bool blank = false;
                total += lookedUpNumber(n, it->first, QStringLiteral("空箱型号"), boxType,
                                        QStringLiteral("重量"), true, &blank);
                if (m_extraWeight)
                    total += lookedUpNumber(n, it->second, QStringLiteral("空箱型号"), boxType,
                                            QStringLiteral("整箱重量增加"), false, &blank);
            }
        }

        if (m_extraWeight && !parts.boxNo.trimmed().isEmpty()) {
            bool blank = false;
            const QString box = keyOf(parts.boxNo);
            const auto own = m_ownExtra.constFind(box);
            if (own != m_ownExtra.constEnd())
                total += lookedUpNumber(n, *own, QStringLiteral("箱号"), parts.boxNo,
                                        QStringLiteral("附加重量"), false, &blank);
            if (m_hasGeneral && !m_excluded.contains(box))
                total += lookedUpNumber(n, m_general, QStringLiteral("箱号"), parts.boxNo,
                                        QStringLiteral("附加重量"), false, &blank);
        }

        const double perPiece = total / static_cast<double>(m_quantity);
        m_insert->add(n,
                      {line.values.at(0), productCode, m_quantity, line.values.at(3),
                       BoxCheckTables::roundedToText(total), boxType, BoxCheckTables::roundedToText(perPiece),
                       parts.orderNo, parts.boxNo, line.values.at(6), m_today, upper, lower});
    }

private:
    static void readAll(const QString &sql, const std::function<void(QSqlQuery &)> &row)
    {
        QSqlQuery q(DM().mainConnect());
        lookUp(q, 0, sql, {});
        while (q.next())
            row(q);
    }

    bool m_tolerance = false;                                 // 5001
    bool m_boxWeight = false;                                 // 5002
    bool m_extraWeight = false;                               // 5009
    QHash<QString, QPair<SetUpNumber, QString>> m_tolerances; // product: 准许误差, 误差类型 (the first row)
    QHash<QString, QPair<SetUpNumber, SetUpNumber>> m_boxes; // box type: 重量, 整箱重量增加
    QHash<QString, SetUpNumber> m_ownExtra; // box number: 附加重量 of its first '是' row
    QSet<QString> m_excluded;               // box numbers of the '非' rows
    SetUpNumber m_general;                  // 附加重量 of the first '非' row
    bool m_hasGeneral = false;
    QString m_today;
    std::unique_ptr<BatchedInsert> m_insert;
    qlonglong m_quantity = 0; // of the line last accepted
    double m_total = 0;
};

} // namespace

std::unique_ptr<Sink> shippingSink()
{
    return std::make_unique<ShippingSink>();
}

} // namespace BoxImport
