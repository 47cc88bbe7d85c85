/*
 * Builds and patches database schemas from SQL files compiled into the resources. Files are split
 * into statements on lines that end in ";", expanded for the connection's SQL dialect, and all
 * files of one call run inside a single transaction that is rolled back on the first failure.
 * build runs every schema file and then every seed file. The addMissing functions run one schema
 * file only when a table or a row is absent, and createSqliteFile builds a new SQLite file and can
 * then set the administrators' password.
 */
#include "platform/schemabuilder.h"

#include "platform/passwordhash.h"
#include "platform/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QStringList filesOf(const QString &folder)
{
    QDir dir(folder);
    QStringList files;
    // Names are sorted, so the files run in the order of their names.
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

} // namespace

namespace SchemaBuilder {

// "-- note\ncreate table A(x int);\nselect 1" gives "create table A(x int)" and "select 1". A "--"
// line is dropped only when no statement has begun, and text left without a closing ";" still
// becomes the last statement.
QStringList statements(const QString &fileText)
{
    QStringList result;
    QString current;
    const QStringList lines = fileText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().startsWith(QLatin1String("--")) && current.trimmed().isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            QString stmt = current.trimmed();
            // This drops the closing ";", which is the last character once the text is trimmed.
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty())
                result << stmt;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

namespace {

// Runs the statements of one schema or seed file; the file and statement that failed in `error`.
bool runFile(QSqlQuery &q, SqlDialect::Kind kind, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取 %1").arg(path);
        return false;
    }
    const QString text = SqlDialect::expandSchema(kind, QString::fromUtf8(f.readAll()));
    for (const QString &stmt : statements(text)) {
        if (!q.exec(stmt)) {
            if (error)
                *error =
                    QStringLiteral("%1: %2\n%3").arg(QFileInfo(path).fileName(), q.lastError().text(), stmt);
            q.finish();
            return false;
        }
    }
    q.finish();
    return true;
}

// A failure in any file rolls back all the files of this call, and a failed commit is rolled back
// too, so the database is left without a partial schema.
bool runFiles(QSqlDatabase &db, const QStringList &files, QString *error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    for (const QString &path : files) {
        if (!runFile(q, SqlDialect::kindOf(db), path, error)) {
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

bool build(QSqlDatabase &db, QString *error)
{
    // Schema files come before seed files, so the seed rows go into tables that already exist.
    return runFiles(db, filesOf(QStringLiteral(":/db/schema")) + filesOf(QStringLiteral(":/db/seed")), error);
}

bool addMissingTable(QSqlDatabase &db, const QString &table, const QString &schemaFile, QString *error)
{
    // Names are compared without case because the database may report table names in another case.
    for (const QString &existing : db.tables()) {
        if (existing.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return runFiles(db, {QStringLiteral(":/db/schema/") + schemaFile}, error);
}

bool addMissingRows(QSqlDatabase &db, const QString &rowCheck, const QString &schemaFile, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(rowCheck)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Any row returned by the check counts as present, and then the file is not run.
    const bool present = q.next();
    q.finish();
    return present || runFiles(db, {QStringLiteral(":/db/schema/") + schemaFile}, error);
}

namespace {

bool setAdminPassword(QSqlDatabase &db, const QString &password, QString *error)
{
    // Each administrator gets a hash of its own salt: equal texts would show that the passwords are equal.
    for (const char *opNo : {"0000", "0001"}) {
        const QString stored = PasswordHash::make(password, error);
        if (stored.isEmpty())
            return false;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update Operator set OpPwd=? where OpNo=?"));
        q.addBindValue(stored);
        q.addBindValue(QString::fromLatin1(opNo));
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool createSqliteFile(const QString &path, QString *error, const QString &adminPassword)
{
    // An existing file is refused, so a database that is already built is never written over.
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 已经存在").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A connection name with a fresh UUID does not clash with any other connection that is open.
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = build(db, error) && (adminPassword.isEmpty() || setAdminPassword(db, adminPassword, error));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // A file left by a failed build is deleted, so a retry with the same path is not refused as
    // existing.
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace SchemaBuilder
