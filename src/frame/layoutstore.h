#pragma once

#include "frame/listbuilders.h"
#include "frame/weighingsettings.h"
#include "platform/inifile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;
class QSqlQuery;

// The two stores of the weighing screen's layout, keyed by control name: kjsz.ini in the program folder
// (this station only) and the table dict_sx of the central database (every station). Both hold the same
// properties under the same names with the same value texts. The page set-up form and the layout designer
// write them; the weighing screen and the designer apply them when they are created.
namespace LayoutStore {

// The property names, used as kjsz.ini keys and as dict_sx 属性 values.
extern const QString Visible;     // 可视
extern const QString Caption;     // 标题
extern const QString Left;        // 左边距
extern const QString Top;         // 上边距
extern const QString Height;      // 高度
extern const QString Width;       // 宽度
extern const QString FontName;    // 字体名称
extern const QString FontSize;    // 字体大小
extern const QString FontColour;  // 字体及颜色
extern const QString FontStyle;   // 字体类型
extern const QString FillColour;  // 填允颜色
extern const QString Enabled;     // 可用
extern const QString ReadOnly;    // 只读
extern const QString Transparent; // 透明

// The fourteen names, in the order above.
const QStringList &propertyNames();
bool isProperty(const QString &name);
// What a reader of kjsz.ini takes for a missing key; empty for a name that is no property.
QString iniDefault(const QString &property);
// The caption value that keeps the designed caption (kjsz.ini only).
extern const QString KeepCaption; // "---"

// Which store a station's screen reads: one indicator kjsz.ini, two dict_sx, otherwise none.
enum class Source { None, Ini, Table };
Source sourceFor(IndicatorCount scaleCount);

// --- value texts ---
// "true" and "false" exactly; any other text (also "1", "TRUE") is no value.
std::optional<bool> parseBool(const QString &text);
QString boolText(bool value);
// A decimal integer; nullopt when the text is none.
std::optional<int> parseInteger(const QString &text);
// A signed 32-bit colour: decimal, or "$" followed by hexadecimal digits (up to eight).
std::optional<qint32> parseColour(const QString &text);
// Writers keep font colours in decimal and fill colours as "$" and uppercase hexadecimal digits.
QString fontColourText(qint32 colour);
QString fillColourText(qint32 colour);
// The low eight bits of a 字体类型 value, the ones that count (bold 1, italic 2, underline 4, strike-out 8).
std::optional<int> fontStyleBits(const QString &text);

// --- kjsz.ini ---
QString iniPath();

// kjsz.ini loaded once, changed in memory and written back once.
class IniLayout
{
public:
    // Reads the file (a missing file is an empty layout). False with a message when it exists but cannot
    // be read: writing it back then would lose what it holds, so save() refuses.
    bool load(const QString &path, QString *error = nullptr);
    bool load(QString *error = nullptr) { return load(iniPath(), error); }

    bool hasValue(const QString &control, const QString &property) const;
    // The stored text, or the reader's default when the key is missing.
    QString value(const QString &control, const QString &property) const;
    // Creates the section and the key when missing.
    void setValue(const QString &control, const QString &property, const QString &value);

    // False with a message naming the file when it cannot be written; the file is then unchanged.
    bool save(QString *error = nullptr) const;

    QString path() const { return m_ini.path(); }

private:
    IniFile m_ini;
    bool m_readable = true;
};

// --- dict_sx ---
struct Row
{
    QString control;  // 控件名称
    QString property; // 属性
    QString value;    // 取值
};

namespace Statements {
BoundStatement value(const QString &control, const QString &property);
// Every row of a control, in the order of 流水号 (the designer's property grid lists them so).
BoundStatement rows(const QString &control);
BoundStatement update(const Row &row);
BoundStatement insert(const Row &row);
// The controls whose 可视 row is "false", ordered by mc, then lb.
BoundStatement hiddenControls();
} // namespace Statements

// The 取值 of a control's property in dict_sx through `query`; nullopt when there is no row.
// A failure of the data-set layer is shown and returns nullopt with `failed` set; an error of the
// database raises DbError.
std::optional<QString> tableValue(QSqlQuery &query, const QString &control, const QString &property,
                                  bool *failed = nullptr);
// A control's rows in 流水号 order; the same failure rules.
QList<Row> tableRows(QSqlQuery &query, const QString &control, bool *failed = nullptr);

// Changes the 取值 of existing rows only (a control without the row stays without it), on `query`'s
// connection; the caller holds the transaction. False with the database's message.
bool updateExisting(QSqlQuery &query, const QList<Row> &rows, QString *error);
// Updates the rows that exist and inserts the others.
bool updateOrInsert(QSqlQuery &query, const QList<Row> &rows, QString *error);
// Either of the two above in one transaction of the central database.
bool writeTable(const QList<Row> &rows, bool insertMissing, QString *error);

} // namespace LayoutStore
