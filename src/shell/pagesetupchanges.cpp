/*
 * Loads, composes and saves the page setup of the weighing form: which control groups are shown,
 * at what font size, and the captions of the spare columns. load reads each group's Visible value
 * from the layout table and the captions from dict_sz, compose turns the operator's choices into
 * rows for the shared table and for kjsz.ini, and save validates the spare names, then writes
 * dict_sz, the layout table and the file. Offline, save writes only the file; connected, it wraps
 * the database writes in one transaction and writes the file just before the commit.
 */
#include "shell/pagesetupchanges.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/inifile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace PageSetup {

namespace {

// The bm under which dict_sz keeps the finished records' columns; every query and update here
// filters on it.
const QString KRecords = QStringLiteral("DICT_CZJL");

// The spare column's name in dict_sz's jdywmc, e.g. n = 3 gives 备用字段3.
QString spareColumn(int n)
{
    return QStringLiteral("备用字段%1").arg(n);
}

// The label control of spare n, whose Caption row carries the spare's name.
QString spareLabel(int n)
{
    return QStringLiteral("lb_by%1").arg(n);
}

// third defaults to empty, so a group given only a label and a field yields two controls.
Group group(const char *showBox, const char *caption, const char *focusBox, const char *label,
            const char *field, const char *third = "")
{
    return {QString::fromUtf8(showBox), QString::fromUtf8(caption), QString::fromUtf8(focusBox),
            QString::fromUtf8(label),   QString::fromUtf8(field),   QString::fromUtf8(third)};
}

// Each control gets a Visible=true row and a FontSize row, added alike to the table list and the
// ini list.
void showRows(const Group &g, const QString &fontSize, Changes *changes)
{
    for (const QString &control : g.controls()) {
        const LayoutStore::Row visible{control, LayoutStore::Visible, LayoutStore::boolText(true)};
        const LayoutStore::Row size{control, LayoutStore::FontSize, fontSize};
        changes->table << visible << size;
        changes->ini << visible << size;
    }
}

// Only Visible=false is written; a hidden control's stored font size is left as it was.
void hideRows(const Group &g, Changes *changes)
{
    for (const QString &control : g.controls()) {
        const LayoutStore::Row visible{control, LayoutStore::Visible, LayoutStore::boolText(false)};
        changes->table << visible;
        changes->ini << visible;
    }
}

// The jdzwmc of the finished records' column, and how many rows said so.
QString captionOf(QSqlQuery &query, const QString &column, int *rows)
{
    *rows = 0;
    // The AppError carries an empty message, which load keeps as its message.
    if (!OpenQueryOrTell(query, QStringLiteral("select jdzwmc from dict_sz where bm=? and jdywmc=?"),
                         {KRecords, column}))
        throw AppError(QString());
    QString caption;
    // All matching rows are counted but only the first caption is kept, so a caller can tell one
    // match from none or several.
    while (query.next()) {
        if ((*rows)++ == 0)
            caption = query.value(0).toString().trimmed();
    }
    query.finish();
    return caption;
}

} // namespace

QStringList Group::controls() const
{
    // Order is label, field, then the optional third control.
    QStringList names{label, field};
    if (!third.isEmpty())
        names << third;
    return names;
}

const QList<Group> &groups()
{
    // A group's index here is its index in Opening::shown and in the choices given to compose.
    static const QList<Group> list{
        group("chk_mz", "毛重", "chk_mzzd", "lb_maozhong", "db_maozhong", "lbdw_maozhong"),
        group("chk_pz", "皮重", "chk_pzzd", "lb_pizhong", "db_pizhong", "bt_pizhong"),
        group("chk_jz", "净重", "chk_jzzd", "lb_jinzhong", "db_jinzhong", "lbdw_jinzhong"),
        group("chk_sz", "实重", "chk_szzd", "lb_jgzl", "db_jgzl", "lbdw_jgzl"),
        group("chk_je", "金额", "chk_jezd", "lb_jine", "db_jine"),
        group("chk_xh", "序号", "chk_xhzd", "lb_xh", "Edit42"),
        group("chk_ch", "车号", "chk_chzd", "lb_biahao", "db_biahao"),
        group("chk_wz", "物资", "chk_wzzd", "lb_pinming", "db_pinming", "bt_pinming"),
        group("chk_kh", "客户", "chk_khzd", "lb_thdw", "db_thdw", "bt_thdw"),
        group("chk_kz", "扣重", "chk_kzzd", "lb_lingkou", "db_lingkou", "lbdw_lingkou"),
        group("chk_dj", "单价", "chk_djzd", "lb_danjia", "db_danjia"),
        group("chk_by1", "备用1", "chk_by1zd", "lb_by1", "db_by1"),
        group("chk_by2", "备用2", "chk_by2zd", "lb_by2", "db_by2"),
        group("chk_by3", "备用3", "chk_by3zd", "lb_by3", "db_by3"),
        group("chk_by4", "备用4", "chk_by4zd", "lb_by4", "db_by4"),
        group("chk_by5", "备用5", "chk_by5zd", "lb_by5", "db_by5"),
        group("chk_by6", "备用6", "chk_by6zd", "lb_by6", "db_by6"),
        group("chk_bz", "备注", "chk_bzzd", "lb_beizu", "db_beizu"),
    };
    return list;
}

QString startingSpareName(int n)
{
    return QStringLiteral("备用%1").arg(n);
}

