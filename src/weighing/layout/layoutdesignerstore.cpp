/*
 * Reads and writes dict_sx on the main connection through the shared LayoutStore statements, and
 * puts values into kjsz.ini. updateOrInsert asks hasRow first, then either inserts the row or
 * updates it and then writes the ini. If dict_sx cannot be read, it stops before writing anything.
 * hiddenControls supplies the rows that hiddenLine pads with fitToPlaces to fixed GBK widths, so
 * the list lines up in columns.
 */
#include "weighing/layout/layoutdesignerstore.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/textcodec.h"

#include <QSqlQuery>

namespace DesignerStore {

using LayoutStore::Row;

std::optional<bool> hasRow(const QString &control, const QString &property)
{
    // tableValue reports a failed read through this flag, so "no row" (an empty optional) and
    // "could not read" stay apart.
    bool failed = false;
    QSqlQuery query(DM().mainConnect());
    const std::optional<QString> value = LayoutStore::tableValue(query, control, property, &failed);
    if (failed)
        return std::nullopt;
    return value.has_value();
}

bool insertRow(const Row &row)
{
    const BoundStatement s = LayoutStore::Statements::insert(row);
    return ExecSQLStr(s.sql, s.binds);
}

bool updateRow(const Row &row)
{
    const BoundStatement s = LayoutStore::Statements::update(row);
    return ExecSQLStr(s.sql, s.binds);
}

bool updateOrInsert(const Row &row, QString *error)
{
    const std::optional<bool> exists = hasRow(row.control, row.property);
    // A failed read returns false without touching dict_sx or kjsz.ini, and leaves `error` unset.
    if (!exists)
        return false;
    if (!*exists)
        return insertRow(row);
    // The && means kjsz.ini is written only after the update succeeded.
    return updateRow(row) && writeIni({row}, error);
}

bool writeIni(const QList<Row> &rows, QString *error)
{
    // All rows go into one loaded copy and one save, so the file is written once however many rows
    // there are.
    LayoutStore::IniLayout ini;
    if (!ini.load(error))
        return false;
    for (const Row &row : rows)
        ini.setValue(row.control, row.property, row.value);
    return ini.save(error);
}

std::optional<QList<HiddenControl>> hiddenControls()
{
    QSqlQuery query(DM().mainConnect());
    const BoundStatement s = LayoutStore::Statements::hiddenControls();
    if (!OpenQueryOrTell(query, s.sql, s.binds))
        return std::nullopt;
    QList<HiddenControl> list;
    while (query.next()) {
        list.append({query.value(QStringLiteral("控件名称")).toString(),
                     query.value(QStringLiteral("mc")).toString(),
                     query.value(QStringLiteral("lb")).toString()});
    }
    query.finish();
    return list;
}

QString fitToPlaces(const QString &text, int places)
{
    QString fitted;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken whole. A lone high surrogate at the end counts as one unit.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        // The width is the GBK byte count: 1 for ASCII, 2 for a Chinese character. For "A称" in 2
        // places, A uses 1, 称 would reach 3, so the result is "A" plus one blank.
        const int width = int(TextCodec::toGbk(character).size());
        // It breaks rather than skips, so a narrower later character is never pulled in after a
        // gap.
        if (used + width > places)
            break;
        fitted += character;
        used += width;
        // This steps past the low surrogate already taken with its pair.
        i += length - 1;
    }
    return fitted + QString(places - used, QLatin1Char(' '));
}

QString hiddenLine(const HiddenControl &c)
{
    return fitToPlaces(c.name, 26) + QLatin1Char('|') + fitToPlaces(c.mc, 15) + QLatin1Char('|') +
           fitToPlaces(c.lb, 8);
}

} // namespace DesignerStore
