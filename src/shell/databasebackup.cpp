#include "shell/databasebackup.h"

#include "frame/databaserestore.h"
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace DatabaseBackup {

namespace {

const QString Label = QStringLiteral("TfmSysDataBase");

bool fail(QString *error, const QString &why, const QString &analysis)
{
    WriteErrorLog(why, Label, analysis);
    if (error)
        *error = why;
    return false;
}

// A copy of the embedded file through its own read-only connection: statements left open on the shared
// connection cannot stop it, and it reads one consistent state of the database.
bool copyEmbedded(const QString &databaseFile, const QString &target, QString *why)
{
    const QString name = QStringLiteral("backupSource");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            *why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = execBound(q, QStringLiteral("VACUUM INTO ?"), {target}, why);
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A backup under way keeps the name of its partial file in a record of the program folder, under a
// lock, so that the files of one that was killed (power lost, the program ended by force) are found and
// removed at the next backup or the next start, wherever they were written.
QString recordPath()
{
    return ProgramFolder::filePath(QStringLiteral("BackupInProgress.lst"));
}

QString lockPath()
{
    return ProgramFolder::filePath(QStringLiteral("BackupInProgress.lock"));
}

// The copy and what SQLite writes beside it while it makes the copy.
void removePartial(const QString &partial)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(partial + suffix);
}

// Removes what the record names; only files named as partial copies, never anything else.
void removeRecorded()
{
    QFile record(recordPath());
    if (!record.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = record.readAll().split('\n');
    record.close();
    for (const QByteArray &line : lines) {
        const QString partial = QString::fromUtf8(line).trimmed();
        if (partial.endsWith(QStringLiteral(".partial")))
            removePartial(partial);
    }
    QFile::remove(recordPath());
}

bool record(const QString &partial)
{
    QSaveFile file(recordPath());
    return file.open(QIODevice::WriteOnly) && file.write(partial.toUtf8() + '\n') >= 0 && file.commit();
}

} // namespace

void removeLeftovers()
{
    QLockFile lock(lockPath());
    // Only a lock whose process is gone is stale: a backup may run longer than any fixed time.
    lock.setStaleLockTime(0);
    // A backup of another instance of the program in this folder is still running: its files stay.
    if (!lock.tryLock(0))
        return;
    removeRecorded();
}

bool centralIsEmbedded()
{
    if (DM().isMainConnected())
        return SqlDialect::kindOf(DM().mainConnect()) == SqlDialect::Kind::Sqlite;
    return !Shared().SqlServerCentral;
}

QString embeddedFileName()
{
    if (!DM().isMainConnected() || !centralIsEmbedded())
        return {};
    return QFileInfo(DM().mainConnect().databaseName()).fileName();
}

bool backupCentral(const QString &databaseName, const QString &backupFile, QString *error)
{
    const QString analysis = QStringLiteral("数据库备份失败");
    if (!DM().isMainConnected())
        return fail(error, QStringLiteral("中心数据库没有连接"), analysis);
    if (!centralIsEmbedded()) {
        if (!ExecSQLStr(QStringLiteral("DECLARE @db sysname = ?; DECLARE @bak nvarchar(4000) = ?; "
                                       "BACKUP DATABASE @db TO DISK = @bak"),
                        {databaseName, backupFile})) {
            if (error)
                *error = analysis;
            return false;
        }
        return true;
    }

    const QString source = QFileInfo(DM().mainConnect().databaseName()).absoluteFilePath();
    const QString target = QFileInfo(backupFile).absoluteFilePath();
    if (QFileInfo(target).exists() &&
        QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return fail(error, QStringLiteral("备份文件不能是数据库文件本身"), analysis);
    QLockFile lock(lockPath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return fail(error, QStringLiteral("另一个数据库备份正在进行，请等它结束后再备份"), analysis);
    removeRecorded();
    // The copy must go to a file that does not exist yet; an older backup is replaced only by a complete one.
    const QString partial = target + QStringLiteral(".partial");
    removePartial(partial);
    if (!record(partial))
        return fail(error, QStringLiteral("无法在程序文件夹中记录正在进行的备份（%1）").arg(recordPath()),
                    analysis);
    QString why;
    bool done = copyEmbedded(source, partial, &why);
    if (done &&
        std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        why = QStringLiteral("无法写入备份文件“%1”").arg(target);
        done = false;
    }
    removeRecorded();
    if (!done)
        return fail(error, why, analysis);
    return true;
}

bool restoreCentral(const QString &backupFile, const QString &databaseName, QString *error)
{
    const QString analysis = QStringLiteral("数据库恢复失败");
    if (!DM().isMainConnected())
        return fail(error, QStringLiteral("中心数据库没有连接"), analysis);
    if (!centralIsEmbedded()) {
        if (!DatabaseRestore::restoreSqlServer(backupFile, databaseName)) {
            if (error)
                *error = QStringLiteral("数据库服务器拒绝了恢复（详见错误日志）");
            return false;
        }
        return true;
    }
    // Taken before the call: no handle of the connection may be alive while the restore closes it.
    const QString databaseFile = DM().mainConnect().databaseName();
    QString why;
    const bool restored = DatabaseRestore::restoreEmbedded(backupFile, databaseFile, &why);
    // A damaged file is replaced as a whole, with this station's connection closed: it connects again.
    if (!DM().isMainConnected())
        ConnectDB(LocPara::accessConnectionString(databaseFile, LocPara::accessDatabasePassword()));
    Shared().IsCenterConnected = DM().isMainConnected();
    if (!restored)
        return fail(error, why, analysis);
    return true;
}

} // namespace DatabaseBackup
