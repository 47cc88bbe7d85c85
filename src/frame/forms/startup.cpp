/*
 * Runs the program's start-up in order. It records the edition's version, reads the station's
 * LocPara settings into the shared state and warns about an unreadable settings file or error log.
 * It then loads the connection settings, opens the local database, connects to the central one and
 * settles the station settings. The hooks let a caller show a version, report progress and supply
 * the connection and station forms; any hook left empty is skipped. A thrown error or a refusal to
 * run offline yields EndProgram; otherwise Continue.
 */
#include "frame/forms/startup.h"

#include "frame/edition.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/forms/connectform.h"
#include "frame/forms/stationsettingsform.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/connectionstring.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/widgets/messagelayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

QString centralAccessFile(const QString &pathValue)
{
    // An empty [DB] path means the LocDB\LocDB.mdb file in the program folder.
    if (!pathValue.isEmpty())
        return pathValue;
    return ProgramFolder::filePath(QStringLiteral("LocDB\\LocDB.mdb"));
}

StartupHooks defaultStartupHooks()
{
    // Only the two forms are filled in, each shown without a parent; showVersion and setProgress
    // stay empty and are skipped.
    StartupHooks hooks;
    hooks.showConnectForm = [] { ShowConnectForm(nullptr); };
    hooks.showStationForm = [] { ShowStationSettingsForm(nullptr); };
    return hooks;
}

namespace {

void progress(const StartupHooks &hooks, int value)
{
    if (hooks.setProgress)
        hooks.setProgress(value);
    // Lets pending events, such as a repaint of the progress, run between the steps, which
    // otherwise hold the event loop.
    QCoreApplication::processEvents();
}

const QString Failure = QStringLiteral("启动失败");

void failure(const QString &text)
{
    MessageLayer::show(nullptr, Failure, text, MessageLayer::Icon::Critical, QMessageBox::Ok);
}

// Whether ErrorLog.txt can take entries: an existing file must be a writable file, a missing one must be
// creatable in the program folder.
bool errorLogWritable()
{
    const QFileInfo log(ErrorLog::filePath());
    if (log.exists())
        return log.isFile() && log.isWritable();
    // A missing log can still be written if its folder is writable.
    return QFileInfo(log.absolutePath()).isWritable();
}

QString errorLogAdvice()
{
    return QStringLiteral("错误日志文件“%1”无法写入，请检查程序文件夹的写权限（或删除同名的文件夹）。")
        .arg(QDir::toNativeSeparators(ErrorLog::filePath()));
}

} // namespace

