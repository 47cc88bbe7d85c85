#pragma once

#include "frame/loadedrow.h"
#include "frame/rightcodes.h"

#include <QList>
#include <QString>
#include <QVariant>

// What the user-management form reads and writes: operators, their menu rights (t_meun_t) and function
// rights (t_meun_gn_t), and the installation's initial password. No widget is needed here.
namespace OperatorStore {

enum class Rights { Menu, Function };

// One rights row as the form's grids show it. `name` is 菜单名称 or 功能名称.
struct RightRow
{
    QString allowed; // "√" or "×"
    QString name;
    QString code;
    QString currentName;
    QVariant order; // 序号, copied with the row so that a new operator's rights keep the template's order
    QVariant storedAllowed; // 允许 as read
};

struct OperatorRow
{
    QString opNo;
    QString opName;
    QString storedPassword; // as stored: a salted hash (older rows: enciphered)
};

using ::TemplateOperator;

// Every operator ordered by number; `ok` false when the table could not be read (the error log has it).
QList<OperatorRow> readOperators(bool *ok = nullptr);
// An operator's rights rows, ordered by 代码 or by 序号.
QList<RightRow> readRights(Rights table, const QString &opNo, bool orderByCode, bool *ok = nullptr);

// The number a new operator gets: the largest number plus one, four digits ("0001" for an empty table).
// Empty when the numbers cannot be read or none is left.
QString nextOperatorNumber();

// Passwords are given in plain and stored hashed. A new operator needs one; an update with an empty
// password keeps the stored one (a hash cannot be shown for editing).
// A new operator with copies of the given rights rows, all in one transaction; the log row "0409" follows
// the commit. Returns the new number, or empty when nothing was stored.
QString addOperator(const QString &name, const QString &password, const QList<RightRow> &menu,
                    const QList<RightRow> &functions, const QString &remark);
// An operator as the form loaded it: its row (OpName, OpPwd) and its rights rows.
struct LoadedOperator
{
    QString opNo;
    LoadedRow::Snapshot row;
    QList<RightRow> menu;      // ordered by 代码
    QList<RightRow> functions; // ordered by 序号
};
// Empty `opNo` when the operator could not be read or is gone.
LoadedOperator loadOperator(const QString &opNo);

// What the operator changed since `loaded`: the name as typed, the password when one is given, the 允许
// of each rights row switched in the grids, in one transaction; then the log row "0410". An operator's
// own password change or another supervisor's switch meanwhile stays unless changed here too, and then
// `ask` decides. Gone when the operator was deleted meanwhile.
LoadedRow::Outcome::Status updateOperator(const LoadedOperator &loaded, const QString &name,
                                          const QString &password, const QList<RightRow> &menu,
                                          const QList<RightRow> &functions, const QString &remark,
                                          const LoadedRow::Asker &ask, QString *error = nullptr);
// The operator with its rights rows, in one transaction; then the log row "0411".
bool deleteOperator(const QString &opNo, const QString &name);

// The password that "口令初始化" gives: LocPara.ini [Login] InitialPassword, enciphered because the form
// shows it; "123456" when the setting is missing. A setting that does not decipher gives an empty text
// and the reason in `error`.
QString initialPassword(QString *error = nullptr);
bool writeInitialPassword(const QString &password, QString *error = nullptr);

} // namespace OperatorStore
