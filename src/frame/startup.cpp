/*
 * Runs the start-up sequence: sets the version text, reads the [DB] section of LocPara.ini, opens
 * the local sync database, connects the central database and makes sure a station number is set,
 * asking the user wherever something is missing. Hooks let the caller show the connect and station
 * forms and the progress, and let tests replace them. Any exception thrown during the sequence is
 * written to the error log and ends the program.
 */
#include "frame/startup.h"

#include "frame/edition.h"

#include "frame/connectform.h"
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "frame/thisparaform.h"
#include "platform/apperror.h"
#include "platform/inifile.h"
#include "platform/messagelayer.h"
#include "platform/programfolder.h"

#include <QCoreApplication>

// An empty [DB] path falls back to LocDB\LocDB.mdb in the program folder.
QString centralAccessFile(const QString &pathValue)
{
    if (!pathValue.isEmpty())
        return pathValue;
    return ProgramFolder::filePath(QStringLiteral("LocDB\\LocDB.mdb"));
}

StartupHooks defaultStartupHooks()
{
    StartupHooks hooks;
    hooks.showConnectForm = [] { ShowConnectForm(nullptr); };
    hooks.showStationForm = [] { ShowThisParaForm(nullptr); };
    return hooks;
}

namespace {

void progress(const StartupHooks &hooks, int value)
{
    if (hooks.setProgress)
        hooks.setProgress(value);
    // Lets pending events run between the blocking steps.
    QCoreApplication::processEvents();
}

} // namespace

StartupOutcome RunStartupSteps(const StartupHooks &hooks)
{
    SharedState &s = Shared();
    s.VersionText = isPlainEdition() ? QStringLiteral("版本号：V6.30 ") : QStringLiteral("版本号：V6.02 ");
    s.VersionTag = isPlainEdition() ? QStringLiteral("v6.30") : QStringLiteral("v6.02");
    if (hooks.showVersion)
        hooks.showVersion(s.VersionText);

    const IniFile ini(LocPara::filePath());
    const QString db = QStringLiteral("DB");
    const QString accessFile = centralAccessFile(ini.readString(db, QStringLiteral("path")));
    s.ScaleCount = ini.readString(db, QStringLiteral("type"), QStringLiteral("1"));
    s.IsMasterPc = ini.readString(db, QStringLiteral("主控机"), QStringLiteral("2"));
    s.SyncDbPath = ini.readString(db, QStringLiteral("dptb"), QStringLiteral("LocDB\\LocDB.mdb"));

    s.IsCenterConnected = false;
    try {
        ReadLocPara();
        // When the server, database or user name is still missing after reading LocPara, the
        // connect form is offered before any connection is tried.
        if (s.DbServerName.isEmpty() || s.DbDatabaseName.isEmpty() || s.DbUserName.isEmpty()) {
            if (hooks.showConnectForm)
                hooks.showConnectForm();
        }
        const QString central = LocPara::centralConnectionString(accessFile);

        // A blank dptb value skips the local database. Otherwise, failing to open it throws and
        // ends start-up through the catch below.
        if (!s.SyncDbPath.trimmed().isEmpty()) {
            const QString local = LocPara::accessConnectionString(s.SyncDbPath, LocPara::accessDatabasePassword());
            DM().closeLocal();
            QString error;
            if (!DM().openLocal(local, &error))
                throw AppError(error);
        }

        // If the connection fails and the user agrees to check it, the connect form is shown but
        // the connection is not retried here. IsCenterConnected therefore stays false and the
        // offline question follows.
        if (ConnectDB(central)) {
            s.IsCenterConnected = true;
        } else if (MessageLayer::show(nullptr, QStringLiteral("询问"),
                                      QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"),
                                      MessageLayer::Icon::Question, QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes) {
            if (hooks.showConnectForm)
                hooks.showConnectForm();
        }

        if (!s.IsCenterConnected) {
            if (MessageLayer::show(nullptr, QStringLiteral("确认"), QStringLiteral("无法连接中心服务器，您确定脱机运行吗？"),
                                    MessageLayer::Icon::Question, QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes)
                return StartupOutcome::EndProgram;
        }
        progress(hooks, 20);

        if (s.CurSoftNo.isEmpty()) {
            if (hooks.showStationForm)
                hooks.showStationForm();
            // Checked again because the station form may have set CurSoftNo. If it is still empty,
            // the user is only warned and start-up continues.
            if (s.CurSoftNo.isEmpty())
                MessageLayer::show(nullptr, QStringLiteral("提示"), QStringLiteral("本系统参数设置不正确，请稍后设置！"),
                                   MessageLayer::Icon::Information, QMessageBox::Yes);
        }
        progress(hooks, 40);
        progress(hooks, 80);
    } catch (const std::exception &e) {
        // An AppError supplies its own message; any other exception falls back to what().
        const auto *app = dynamic_cast<const AppError *>(&e);
        WriteErrorLog(app ? app->message() : QString::fromLocal8Bit(e.what()), QStringLiteral("mdPublic->PubInit"),
                      QStringLiteral("系统初始化数据库连接异常"));
        return StartupOutcome::EndProgram;
    }
    return StartupOutcome::Continue;
}
