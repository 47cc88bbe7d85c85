/*
 * Keeps the operators, their menu and function rights in the central database, and the initial
 * password sealed in the station's INI file. Writes that span several tables run inside a
 * Transaction, so either all of their statements land or none do. Edits of an existing operator
 * are not written directly: they are paired with the values taken at load and handed to
 * LoadedRow::saveAll. An operation log entry is written only after a write has succeeded.
 */
#include "shell/usermanagementdata.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "platform/cipher.h"
#include "platform/inifile.h"
#include "platform/passwordhash.h"
#include "platform/sqldialect.h"
#include "shell/passwordcheck.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace OperatorStore {

namespace {

// The initial password lives under this section and key, sealed; while the key is absent, the
// default below is used.
const QString LoginSection = QStringLiteral("Login");
const QString InitialPasswordKey = QStringLiteral("InitialPassword");
const QString DefaultInitialPassword = QStringLiteral("123456");

// Rights::Menu picks the menu rights table; every other value picks the function rights table.
QString rightsTable(Rights table)
{
    return table == Rights::Menu ? QStringLiteral("t_meun_t") : QStringLiteral("t_meun_gn_t");
}

// The two rights tables differ only in their name column; the other columns are shared by both.
QString nameColumn(Rights table)
{
    return table == Rights::Menu ? QStringLiteral("菜单名称") : QStringLiteral("功能名称");
}

// Statements that must land together: begun on the central connection, committed only when every one
// of them succeeded, rolled back otherwise (also when an exception leaves the scope).
class Transaction
{
public:
    // `reserving`: the transaction reads before it writes (a new number), so on SQLite it takes the write
    // lock at its start; two deferred transactions that both read would deadlock at their first write
    // and one would fail at once instead of waiting its turn.
    explicit Transaction(bool reserving = false) : m_db(DM().mainConnect())
    {
        // A closed connection leaves m_open false, so callers see isOpen() false and commit()
        // returns false.
        if (!m_db.isOpen())
            return;
        // On other databases `reserving` has no effect, and a plain transaction is begun.
        if (reserving && SqlDialect::kindOf(m_db) == SqlDialect::Kind::Sqlite)
            m_open = QSqlQuery(m_db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        else
            m_open = m_db.transaction();
    }
    // A transaction that was never committed is rolled back here, so an early return in a caller
    // discards the statements it had already run.
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        // m_open is cleared before the commit, so the destructor never rolls back a second time;
        // when the commit fails, the error is logged and the rollback is done here instead.
        if (!m_open)
            return false;
        m_open = false;
        if (m_db.commit())
            return true;
        WriteErrorLog(m_db.lastError().text(), QStringLiteral("TFrmOperator"),
                      QStringLiteral("操作员信息提交失败"));
        m_db.rollback();
        return false;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// An update or delete that must hit exactly `expected` rows (a vanished row is a failure, not a success).
bool execAffecting(const QString &sql, const QVariantList &binds, int expected)
{
    int affected = 0;
    if (!ExecSQLStr(sql, binds, &affected))
        return false;
    // A negative `expected` accepts any row count. For example, deleting an operator with expected
    // 1 gives false when another station already removed the row, because the count is 0.
    return expected < 0 || affected == expected;
}

// Inserts one row per RightRow and stops at the first failure; the rows already inserted are
// undone by the caller's transaction.
bool insertRights(Rights table, const QString &opNo, const QList<RightRow> &rows)
{
    const QString sql = QStringLiteral("insert into ") + rightsTable(table) + QStringLiteral(" (允许, ") +
                        nameColumn(table) +
                        QStringLiteral(", 代码, 操作员代码, 现用名称, 序号) values (?, ?, ?, ?, ?, ?)");
    for (const RightRow &r : rows) {
        if (!ExecSQLStr(sql, {r.allowed, r.name, r.code, opNo, r.currentName, r.order}))
            return false;
    }
    return true;
}

// The rights rows of `table` that the grid switched since they were loaded, as loaded rows.
void addSwitchedRights(Rights table, const QString &opNo, const QList<RightRow> &loaded,
                       const QList<RightRow> &shown, QList<LoadedRow::RowEdits> *rows)
{
    // Rows are paired by code, and only those whose allowed flag changed are kept. The break makes
    // a code that appears twice in `loaded` count only once, and a shown row with no loaded match
    // is skipped.
    for (const RightRow &now : shown) {
        for (const RightRow &was : loaded) {
            if (was.code != now.code || was.allowed == now.allowed)
                continue;
            // The snapshot is keyed on operator and right code and holds the raw stored value, so
            // saveAll can see whether the row changed since loading. The caption uses the current
            // name, falling back to the name, e.g. 菜单权限“X”.
            LoadedRow::Snapshot row({rightsTable(table),
                                     {QStringLiteral("操作员代码"), QStringLiteral("代码")},
                                     {opNo, now.code}});
            row.take(QStringLiteral("允许"), was.storedAllowed, was.allowed);
            const QString name =
                (table == Rights::Menu ? QStringLiteral("菜单权限") : QStringLiteral("功能权限")) +
                QStringLiteral("“") + (now.currentName.isEmpty() ? now.name : now.currentName) +
                QStringLiteral("”");
            rows->append({row, {LoadedRow::edit(QStringLiteral("允许"), name, now.allowed, now.allowed)}});
            break;
        }
    }
}

} // namespace

QList<OperatorRow> readOperators(bool *ok)
{
    QList<OperatorRow> rows;
    // With *ok false the list is empty because the query failed; with *ok true an empty list means
    // the table has no operators.
    QSqlQuery *q = SelectInfo(QStringLiteral("select OpNo, OpName, OpPwd from Operator order by OpNo"));
    if (ok)
        *ok = q != nullptr;
    if (!q)
        return rows;
    while (q->next())
        rows.append({q->value(0).toString(), q->value(1).toString(), q->value(2).toString()});
    q->finish();
    return rows;
}

QList<RightRow> readRights(Rights table, const QString &opNo, bool orderByCode, bool *ok)
{
    QList<RightRow> rows;
    QSqlQuery *q = SelectInfo(QStringLiteral("select 允许, ") + nameColumn(table) +
                                  QStringLiteral(", 代码, 现用名称, 序号 from ") + rightsTable(table) +
                                  QStringLiteral(" where 操作员代码=? order by ") +
                                  (orderByCode ? QStringLiteral("代码") : QStringLiteral("序号")),
                              {opNo});
    if (ok)
        *ok = q != nullptr;
    if (!q)
        return rows;
    // Columns map in order to allowed, name, code, current name (as text), order (as a raw value),
    // and then the raw allowed value again.
    while (q->next())
        rows.append({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                     q->value(3).toString(), q->value(4), q->value(0)});
    q->finish();
    return rows;
}

QString nextOperatorNumber()
{
    // Compared as numbers, so that a number stored without its leading zeros still counts.
    QSqlQuery *q = SelectInfo(QStringLiteral("select OpNo from Operator"));
    // An empty result means no number could be given; addOperator then gives up.
    if (!q)
        return {};
    int largest = 0;
    while (q->next()) {
        bool isNumber = false;
        // Values that are not numbers are ignored. For example, "12" and "0007" give largest 12
        // and the result "0013"; an empty table gives "0001".
        const int n = q->value(0).toString().trimmed().toInt(&isNumber);
        if (isNumber && n > largest)
            largest = n;
    }
    q->finish();
    // From 9999 on there is no four-digit number left.
    if (largest >= 9999)
        return {};
    return QStringLiteral("%1").arg(largest + 1, 4, 10, QLatin1Char('0'));
}

QString addOperator(const QString &name, const QString &password, const QList<RightRow> &menu,
                    const QList<RightRow> &functions, const QString &remark)
{
    // The slow hash is made before the number is taken, so the write lock is held only for the inserts.
    const QString stored = StoredPasswordText(password);
    // An empty password, or a hash that could not be made, adds nothing.
    if (password.isEmpty() || stored.isEmpty())
        return {};
    // The number is the table's key: where another station took the same number first (SQL Server reads
    // it without a lock), the insert fails and the next number is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QString opNo;
        bool taken = false;
        {
            Transaction tx(true);
            if (!tx.isOpen())
                return {};
            opNo = nextOperatorNumber();
            if (opNo.isEmpty())
                return {};
            // Every failure of this insert counts as a number taken, so a fault that keeps
            // recurring uses up all five attempts.
            if (!ExecSQLStr(
                    QStringLiteral(
                        "insert into Operator (OpNo, OpName, OpPwd, CreateTime) values (?, ?, ?, ?)"),
                    {opNo, name, stored, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})) {
                taken = true;
            } else {
                // A rights insert or commit that fails returns at once; the Transaction destructor
                // rolls back the operator row too.
                if (!insertRights(Rights::Menu, opNo, menu) ||
                    !insertRights(Rights::Function, opNo, functions))
                    return {};
                if (!tx.commit())
                    return {};
            }
        }
        // The retry comes after the scope has closed, so the failed attempt is rolled back and its
        // lock released before a new number is read.
        if (taken)
            continue;
        WriteOperateLog(OperateLogType::RowAdded, remark);
        return opNo;
    }
    return {};
}

LoadedOperator loadOperator(const QString &opNo)
{
    LoadedOperator loaded;
    const LoadedRow::Key key{QStringLiteral("Operator"), {QStringLiteral("OpNo")}, {opNo}};
    QSqlRecord row;
    QString error;
    // A failed read or a missing row returns an empty opNo, which updateOperator reports as Gone.
    if (!LoadedRow::read(DM().mainConnect(), key, &row, &error) || row.isEmpty())
        return loaded;
    loaded.row = LoadedRow::Snapshot(key);
    // take() stores the raw column value, used to check the row, and the text the form shows, used
    // as the starting value of the edit.
    loaded.row.take(QStringLiteral("OpName"), row.value(QStringLiteral("OpName")),
                    row.value(QStringLiteral("OpName")).toString());
    // The stored hash gives no password back: the password edits show nothing.
    loaded.row.take(QStringLiteral("OpPwd"), row.value(QStringLiteral("OpPwd")), QString());
    // Menu rights are ordered by code and function rights by their order column, as the grids show
    // them.
    loaded.menu = readRights(Rights::Menu, opNo, true);
    loaded.functions = readRights(Rights::Function, opNo, false);
    loaded.opNo = opNo;
    return loaded;
}

LoadedRow::Outcome::Status updateOperator(const LoadedOperator &loaded, const QString &name,
                                          const QString &password, const QList<RightRow> &menu,
                                          const QList<RightRow> &functions, const QString &remark,
                                          const LoadedRow::Asker &ask, QString *error)
{
    using Status = LoadedRow::Outcome::Status;
    if (loaded.opNo.isEmpty()) {
        if (error)
            *error = LoadedRow::goneMessage();
        return Status::Gone;
    }
    // An empty password makes no hash; a password that could not be hashed fails before anything
    // is written.
    const QString stored = password.isEmpty() ? QString() : StoredPasswordText(password);
    if (!password.isEmpty() && stored.isEmpty())
        return Status::Failed;
    LoadedRow::Edit passwordEdit =
        LoadedRow::edit(QStringLiteral("OpPwd"), QStringLiteral("口令"), password, stored);
    passwordEdit.secret = true;
    // The operator row comes first, followed by one row for each right whose switch changed;
    // rights left untouched are not rewritten.
    QList<LoadedRow::RowEdits> rows{
        {loaded.row,
         {LoadedRow::edit(QStringLiteral("OpName"), QStringLiteral("姓名"), name, name), passwordEdit}}};
    addSwitchedRights(Rights::Menu, loaded.opNo, loaded.menu, menu, &rows);
    addSwitchedRights(Rights::Function, loaded.opNo, loaded.functions, functions, &rows);
    const LoadedRow::Outcome outcome = LoadedRow::saveAll(DM().mainConnect(), rows, ask);
    if (error)
        *error = outcome.error;
    // Only a saved outcome is logged; Gone, Failed or any other status is returned with the error
    // from saveAll.
    if (outcome.status == Status::Saved)
        WriteOperateLog(OperateLogType::RowChanged, remark);
    return outcome.status;
}

bool deleteOperator(const QString &opNo, const QString &name)
{
    {
        Transaction tx;
        if (!tx.isOpen())
            return false;
        // Rights rows are deleted before the operator row. Their count is not checked, since an
        // operator may have no rights, but the operator row must be exactly one.
        if (!ExecSQLStr(QStringLiteral("delete from t_meun_t where 操作员代码=?"), {opNo}) ||
            !ExecSQLStr(QStringLiteral("delete from t_meun_gn_t where 操作员代码=?"), {opNo}) ||
            !execAffecting(QStringLiteral("delete from Operator where OpNo=?"), {opNo}, 1))
            return false;
        if (!tx.commit())
            return false;
    }
    WriteOperateLog(OperateLogType::OperatorDeleted,
                    QStringLiteral("编号：") + opNo + QStringLiteral("；姓名：") + name);
    return true;
}

QString initialPassword(QString *error)
{
    const QString stored = IniFile(LocPara::filePath()).readString(LoginSection, InitialPasswordKey);
    // A missing or empty key gives the default password and a cleared error.
    if (stored.isEmpty()) {
        if (error)
            error->clear();
        return DefaultInitialPassword;
    }
    // Any failure to open the sealed text is reported through `error` by OpenSealedText.
    return OpenSealedText(stored, error);
}

bool writeInitialPassword(const QString &password, QString *error)
{
    // A password that PasswordHash::problem rejects is never sealed, and its reason is passed
    // back.
    if (const QString why = PasswordHash::problem(password); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QString reason;
    const QString sealed = SealText(password, &reason);
    // Failure of SealText is judged by a non-empty reason, not by the sealed text.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    IniFile ini(LocPara::filePath());
    ini.writeString(LoginSection, InitialPasswordKey, sealed);
    // Nothing is on disk until save() succeeds; on failure the INI file's own error text is passed
    // back.
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

} // namespace OperatorStore
