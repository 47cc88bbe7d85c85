#pragma once

#include "frame/layoutstore.h"
#include "weighing/layout/layoutcontrols.h"

#include <QByteArray>
#include <QList>

// The weighing screen's designed layout written out as the stores hold it: the kjsz.ini a new installation
// ships, so that a fresh station with one indicator opens its screen complete (with two, dict_sx without
// a control's rows keeps the design). Made from the screen's
// own design, so a test can tell when the shipped files fall behind it.
namespace LayoutSeed {

// One complete set of values per laid-out control, in the screen's order. The INI set keeps the designed
// captions with "---"; the table set has no 标题 rows (a table 标题 replaces the caption whatever it holds)
// and leaves out the kinds the table layout passes by.
QList<LayoutStore::Row> designedRows(const DesignedScreen &design, bool forTable);
// kjsz.ini in GBK with CR LF line ends.
QByteArray designedIni(const DesignedScreen &design);

} // namespace LayoutSeed
