#include "frame/databaserestore.h"

#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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
                ok = q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next()
                     && q.value(0).toInt() > 0;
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

bool restoreEmbedded(const QString &backupFile, const QString &databaseFile, QString *error)
{
    if (!isSqliteDatabase(backupFile, error))
        return false;
    const QString target = canonical(databaseFile);
    if (canonical(backupFile) == target)
        return fail(error, QStringLiteral("备份文件就是当前的数据库文件"));

    const QString central = LocPara::accessConnectionString(target, LocPara::accessDatabasePassword());
    const bool localOnSameFile = DM().LocConnect().isOpen() && canonical(DM().LocConnect().databaseName()) == target;
    DM().closeMain();
    if (localOnSameFile)
        DM().closeLocal();

    // The copy is made beside the database first, so that the old file is only replaced by a complete one.
    const QString incoming = target + QStringLiteral(".restoring");
    const QString previous = target + QStringLiteral(".previous");
    QFile::remove(incoming);
    QFile::remove(previous);
    QString why;
    bool replaced = false;
    if (!QFile::copy(backupFile, incoming)) {
        why = QStringLiteral("无法复制备份文件");
    } else if (QFile::exists(target) && !QFile::rename(target, previous)) {
        why = QStringLiteral("无法替换数据库文件");
    } else if (!QFile::rename(incoming, target)) {
        why = QStringLiteral("无法替换数据库文件");
        QFile::rename(previous, target);
    } else {
        replaced = true;
    }
    QFile::remove(incoming);

    QString openError;
    bool reopened = DM().openMain(central, &openError);
    if (!reopened && replaced) {
        // The new file does not open: the old one comes back.
        QFile::remove(target);
        QFile::rename(previous, target);
        replaced = false;
        why = openError;
        DM().openMain(central, &openError);
    }
    if (localOnSameFile)
        DM().openLocal(LocPara::accessConnectionString(target, LocPara::accessDatabasePassword()), &openError);
    QFile::remove(previous);
    return replaced || fail(error, why);
}

bool restoreSqlServer(const QString &backupFile, const QString &databaseName)
{
    return ExecSQLStr(QStringLiteral("DECLARE @db sysname = ?; DECLARE @bak nvarchar(4000) = ?; "
                                     "RESTORE DATABASE @db FROM DISK = @bak"),
                      {databaseName, backupFile});
}

} // namespace DatabaseRestore
