#pragma once

#include "masterdata/boximport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The box-check list forms (parameters, scans, row editors) are one form reading one of these
// descriptions: the list it shows, the table it stores into, its edits, its checks and messages.
namespace BoxList {

enum class EditKind {
    Text,
    Number,  // up to 4 decimals, at most 99999999.9999
    Digits,  // only digits can be typed
    Display, // disabled: filled by a click or a look-up
    Combo,   // a drop-down list that also takes typed text
    Radio    // 误差类型: 'W' or 'P'
};

struct Edit
{
    QString name;   // object name: suiEdit2
    QString column; // the listed column a click fills it from
    QString store;  // the stored column; empty: never written
    QString label;
    int maxLength = 0;
    EditKind kind = EditKind::Text;
    QString required; // the warning for a blank edit; empty: may be blank
};

enum class Kind {
    Standard,
    Tolerance,   // the 5001 switch is ticked here; a zero tolerance is refused
    StandardBox, // a blank 整箱重量增加 is shown as 0
    Sweep,       // turnover-box scan: a box's open pairing takes the new standard box
    BoxCheck,    // re-check scan
    Shipment,    // two-column key, box type looked up, 单件重量 computed
    Product
};

enum class Find { Dialog, ConditionGrid };

// Fills `target` whenever `source` changes: a product's or an employee's name.
struct NameFill
{
    QString source;
    QString target;
    bool employee = false;
};

struct Member
{
    QString formClass; // Tfmbzszlsz
    QString caption;
    QString table;      // listed
    QString keyColumn;  // read from the clicked row by this column name
    QString storeTable; // written
    QString storeKey;   // the stored key column (序号 where the list is a view of it)
    bool textKey = true;
    QList<Edit> edits; // the first is the one 添加 focuses
    bool period = false; // the date pickers: the stored period and the list's window (起始时间, 结束时间)
    QString storeFrom = QStringLiteral("起始时间");
    QString storeTo = QStringLiteral("结束时间");
    QString switchCode; // empty: no switch
    bool switchEditable = false;
    std::optional<BoxImport::Kind> import;
    QString importCaption = QStringLiteral("导入");
    Find find = Find::Dialog;
    QString askEdit; // the edit whose text the delete confirmation names
    QString askSuffix = QStringLiteral("”记录吗？");
    QString noneChosen = QStringLiteral("对不起，请您先选中要删除的记录！");
    QString duplicate;        // refuses a new row whose key exists; empty: the key is the database's
    QStringList enterOrder;   // Enter in one moves to the next (edits and the date pickers)
    bool enterCycles = false; // Enter in the last moves to the first
    std::optional<NameFill> nameFill;
    QString showFocus;          // focused when shown; empty: nothing
    QString addFocus;           // focused by 添加; empty: the first edit
    QStringList addKeeps;       // edits 添加 leaves as they are
    bool keyEditLocked = false; // the first edit is disabled while a clicked row is shown
    bool opensEmpty = false;    // scans: the list starts with no row
    bool resetsPeriodOnDelete = false;
    bool trimsKeyOnEnter = false; // Enter in the first edit trims it
    bool employeeChoices = false; // the drop-down list offers every employee's name
    QString operatorColumn;       // scans: the operator number and the date are stored with each scan
    QString dateColumn;
    QStringList hidden = {QStringLiteral("suiEdit1"), QStringLiteral("suiEdit3")};
    Kind kind = Kind::Standard;

    bool scan() const { return kind == Kind::Sweep || kind == Kind::BoxCheck; }
    int editIndex(const QString &name) const;
    const Edit *edit(const QString &name) const;
    // The object name without its leading "T".
    QString objectName() const { return formClass.mid(1); }
};

const QList<Member> &members();
const Member *memberOf(const QString &formClass);

} // namespace BoxList
