/*
 * Turns a model or a query into a ReportData snapshot of field captions and rows of raw values,
 * and formats single values for printing. Field lookups go exact first, then case-insensitive, and
 * an unknown field or row yields an invalid QVariant. formatValue picks a printf, fixed-decimal or
 * date/time path from the format's shape and uses numericValue to decide whether a value can take
 * the numeric paths. A value that fits none of the paths is printed as its plain text.
 */
#include "platform/reportdata.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Report {

// Field names come from the horizontal header's display text. Cells are read with EditRole so that
// sums and formats see stored values rather than text the model has already formatted.
ReportData ReportData::fromModel(const QAbstractItemModel &model)
{
    ReportData d;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        d.fields << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int rowCount = model.rowCount();
    d.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = model.data(model.index(r, c), Qt::EditRole);
        d.rows.append(row);
    }
    return d;
}

// Field names are taken from the record before the activity check, so an inactive query still
// gives a data set with its fields and no rows.
ReportData ReportData::fromQuery(QSqlQuery &query)
{
    ReportData d;
    const QSqlRecord rec = query.record();
    for (int c = 0; c < rec.count(); ++c)
        d.fields << rec.fieldName(c);
    if (!query.isActive())
        return d;
    // A scrollable query is rewound so that every row is read whatever row it stands on.
    if (!query.isForwardOnly())
        query.seek(QSql::BeforeFirstRow);
    while (query.next()) {
        QVector<QVariant> row(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            row[c] = query.value(c);
        d.rows.append(row);
    }
    return d;
}

int ReportData::fieldIndex(const QString &field) const
{
    int i = fields.indexOf(field);
    if (i < 0) // databases may hand back captions in another case, as SQL Server compares them
        for (int c = 0; c < fields.size() && i < 0; ++c)
            if (fields[c].compare(field, Qt::CaseInsensitive) == 0)
                i = c;
    return i;
}

// A row out of range or an unknown field gives an invalid QVariant, and QVector::value does the
// same for a row shorter than the field list.
QVariant ReportData::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= rows.size() || c < 0)
        return {};
    return rows[row].value(c);
}

bool numericValue(const QVariant &value, double *out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
        *out = value.toDouble();
        return true;
    default:
        break;
    }
    // Anything else, such as a string like " 12.5 ", is read as text and counts as a number only
    // if it parses whole.
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

namespace {

// Only the digits after the dot set the decimals: "#,##0.000" gives 3. With a "," the C locale is
// used with its default options cleared so that it groups thousands, so 1234.5 with "#,##0.00"
// gives "1,234.50".
QString fixedNumber(double v, const QString &pattern)
{
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    if (pattern.contains(QLatin1Char(','))) {
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(v, 'f', decimals);
    }
    return QString::number(v, 'f', decimals);
}

// Only the characters 0 # . , are allowed and at least one 0 is required, so "##" is not a number
// pattern and falls through to the date path.
bool isNumberPattern(const QString &f)
{
    if (f.isEmpty())
        return false;
    for (QChar ch : f)
        if (ch != QLatin1Char('0') && ch != QLatin1Char('#') && ch != QLatin1Char('.') && ch != QLatin1Char(','))
            return false;
    return f.contains(QLatin1Char('0'));
}

QString printfNumber(double v, const QString &format)
{
    const QByteArray f = format.toLatin1();
    // The conversion is the last character of the format. "%d" with 2.6 rounds to 3, and a
    // conversion outside these letters prints the number in general notation.
    const char conv = f.isEmpty() ? 'f' : f.back();
    if (conv == 'd' || conv == 'i')
        return QString::asprintf(f.constData(), static_cast<int>(qRound64(v)));
    if (conv == 'f' || conv == 'e' || conv == 'g' || conv == 'E' || conv == 'G')
        return QString::asprintf(f.constData(), v);
    return QString::number(v, 'g', 15);
}

} // namespace

QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    double number = 0;
    if (format.isEmpty()) {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    if (format.startsWith(QLatin1Char('%')))
        return numericValue(value, &number) ? printfNumber(number, format) : value.toString();
    if (isNumberPattern(format))
        return numericValue(value, &number) ? fixedNumber(number, format) : value.toString();

    // Text values are tried as "yyyy-MM-dd hh:mm:ss", then ISO, then as a bare date taken at the
    // start of its day.
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dt = value.toDate().startOfDay();
    else {
        const QString text = value.toString().trimmed();
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                dt = d.startOfDay();
        }
    }
    return dt.isValid() ? dt.toString(format) : value.toString();
}

} // namespace Report