Opening load()
{
    Opening opening;
    // Defaults are filled before any read, so an early return still hands back a complete Opening.
    for (int n = 1; n <= SpareCount; ++n)
        opening.spareNames << startingSpareName(n);
    for (int i = 0; i < groups().size(); ++i)
        opening.shown << false;

    QSqlQuery query(DM().mainConnect());
    try {
        for (int i = 0; i < groups().size(); ++i) {
            bool failed = false;
            const std::optional<QString> visible =
                LayoutStore::tableValue(query, groups().at(i).field, LayoutStore::Visible, &failed);
            // A failed read returns the defaults for this and every later group and all spare
            // names, with an empty message.
            if (failed)
                return opening;
            // A group counts as shown only when its field has a Visible value that parses as true;
            // a missing row counts as hidden.
            opening.shown[i] = visible && LayoutStore::parseBool(*visible) == true;
        }
        int rows = 0;
        for (int n = 1; n <= SpareCount; ++n) {
            const QString caption = captionOf(query, spareColumn(n), &rows);
            // A spare name is taken only from exactly one row; zero or several rows keep 备用n.
            if (rows == 1)
                opening.spareNames[n - 1] = caption;
        }
        const QString goods = captionOf(query, QStringLiteral("品名"), &rows);
        // Any row count above zero takes the first row's caption.
        if (rows > 0)
            opening.goodsCaption = goods;
        const QString customer = captionOf(query, QStringLiteral("提货单位"), &rows);
        if (rows > 0)
            opening.customerCaption = customer;
    } catch (const AppError &e) {
        // An empty message: the data-set layer has shown its own already.
        opening.message = e.message();
        query.finish();
    }
    return opening;
}

Changes compose(const QList<Choice> &choices, const QString &fontSize, const QStringList &spareNames)
{
    Changes changes;
    for (int i = 0; i < groups().size(); ++i) {
        // A choices list shorter than groups() gives default-constructed Choices for the remaining
        // groups.
        const Choice choice = choices.value(i);
        if (choice.shown)
            showRows(groups().at(i), fontSize, &changes);
        else
            hideRows(groups().at(i), &changes);
        // A focus choice adds the show rows again, after any hide rows, so the group's last
        // Visible row is true.
        if (choice.focus)
            showRows(groups().at(i), fontSize, &changes);
    }
    for (int n = 1; n <= SpareCount; ++n) {
        // A missing name becomes empty, which save rejects.
        const QString name = spareNames.value(n - 1);
        changes.spareCaptions << name;
        changes.table << LayoutStore::Row{spareLabel(n), LayoutStore::Caption, name};
    }
    // The ini caption rows come after all group rows and reuse the names just collected.
    for (int n = 1; n <= SpareCount; ++n)
        changes.ini << LayoutStore::Row{spareLabel(n), LayoutStore::Caption, changes.spareCaptions.at(n - 1)};
    return changes;
}

SaveOutcome save(const Changes &changes, const QString &iniPath)
{
    // Every name is checked before anything is written, and the first bad one names its spare
    // number.
    for (int n = 1; n <= changes.spareCaptions.size(); ++n) {
        // The name becomes the column's caption in every list of weighing records, where a blank one
        // cannot stand as a column title.
        if (changes.spareCaptions.at(n - 1).trimmed().isEmpty())
            return {false, QStringLiteral("备用%1的名称不能为空！").arg(n)};
        // It is also a value of kjsz.ini, which a line break would split into lines of their own.
        if (const QString why = IniFile::valueProblem(changes.spareCaptions.at(n - 1)); !why.isEmpty())
            return {false, QStringLiteral("备用%1的名称%2，未保存！").arg(n).arg(why)};
    }
    LayoutStore::IniLayout ini;
    QString error;
    // The file is loaded first so that only the rows in changes.ini replace values in it.
    if (!ini.load(iniPath, &error))
        return {false, error};
    for (const LayoutStore::Row &row : changes.ini)
        ini.setValue(row.control, row.property, row.value);

    // Offline the station's own file is still written, as a one-indicator station reads its layout from
    // it; the shared table waits for a connected run.
    if (!DM().isMainConnected()) {
        if (!ini.save(&error))
            return {false, error};
        return {true,
                QStringLiteral("中心数据库没有连接：页面设置已写入kjsz.ini，dict_sx和列标题没有写入。")};
    }
    QSqlDatabase db = DM().mainConnect();
    // dict_sz and the layout table are written in one transaction.
    if (!db.transaction())
        return {false, db.lastError().text()};
    QSqlQuery query(db);
    bool ok = true;
    // The loop stops at the first failed update and error holds its text.
    for (int n = 1; ok && n <= changes.spareCaptions.size(); ++n) {
        ok = execBound(query, QStringLiteral("update dict_sz set jdzwmc=? where jdywmc=? and bm=?"),
                       {changes.spareCaptions.at(n - 1), spareColumn(n), KRecords}, &error);
    }
    ok = ok && LayoutStore::updateExisting(query, changes.table, &error);
    query.finish();
    // The file goes last before the commit: when it cannot be written the database keeps what it had,
    // so the two stores never tell two stories.
    if (ok && !ini.save(&error))
        ok = false;
    // A failed commit takes its text from the connection; every failure path rolls back.
    if (ok && db.commit())
        return {true, {}};
    if (ok)
        error = db.lastError().text();
    db.rollback();
    return {false, error};
}

} // namespace PageSetup
