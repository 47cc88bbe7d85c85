#include "frame/databaserestore.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace DatabaseRestore {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

} // namespace

bool isSqliteDatabase(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取备份文件“%1”").arg(path));
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return fail(error, QStringLiteral("“%1”不是数据库备份文件").arg(path));
    file.close();

    const QString name = QStringLiteral("restoreCheck");
    bool ok = false;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("pragma quick_check")) && q.next()
                && q.value(0).toString() == QLatin1String("ok")) {
                q.finish();
                ok = q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next() && q.value(0).toInt() > 0;
                if (!ok)
                    why = QStringLiteral("备份文件中没有数据表");
            } else {
                why = QStringLiteral("备份文件已损坏");
            }
        } else {
            why = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok || fail(error, QStringLiteral("“%1”不是可用的数据库备份：%2").arg(path, why));
}

bool restoreEmbedded(const QString &backupFile, const QString &databaseFile, QString *error, int waitMs)
{
    if (!isSqliteDatabase(backupFile, error))
        return false;
    const QString target = canonical(databaseFile);
    if (canonical(backupFile) == target)
        return fail(error, QStringLiteral("备份文件就是当前的数据库文件"));
    if (!QFileInfo(target).isFile())
        return fail(error, QStringLiteral("数据库文件“%1”不存在").arg(target));

    // A read left open by this station would keep the file from being written.
    DM().finishQueries();

    // SQLite's online backup writes the backup's pages into the open file under its own write lock:
    // every connection on the file, of this station and of the others, reads the restored data from
    // its next statement on and goes on writing. It is one transaction: when the file cannot be had,
    // nothing of it changes.
    sqlite3 *source = nullptr;
    sqlite3 *destination = nullptr;
    QString why;
    if (sqlite3_open_v2(QFile::encodeName(backupFile).constData(), &source, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(source));
    } else if (sqlite3_open_v2(QFile::encodeName(target).constData(), &destination, SQLITE_OPEN_READWRITE, nullptr)
               != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(destination));
    } else {
        sqlite3_busy_timeout(destination, waitMs);
        sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
        if (!backup) {
            why = QString::fromUtf8(sqlite3_errmsg(destination));
        } else {
            const int step = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
                why = QStringLiteral("数据库文件正被其他连接占用，未能恢复（数据库未作改动），请稍后再试");
            else if (step != SQLITE_DONE)
                why = QString::fromUtf8(sqlite3_errstr(step));
        }
    }
    sqlite3_close(destination);
    sqlite3_close(source);
    return why.isEmpty() || fail(error, why);
}

bool restoreSqlServer(const QString &backupFile, const QString &databaseName)
{
    return ExecSQLStr(QStringLiteral("DECLARE @db sysname = ?; DECLARE @bak nvarchar(4000) = ?; "
                                     "RESTORE DATABASE @db FROM DISK = @bak"),
                      {databaseName, backupFile});
}

} // namespace DatabaseRestore
