/*
 * Holds the property names and value-text rules shared by the two layout stores, and the code that
 * reads and writes each store. One table, properties(), pairs each name with the text that
 * kjsz.ini readers take for a missing key. propertyNames and iniDefault are derived from that
 * table, so its order is the order of the names. IniLayout wraps one IniFile and remembers whether
 * loading it succeeded, so a save never overwrites a file it could not read. For dict_sx,
 * Statements builds the bound SQL, tableValue and tableRows run the reads, and writeTable wraps
 * the updates and optional inserts in one transaction of the central connection.
 */
#include "frame/layoutstore.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace LayoutStore {

const QString Visible = QStringLiteral("可视");
const QString Caption = QStringLiteral("标题");
const QString Left = QStringLiteral("左边距");
const QString Top = QStringLiteral("上边距");
const QString Height = QStringLiteral("高度");
const QString Width = QStringLiteral("宽度");
const QString FontName = QStringLiteral("字体名称");
const QString FontSize = QStringLiteral("字体大小");
const QString FontColour = QStringLiteral("字体及颜色");
const QString FontStyle = QStringLiteral("字体类型");
const QString FillColour = QStringLiteral("填允颜色");
const QString Enabled = QStringLiteral("可用");
const QString ReadOnly = QStringLiteral("只读");
const QString Transparent = QStringLiteral("透明");
// Equals the Caption entry's default in properties(), so a missing caption key also keeps the
// designed caption.
const QString KeepCaption = QStringLiteral("---");

namespace {

// name points at one of the constants above rather than holding a copy; iniDefault is the Latin-1
// text used for a missing kjsz.ini key.
struct Property
{
    const QString *name;
    const char *iniDefault;
};

// The order of this list is the order of propertyNames; an entry added here adds both a name and
// its default.
const QList<Property> &properties()
{
    // "-2147483640" is system colour 8 (window text); "1828304897" has the low bits 1, bold.
    static const QList<Property> list{{&Visible, "false"},
                                      {&Caption, "---"},
                                      {&Left, "0"},
                                      {&Top, "0"},
                                      {&Height, "0"},
                                      {&Width, "0"},
                                      {&FontName, "MS Sans Serif"},
                                      {&FontSize, "11"},
                                      {&FontColour, "-2147483640"},
                                      {&FontStyle, "1828304897"},
                                      {&FillColour, "0"},
                                      {&Enabled, "false"},
                                      {&ReadOnly, "false"},
                                      {&Transparent, "false"}};
    return list;
}

} // namespace

const QStringList &propertyNames()
{
    // Built from properties() on the first call and returned by reference afterwards.
    static const QStringList names = [] {
        QStringList list;
        for (const Property &p : properties())
            list << *p.name;
        return list;
    }();
    return names;
}

bool isProperty(const QString &name)
{
    // Exact, case-sensitive match against the fourteen names.
    return propertyNames().contains(name);
}

QString iniDefault(const QString &property)
{
    // Linear search over the fourteen entries; an unknown name falls through to an empty text.
    for (const Property &p : properties()) {
        if (*p.name == property)
            return QString::fromLatin1(p.iniDefault);
    }
    return {};
}

Source sourceFor(IndicatorCount scaleCount)
{
    // IndicatorCount::Unknown, like any value outside the three cases, falls through to
    // Source::None.
    switch (scaleCount) {
    case IndicatorCount::One:
        return Source::Ini;
    case IndicatorCount::Two:
        return Source::Table;
    case IndicatorCount::Unknown:
        break;
    }
    return Source::None;
}

