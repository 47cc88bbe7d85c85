#include "masterdata/boxchecktables.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <charconv>
#include <cmath>
#include <system_error>

namespace BoxCheckTables {

DeliveryNoteParts splitDeliveryNote(const QString &deliveryNote)
{
    const int dash = deliveryNote.indexOf(QLatin1Char('-'));
    // An empty order number is stored as empty text, not NULL: the analyses count boxes by it, and a
    // NULL falls out of every count.
    if (dash < 0)
        return {QStringLiteral(""), deliveryNote.isNull() ? QStringLiteral("") : deliveryNote};
    return {deliveryNote.left(dash).trimmed(), deliveryNote.mid(dash + 1).trimmed()};
}

QString plainDecimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e')))
        return text;
    // Very small or large values: write the digits out in full.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, 14 - exponent);
    text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

double roundedToText(double value)
{
    // A value whose shortest exact writing has at most 15 significant digits is its own rounding to 15
    // digits and reads back as itself (15-digit steps are wider than the double's own); only longer
    // ones, zeros and those written with an exponent go through the text.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        char digits[64];
        const std::to_chars_result written =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
        if (written.ec == std::errc()) {
            int count = 0;
            for (const char *p = digits; p < written.ptr && *p != 'e'; ++p)
                count += *p >= '0' && *p <= '9';
            if (count <= 15)
                return value;
        }
    }
    return plainDecimalText(value).toDouble();
}

bool switchIsOn(const QString &code, bool *ok, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    QString message;
    const bool read =
        execBound(q, QStringLiteral("select Infor from InforCode where Code=?"), {code}, &message);
    if (ok)
        *ok = read;
    if (!read) {
        if (error)
            *error = message;
        return false;
    }
    return q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
}

bool moveToHistory(const QString &table, const QString &historyTable, QString *error)
{
    const QString copy =
        QStringLiteral("insert into ") + historyTable + QStringLiteral(" select * from ") + table;
    const QString empty = QStringLiteral("delete from ") + table;
    QString message;
    QString failed;
    QSqlDatabase db = DM().mainConnect();
    if (!db.isOpen() || !db.transaction()) {
        message = db.isOpen() ? db.lastError().text() : QStringLiteral("中心数据库没有连接");
        failed = copy;
    } else {
        QSqlQuery q(db);
        if (!execBound(q, copy, {}, &message))
            failed = copy;
        else if (!execBound(q, empty, {}, &message))
            failed = empty;
        q.finish();
        if (failed.isEmpty() && !db.commit()) {
            message = db.lastError().text();
            failed = empty;
        }
        if (!failed.isEmpty())
            db.rollback();
    }
    if (failed.isEmpty())
        return true;
    WriteErrorLog(message, QStringLiteral("mdPublic=>ExecSQLStr"),
                  QStringLiteral("公用执行非SELECT类SQL语句函数执行异常") + failed);
    if (error)
        *error = message;
    return false;
}

} // namespace BoxCheckTables
