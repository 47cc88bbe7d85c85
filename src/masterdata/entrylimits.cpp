/*
 * Limits what the operator can type without cutting what is stored. showWhole widens a line edit's
 * limit just enough to show a longer stored value. columnLengths reads the declared length of each
 * text column, counted in characters on SQLite and in GBK bytes on any other driver. firstTooLong
 * and tooLongMessage compare the entered values against those lengths and name the first value
 * that does not fit.
 */
#include "masterdata/entrylimits.h"

#include "platform/textcodec.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace EntryLimits {

void showWhole(QLineEdit *edit, const QString &text, int designed)
{
    // 32767 is QLineEdit's default maximum length. With designed 20 and a 35-character text the
    // limit becomes 35. With designed 0 and a 10-character text it stays 32767.
    const int typing = designed > 0 ? designed : 32767;
    // The limit is set before the text because QLineEdit cuts a set text down to its maximum
    // length.
    edit->setMaxLength(qMax(typing, int(text.size())));
    edit->setText(text);
}

ColumnLengths columnLengths(const QSqlDatabase &db, const QString &table)
{
    ColumnLengths out;
    // A declared type such as VARCHAR(50) gives 50. A type without a CHAR(n) part, such as TEXT,
    // adds no entry, so that column has no limit.
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // The embedded file keeps the declared type as written: "VARCHAR(50)".
        static const QRegularExpression sized(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (q.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"))) {
            q.addBindValue(table);
            if (q.exec())
                while (q.next()) {
                    const QRegularExpressionMatch m = sized.match(q.value(1).toString());
                    if (m.hasMatch())
                        out.lengths.insert(q.value(0).toString(), m.captured(1).toInt());
                }
        }
        // A failed prepare or exec returns no lengths at all, which means no column is refused.
        q.finish();
        return out;
    }
    // Every driver other than SQLite is taken to count bytes. Only string columns that report a
    // positive length get a limit.
    out.countsBytes = true;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        if (f.metaType().id() == QMetaType::QString && f.length() > 0)
            out.lengths.insert(f.name(), f.length());
    }
    return out;
}

int storedLength(const QString &text, bool countsBytes)
{
    // Bytes are counted after conversion to GBK. For example, "电话" is 2 characters but 4 GBK
    // bytes.
    return countsBytes ? int(TextCodec::toGbk(text).size()) : int(text.size());
}

std::optional<int> firstTooLong(const ColumnLengths &limits, const QStringList &columns,
                                const QStringList &values)
{
    // Stops at the shorter of the two lists. A column without a limit is never too long.
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        const auto it = limits.lengths.constFind(columns.at(i));
        if (it != limits.lengths.constEnd() && storedLength(values.at(i), limits.countsBytes) > it.value())
            return i;
    }
    return std::nullopt;
}

QString tooLongMessage(const QString &fieldName, int length, bool countsBytes)
{
    // The unit word follows countsBytes, so the message reads either "50个字节" or "50个字符".
    return QStringLiteral("%1的内容超过%2个%3，请改短后再保存!")
        .arg(fieldName)
        .arg(length)
        .arg(countsBytes ? QStringLiteral("字节") : QStringLiteral("字符"));
}

} // namespace EntryLimits
