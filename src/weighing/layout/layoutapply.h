#pragma once

#include "frame/layoutstore.h"
#include "weighing/layout/layoutcontrols.h"

#include <QFont>
#include <QList>
#include <QStringList>

#include <functional>

class QProgressBar;
class QSqlQuery;

// Applying the stored layouts (kjsz.ini, dict_sx) to the controls of a form: the weighing screen when it
// is created, and the layout designer's copy of it.
namespace LayoutApply {

// What one call works with across its controls. The INI layout starts it afresh for every control (each
// key is read with its default); the table layout keeps it, so a font name one control's rows set reaches
// the next control that has font rows of its own.
struct WorkingFont
{
    WorkingFont();
    QFont font;
    qint32 colour;
    int styleBits = 0;
};

// How a twin of the routines differs.
struct Options
{
    // 透明 "false" clears transparency (the screen's table layout); otherwise only "true" acts.
    bool transparentFalseClears = true;
    // 可视 rows show and hide (the designer's synchronisation); otherwise 可视 is read before the rows.
    bool visibleRowsApply = false;
};

using Considered = std::function<bool(const LayoutTarget &)>;

// The conversion error of a stored value that should be an integer, or empty when it is one (or the
// property holds no integer).
QString conversionError(const QString &property, const QString &value);

// Applies one stored value to a control; a property the control's kind lacks changes nothing. The value
// must have passed conversionError.
void applyValue(const LayoutTarget &target, const QString &property, const QString &value, WorkingFont &font,
                const Options &options);

struct Outcome
{
    // One conversion error per control that was passed by for a value that is no integer.
    QStringList conversionErrors;
    // dict_sx could not be read: the controls from there on keep their state. A failure of the data-set
    // layer has been shown already; an error of the database leaves its message here.
    bool stopped = false;
    QString databaseError;
    bool ok() const { return conversionErrors.isEmpty() && !stopped; }
};

// kjsz.ini: 可视 "false" (also a missing section) hides, "true" applies every key with its default, any
// other text leaves the control alone.
Outcome applyIni(const QList<LayoutTarget> &targets, const LayoutStore::IniLayout &ini,
                 const Considered &considered, const Options &options = {});
// dict_sx: a control without its 可视 row keeps its designed state; one whose 可视 is "true" gets its rows
// in the database's order. `visible` reads the 可视 rows, `rows` a control's rows.
Outcome applyTable(const QList<LayoutTarget> &targets, QSqlQuery &visible, QSqlQuery &rows,
                   QProgressBar *progress, const Considered &considered, const Options &options = {});
// A control's rows applied in order; a row whose value is no integer ends it with the conversion error.
QString applyRows(const LayoutTarget &target, const QList<LayoutStore::Row> &rows, WorkingFont &font,
                  const Options &options);

// The control's present layout as stored values (left, top, height, width, font, colours, flags), with the
// colours and font style kept as they were last applied, so a writer stores back what it read.
struct Snapshot
{
    QString left, top, height, width;
    QString fontName, fontSize, fontColour, fontStyle;
    QString fillColour;
    QString caption;
    bool visible = false;
    bool enabled = false;
    bool readOnly = false;
};
Snapshot snapshot(const LayoutTarget &target);

} // namespace LayoutApply
