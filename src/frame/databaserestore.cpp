#include "frame/databaserestore.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"

#include "platform/operatormessages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>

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

bool confirmReplacing(QObject *context, const QString &backupFile, const QString &database)
{
    const QFileInfo info(backupFile);
    const QString date = info.exists() ? info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                       : QStringLiteral("日期不明");
    return OperatorMessages::question(
        context, QStringLiteral("询问"),
        QStringLiteral("将用备份文件“%1”（%2）替换数据库“%3”中的全部数据，此备份之后录入的数据都将丢失。\n"
                       "您确定恢复吗？")
            .arg(backupFile, date, database));
}

bool isSqliteDatabase(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取备份文件“%1”").arg(path));
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return fail(error, QStringLiteral("“%1”不是数据库备份文件").arg(path));
    file.close();

    const QString name = QStringLiteral("restoreCheck");
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("pragma integrity_check")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok")) {
                why = QStringLiteral("备份文件已损坏");
            } else {
                q.finish();
                // A database of this system holds these tables; any other SQLite file would replace the
                // station's data with something it cannot work with.
                QStringList missing{QStringLiteral("Operator"),        QStringLiteral("t_meun_t"),
                                    QStringLiteral("t_meun_gn_t"),     QStringLiteral("InforCode"),
                                    QStringLiteral("SoftSystem"),      QStringLiteral("dict_sz"),
                                    QStringLiteral("DICT_CZJL_first"), QStringLiteral("DICT_CZJL")};
                if (q.exec(QStringLiteral("select name from sqlite_master where type='table'"))) {
                    while (q.next())
                        missing.removeAll(q.value(0).toString());
                    if (!missing.isEmpty())
                        why = QStringLiteral("它不是本系统的数据库（缺少数据表 %1）")
                                  .arg(missing.join(QStringLiteral("、")));
                } else {
                    why = q.lastError().text();
                }
            }
            q.finish();
        } else {
            why = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return why.isEmpty() || fail(error, QStringLiteral("“%1”不是可用的数据库备份：%2").arg(path, why));
}

bool isIntactDatabaseFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

namespace {

// A missing, empty or damaged database file holds nothing to keep and no station can work on it: it is
// replaced as a whole by a copy of the backup, put in place by one rename.
bool replaceFile(const QString &backupFile, const QString &target, QString *error)
{
    const QString temp = target + QStringLiteral(".restoring");
    QFile::remove(temp);
    if (!QFile::copy(backupFile, temp))
        return fail(error, QStringLiteral("无法在“%1”旁写入恢复的数据库").arg(target));
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法替换数据库文件“%1”").arg(target));
    }
    return true;
}

} // namespace

bool restoreEmbedded(const QString &backupFile, const QString &databaseFile, QString *error, int waitMs)
{
    if (!isSqliteDatabase(backupFile, error))
        return false;
    const QString target = canonical(databaseFile);
    if (canonical(backupFile) == target)
        return fail(error, QStringLiteral("备份文件就是当前的数据库文件"));
    if (QFileInfo(target).exists() && !QFileInfo(target).isFile())
        return fail(error, QStringLiteral("“%1”不是数据库文件").arg(target));
    if (!isIntactDatabaseFile(target)) {
        // This station's connections on the file would keep the old one open.
        if (DM().isMainConnected() && canonical(DM().mainConnect().databaseName()) == target)
            DM().closeMain();
        return replaceFile(backupFile, target, error);
    }
    // A read left open by this station would keep the file from being written.
    DM().finishQueries();

    // SQLite's online backup writes the backup's pages into the open file under its own write lock:
    // every connection on the file, of this station and of the others, reads the restored data from
    // its next statement on and goes on writing. It is one transaction: when the file cannot be had,
    // nothing of it changes.
    sqlite3 *source = nullptr;
    sqlite3 *destination = nullptr;
    QString why;
    if (sqlite3_open_v2(QFile::encodeName(backupFile).constData(), &source, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(source));
    } else if (sqlite3_open_v2(QFile::encodeName(target).constData(), &destination, SQLITE_OPEN_READWRITE,
                               nullptr) != SQLITE_OK) {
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