std::optional<bool> parseBool(const QString &text)
{
    // Exact, case-sensitive comparison without trimming, so " true" gives no value.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<int> parseInteger(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are ignored; other characters, or a number outside the int range, give
    // nullopt.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint32> parseColour(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Hexadecimal form: "$FF" gives 255, and "$FFFFFFFF" gives -1, because the 32 bits are read
    // unsigned and then taken as signed.
    if (t.startsWith(QLatin1Char('$'))) {
        const QString digits = t.mid(1);
        // Empty digits, more than eight digits and a sign after "$" are refused before the
        // conversion.
        if (digits.isEmpty() || digits.size() > 8 || digits.startsWith(QLatin1Char('-')) ||
            digits.startsWith(QLatin1Char('+')))
            return std::nullopt;
        const quint32 bits = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return static_cast<qint32>(bits);
    }
    // The decimal form is signed: "-16" is accepted as it stands, and a value beyond the int range
    // fails.
    const qint32 value = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString fontColourText(qint32 colour)
{
    return QString::number(colour);
}

QString fillColourText(qint32 colour)
{
    // Prints the bits unsigned in uppercase hex, so -1 gives "$FFFFFFFF" and 255 gives "$FF";
    // parseColour reads both back to the same value.
    return QLatin1Char('$') + QString::number(static_cast<quint32>(colour), 16).toUpper();
}

std::optional<int> fontStyleBits(const QString &text)
{
    const std::optional<int> value = parseInteger(text);
    if (!value)
        return std::nullopt;
    // Example: 257 gives 1, and -1 keeps its low byte, giving 255.
    return *value & 0xFF;
}

QString iniPath()
{
    return ProgramFolder::filePath(QStringLiteral("kjsz.ini"));
}

bool IniLayout::load(const QString &path, QString *error)
{
    m_ini.load(path);
    // A missing file counts as readable and is an empty layout; an existing file must also open
    // for reading, otherwise the layout is marked unreadable.
    m_readable = !m_ini.isUnreadable() && (!m_ini.existedOnLoad() || QFile(path).open(QIODevice::ReadOnly));
    if (!m_readable && error)
        *error = m_ini.errorString().isEmpty()
                     ? QStringLiteral("无法读取界面设置文件 %1。").arg(QDir::toNativeSeparators(path))
                     : m_ini.errorString();
    return m_readable;
}

bool IniLayout::hasValue(const QString &control, const QString &property) const
{
    return m_ini.valueExists(control, property);
}

QString IniLayout::value(const QString &control, const QString &property) const
{
    return m_ini.readString(control, property, iniDefault(property));
}

void IniLayout::setValue(const QString &control, const QString &property, const QString &value)
{
    m_ini.writeString(control, property, value);
}

bool IniLayout::save(QString *error) const
{
    // m_readable is checked first, so after a failed load nothing is written and the file stays as
    // it was.
    if (m_readable && m_ini.save())
        return true;
    if (error)
        *error =
            QStringLiteral("界面设置文件 %1 无法写入，设置没有保存。").arg(QDir::toNativeSeparators(path())) +
            (m_ini.errorString().isEmpty() ? QString() : QLatin1Char('\n') + m_ini.errorString());
    return false;
}

namespace Statements {

BoundStatement value(const QString &control, const QString &property)
{
    // Binds follow the placeholders: the property comes before the control, as in the where
    // clause.
    return {QStringLiteral("select 取值 from dict_sx where 属性=? and 控件名称=?"), {property, control}};
}

BoundStatement rows(const QString &control)
{
    return {QStringLiteral("select 控件名称, 属性, 取值 from dict_sx where 控件名称=? order by 流水号"),
            {control}};
}

BoundStatement update(const Row &row)
{
    // Binds follow the placeholders: value, then property, then control.
    return {QStringLiteral("update dict_sx set 取值=? where 属性=? and 控件名称=?"),
            {row.value, row.property, row.control}};
}

BoundStatement insert(const Row &row)
{
    return {QStringLiteral("insert into dict_sx (控件名称, 属性, 取值) values (?, ?, ?)"),
            {row.control, row.property, row.value}};
}

BoundStatement hiddenControls()
{
    // "false" and the 可视 name are bound as values, so only rows that hide a control are returned.
    return {QStringLiteral("select * from dict_sx where 取值=? and 属性=? order by mc, lb"),
            {QStringLiteral("false"), Visible}};
}

} // namespace Statements

std::optional<QString> tableValue(QSqlQuery &query, const QString &control, const QString &property,
                                  bool *failed)
{
    const BoundStatement s = Statements::value(control, property);
    // notRun is true when OpenQueryOrTell failed; the result then stays nullopt, and `failed`
    // tells this case apart from a missing row.
    const bool notRun = !OpenQueryOrTell(query, s.sql, s.binds);
    if (failed)
        *failed = notRun;
    std::optional<QString> result;
    // Only the first row counts; a second row for the same control and property is ignored.
    if (!notRun && query.next())
        result = query.value(0).toString();
    // finish() runs on every path, so the result set is released before the query is used again.
    query.finish();
    return result;
}

QList<Row> tableRows(QSqlQuery &query, const QString &control, bool *failed)
{
    const BoundStatement s = Statements::rows(control);
    const bool notRun = !OpenQueryOrTell(query, s.sql, s.binds);
    if (failed)
        *failed = notRun;
    QList<Row> rows;
    // The loop is skipped when the query did not run, giving an empty list with `failed` set.
    while (!notRun && query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    query.finish();
    return rows;
}

namespace {

bool write(QSqlQuery &query, const QList<Row> &rows, bool insertMissing, QString *error)
{
    for (const Row &row : rows) {
        const BoundStatement u = Statements::update(row);
        // Rows are written in list order; the first failure stops the loop and leaves the database
        // message in `error`, while the rows already written stay until the caller's transaction
        // is rolled back.
        if (!execBound(query, u.sql, u.binds, error))
            return false;
        // An insert follows only when inserts are wanted and the update changed no row; an
        // existing row is only updated, so no second row for the same control and property is
        // added.
        if (!insertMissing || query.numRowsAffected() > 0)
            continue;
        const BoundStatement i = Statements::insert(row);
        if (!execBound(query, i.sql, i.binds, error))
            return false;
    }
    query.finish();
    return true;
}

} // namespace

bool updateExisting(QSqlQuery &query, const QList<Row> &rows, QString *error)
{
    return write(query, rows, false, error);
}

bool updateOrInsert(QSqlQuery &query, const QList<Row> &rows, QString *error)
{
    return write(query, rows, true, error);
}

bool writeTable(const QList<Row> &rows, bool insertMissing, QString *message)
{
    QString local;
    // Errors go to the caller's string or, without one, to a local string, so the code below can
    // always write through `error`.
    QString *error = message ? message : &local;
    if (!DM().isMainConnected()) {
        *error = QStringLiteral("中心数据库没有连接。");
        return false;
    }
    QSqlDatabase db = DM().mainConnect();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // The commit is tried only after every row was written; either failure falls through to the
    // rollback below.
    if (write(query, rows, insertMissing, error) && db.commit())
        return true;
    // A failed commit leaves `error` empty, so the connection's last error is taken instead.
    if (error->isEmpty())
        *error = db.lastError().text();
    query.finish();
    // Undoes every row written in this call.
    db.rollback();
    return false;
}

} // namespace LayoutStore
