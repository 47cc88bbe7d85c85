#pragma once

#include "frame/layoutstore.h"

#include <QList>
#include <QString>

// What the layout designer stores, without its form: dict_sx rows through the shared routines (a failing
// write goes to the error log, as every dict_sx write of the designer), values into kjsz.ini, and the
// lines of its list of hidden controls.
namespace DesignerStore {

// Whether the control has a dict_sx row of the property; nullopt when dict_sx could not be read.
std::optional<bool> hasRow(const QString &control, const QString &property);
// True when the statement ran.
bool insertRow(const LayoutStore::Row &row);
bool updateRow(const LayoutStore::Row &row);
// Updates the row when the control has it and then writes the value into kjsz.ini; inserts it otherwise
// (kjsz.ini then stays as it is). False when a write failed.
bool updateOrInsert(const LayoutStore::Row &row, QString *error);

// Writes values into the control's section of kjsz.ini. A file that exists but cannot be read is never
// written over; false with the message then, and when it cannot be written.
bool writeIni(const QList<LayoutStore::Row> &rows, QString *error);

struct HiddenControl
{
    QString name; // 控件名称
    QString mc;
    QString lb;
};
// The controls whose 可视 row is "false", ordered by mc, then lb; nullopt when dict_sx could not be read.
std::optional<QList<HiddenControl>> hiddenControls();
// A line of the list: the name, the display name and the category in columns of 26, 15 and 8 places
// (a Chinese character takes two), cut by whole characters.
QString hiddenLine(const HiddenControl &control);
// `text` cut or filled with blanks to `places`, never halving a character that takes two places.
QString fitToPlaces(const QString &text, int places);

} // namespace DesignerStore