StartupOutcome RunStartupSteps(const StartupHooks &hooks)
{
    SharedState &s = Shared();
    // Version text and tag are stored before anything can fail, so they are set even on
    // EndProgram.
    s.VersionText = editionTraits().versionText;
    s.VersionTag = editionTraits().versionTag;
    if (hooks.showVersion)
        hooks.showVersion(s.VersionText);

    const IniFile ini(LocPara::filePath());
    // A station file in no known encoding would silently read as all defaults (another station's role,
    // no connection values): it is named before anything runs on those defaults.
    if (ini.isUnreadable())
        MessageLayer::show(
            nullptr, QStringLiteral("警告"),
            ini.errorString() +
                QStringLiteral("\n本站按缺省参数启动；请用记事本以 UTF-8 或 ANSI 重新保存该文件。"),
            MessageLayer::Icon::Warning, QMessageBox::Ok);
    // The [DB] keys read with their defaults: type "1", 主控机 "2", dptb the LocDB file. An absent
    // path falls back through centralAccessFile.
    const QString db = QStringLiteral("DB");
    const QString accessFile = centralAccessFile(ini.readString(db, QStringLiteral("path")));
    s.Weighing.scaleCount =
        WeighingSettings::scaleCountOf(ini.readString(db, QStringLiteral("type"), QStringLiteral("1")));
    s.Role = LocPara::stationRoleOf(ini.readString(db, QStringLiteral("主控机"), QStringLiteral("2")));
    s.SyncDbPath = ini.readString(db, QStringLiteral("dptb"), QStringLiteral("LocDB\\LocDB.mdb"));

    // An unwritable error log is only a warning; start-up goes on.
    if (!errorLogWritable())
        MessageLayer::show(nullptr, QStringLiteral("警告"), errorLogAdvice(), MessageLayer::Icon::Warning,
                           QMessageBox::Ok);

    // Cleared before the try, so an exception leaves the station marked as not connected.
    s.IsCenterConnected = false;
    try {
        QString passwordError;
        ReadLocPara(&passwordError);
        if (!passwordError.isEmpty())
            MessageLayer::show(
                nullptr, QStringLiteral("警告"),
                QStringLiteral("LocPara.ini 中的数据库口令无法解密：%1。\n请在数据库连接配置中重新输入口令。")
                    .arg(passwordError),
                MessageLayer::Icon::Warning, QMessageBox::Ok);
        // Any one of server, database or user name left empty offers the connection form before a
        // connection string is built.
        if (s.DbServerName.isEmpty() || s.DbDatabaseName.isEmpty() || s.DbUserName.isEmpty()) {
            if (hooks.showConnectForm)
                hooks.showConnectForm();
        }
        const QString central = LocPara::centralConnectionString(accessFile);

        // A blank dptb skips the local database entirely. Otherwise any open local connection is
        // closed first, so that opening it again does not meet the old one. A failure to open
        // throws, and the catch below ends the program.
        if (!s.SyncDbPath.trimmed().isEmpty()) {
            const QString local =
                LocPara::accessConnectionString(s.SyncDbPath, LocPara::accessDatabasePassword());
            DM().closeLocal();
            QString error;
            if (!DM().openLocal(local, &error))
                throw AppError(
                    ConnectionString::isLockedFailure(error)
                        ? error
                        : error + QStringLiteral("\n请检查 LocPara.ini 的 [DB] dptb（本地数据库文件），"
                                                 "或用 ponderix-mkdb 建立该文件。"));
        }

        QString connectError;
        // With a SQL Server centre, a failed connect shows nothing here; the questions below are
        // the only notice.
        if (ConnectDB(central, &connectError)) {
            s.IsCenterConnected = true;
        } else if (!s.SqlServerCentral) {
            // The embedded file: the connection form cannot mend it, so the reason and the remedy are shown.
            // A file another station keeps locked is sound: its message says to wait, not to make another.
            if (connectError.isEmpty())
                connectError =
                    QStringLiteral("数据库文件“%1”无法打开").arg(QDir::toNativeSeparators(accessFile));
            failure(ConnectionString::isLockedFailure(connectError)
                        ? connectError
                        : connectError + QStringLiteral("\n请用 ponderix-mkdb 建立中心数据库文件，或在 "
                                                        "LocPara.ini 的 [DB] path 中指明它的位置。"));
        }
        // Asked only when not connected; Yes opens the connection form and No goes straight on.
        if (!s.IsCenterConnected &&
            MessageLayer::show(nullptr, QStringLiteral("询问"),
                               QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"),
                               MessageLayer::Icon::Question,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            if (hooks.showConnectForm)
                hooks.showConnectForm();
        }

        // Running offline needs an explicit Yes; any other answer ends the program.
        if (!s.IsCenterConnected) {
            if (MessageLayer::show(
                    nullptr, QStringLiteral("确认"), QStringLiteral("无法连接中心服务器，您确定脱机运行吗？"),
                    MessageLayer::Icon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return StartupOutcome::EndProgram;
        }
        progress(hooks, 20);

        // An empty station number offers the station form once. If it is still empty afterwards, a
        // notice is shown and start-up continues.
        if (s.CurSoftNo.isEmpty()) {
            if (hooks.showStationForm)
                hooks.showStationForm();
            if (s.CurSoftNo.isEmpty())
                MessageLayer::show(nullptr, QStringLiteral("提示"),
                                   QStringLiteral("本系统参数设置不正确，请稍后设置！"),
                                   MessageLayer::Icon::Information, QMessageBox::Yes);
        }
        progress(hooks, 40);
        progress(hooks, 80);
    } catch (const std::exception &e) {
        // An AppError carries its own message; for any other exception what() is decoded from the
        // local 8-bit encoding.
        const auto *app = dynamic_cast<const AppError *>(&e);
        const QString message = app ? app->message() : QString::fromLocal8Bit(e.what());
        const bool logged = WriteErrorLog(message, QStringLiteral("mdPublic->PubInit"),
                                          QStringLiteral("系统初始化数据库连接异常"));
        // When the log could not be written either, the advice on its file is appended to the
        // failure message.
        failure(QStringLiteral("系统初始化数据库连接异常：") + message +
                (logged ? QString() : QStringLiteral("\n") + errorLogAdvice()));
        return StartupOutcome::EndProgram;
    }
    return StartupOutcome::Continue;
}
