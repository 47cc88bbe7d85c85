#pragma once

#include "frame/layoutstore.h"

#include <QList>
#include <QString>
#include <QStringList>

// The page set-up form's work apart from its window: which weighing-screen controls each show box
// governs, what the form opens with, and the writes of "确认" to both layout stores and to the spare
// fields' captions in the column dictionary.
namespace PageSetup {

struct Group
{
    QString showBox;  // 显示 tick box
    QString caption;  // its designed caption
    QString focusBox; // its "重点" box
    QString label;
    QString field;
    QString third;                // unit label or picker button; empty for none
    QStringList controls() const; // label, field, third (when given)
};

// The eighteen groups in the order "确认" processes them.
const QList<Group> &groups();
constexpr int SpareCount = 6;
// "备用1" ... "备用6": the edits' starting texts.
QString startingSpareName(int n);

struct Opening
{
    QList<bool> shown;       // per group: the field's 可视 row in dict_sx is exactly "true"
    QStringList spareNames;  // ed1..ed6
    QString goodsCaption;    // for chk_wz; empty keeps the designed caption
    QString customerCaption; // for chk_kh
    QString message;         // a database error that stopped the reading; what was read until then stays
};
Opening load();

struct Choice
{
    bool shown = false;
    bool focus = false; // "重点": shown with the page font size, whatever the show box says
};

// Everything "确认" writes, in order.
struct Changes
{
    QList<LayoutStore::Row> table; // dict_sx rows to update (existing rows only)
    QList<LayoutStore::Row> ini;   // kjsz.ini sections, keys and values
    QStringList spareCaptions;     // dict_sz jdzwmc of 备用字段1..6 of the finished records
};
Changes compose(const QList<Choice> &choices, const QString &fontSize, const QStringList &spareNames);

struct SaveOutcome
{
    bool saved = false;
    QString message; // why nothing was saved; when saved, what was not (offline: dict_sx)
};
// The database writes in one transaction, committed only when kjsz.ini was written too; a spare name
// that is blank is refused before anything is written. Without a central connection only kjsz.ini is
// written, and the outcome says so.
SaveOutcome save(const Changes &changes, const QString &iniPath = LayoutStore::iniPath());

} // namespace PageSetup
