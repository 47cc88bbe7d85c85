/*
 * Lets the user enter the central SQL Server connection values, test and store them and connect,
 * and restore a database from a backup file. connectDatabase checks the typed values against the
 * ini file's encoding and proves them on a throwaway connection or an injected tester. Only after
 * that does it save them, connect the central connection and set the shared connected flag from
 * its real state. restoreDatabase picks SQL Server or the embedded database by the open
 * connection's kind, or by the shared setting when none is open. It asks for confirmation, then
 * runs the matching restore, which reconnects and rereads the local parameters.
 */
#include "frame/forms/connectform.h"

#include "ui_connectform.h"

#include "frame/databaserestore.h"
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/forms/enternavigation.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/forms/startup.h"
#include "frame/locpara.h"
#include "frame/locparasave.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/connectionstring.h"
#include "platform/inifile.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSqlDatabase>

namespace {

// A function-local static, one tester for the whole process; empty until setConnectionTester sets
// one, and an empty tester means a real test connection.
ConnectForm::Tester &testerOverride()
{
    static ConnectForm::Tester tester;
    return tester;
}

bool openOwnConnection(const QString &connectionString, QString *error)
{
    // A fixed name, so each test replaces and then removes the same connection; tests must
    // therefore not overlap.
    const QString name = QStringLiteral("connectTest");
    const bool ok = ConnectionString::open(name, connectionString, error);
    // The handle is taken without opening, closed, and dropped as a temporary before
    // removeDatabase, so no copy of the connection is left in use when it is removed.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void hint(QWidget *parent, const QString &text)
{
    MessageLayer::show(parent, QStringLiteral("提示"), text, MessageLayer::Icon::Information,
                       QMessageBox::Ok);
}

void failure(QWidget *parent, const QString &text)
{
    // No title and a critical icon, unlike hint's information box titled 提示.
    MessageLayer::show(parent, QString(), text, MessageLayer::Icon::Critical, QMessageBox::Ok);
}

} // namespace

ConnectForm::ConnectForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::ConnectForm>())
{
    ui->setupUi(this);
    // The size laid out in the form file becomes fixed.
    setFixedSize(size());
    const SharedState &s = Shared();
    ui->edtServerName->setText(s.DbServerName);
    ui->edtDatabaseName->setText(s.DbDatabaseName);
    ui->edtUserName->setText(s.DbUserName);
    ui->edtPassword->setText(s.DbPassword);

    bindHandlers(this, {{"Button1", &ConnectForm::connectDatabase},
                        {"Button5", &ConnectForm::chooseBackupFile},
                        {"Button3", &ConnectForm::restoreDatabase},
                        {"Button2", &ConnectForm::exitForm}});
    installEnterNavigation(this);

    // Centred once on the primary screen, at construction.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

ConnectForm::~ConnectForm() = default;

void ConnectForm::setConnectionTester(Tester tester)
{
    // Stored in the shared static, so it applies to every ConnectForm created afterwards.
    testerOverride() = std::move(tester);
}

void ConnectForm::connectDatabase()
{
    const QString server = ui->edtServerName->text();
    const QString database = ui->edtDatabaseName->text();
    const QString user = ui->edtUserName->text();
    const QString password = ui->edtPassword->text();
    const QString cs = LocPara::sqlServerConnectionString(user, password, database, server);
    // The password is stored enciphered; the other values go into LocPara.ini as typed.
    const std::pair<QLineEdit *, QString> saved[] = {{ui->edtServerName, QStringLiteral("服务器名")},
                                                     {ui->edtDatabaseName, QStringLiteral("数据库名")},
                                                     {ui->edtUserName, QStringLiteral("用户名")}};
    // The ini file's encoding is passed to each check, so a value is judged by how LocPara.ini is
    // written.
    const bool gbk = IniFile(LocPara::filePath()).isGbk();
    for (const auto &[edit, caption] : saved) {
        // The first field with a problem is named, gets the focus, and nothing is tested, saved or
        // connected.
        if (const QString why = IniFile::valueProblem(edit->text(), gbk); !why.isEmpty()) {
            hint(this, QStringLiteral("“%1”%2，请修改！").arg(caption, why));
            edit->setFocus();
            return;
        }
    }

    // The values are proved on a connection of their own: the central connection may be open already
    // (on other values) and would report success for anything.
    QString error;
    const bool opened = testerOverride() ? testerOverride()(cs, &error) : openOwnConnection(cs, &error);
    if (!opened) {
        // The full error goes only to the error log; the user sees a short notice.
        WriteErrorLog(error, QStringLiteral("mdPublic=>ConnectDB"), QStringLiteral("无法连接服务器"));
        hint(this, QStringLiteral("连接失败!"));
        return;
    }
    QString saveError;
    // Saving comes before ConnectDB, so when it fails the central connection is left as it was.
    if (!SaveConnection(server, database, user, password, &saveError)) {
        hint(this, QStringLiteral("连接成功，但连接参数无法写入LocPara.ini！") + saveError);
        return;
    }
    ConnectDB(cs);
    // ConnectDB's result is not read here; the flag takes the state of the main connection
    // afterwards instead.
    Shared().IsCenterConnected = DM().isMainConnected();
    hint(this, QStringLiteral("连接成功!"));
}

void ConnectForm::chooseBackupFile()
{
    ui->Edit3->setText(MessageLayer::getOpenFileName(this, QStringLiteral("请选择备份文件"), QString(),
                                                     QStringLiteral("备份文件(*.bak);;全部文件(*.*)")));
}

void ConnectForm::exitForm()
{
    reject();
}

void ConnectForm::setStatus(const QString &text)
{
    ui->Label7->setText(text);
    // Painted at once, because the restore runs on this thread before control goes back to the
    // event loop.
    ui->Label7->repaint();
}

void ConnectForm::restoreDatabase()
{
    if (ui->Edit3->text().isEmpty()) {
        failure(this, QStringLiteral("请输入已经备份的文件名！"));
        return;
    }
    // Edit4 is required even for the embedded database, whose target is its file rather than this
    // name.
    if (ui->Edit4->text().isEmpty()) {
        failure(this, QStringLiteral("请输入将要恢复的数据库名！"));
        return;
    }
    // With a connection open its kind decides; otherwise the shared setting does.
    const bool sqlServer = DM().isMainConnected()
                               ? SqlDialect::kindOf(DM().mainConnect()) == SqlDialect::Kind::SqlServer
                               : Shared().SqlServerCentral;
    const QString target = sqlServer ? ui->Edit4->text() : embeddedFile();
    // The user can decline here, before any status or change.
    if (!DatabaseRestore::confirmReplacing(this, ui->Edit3->text(), target))
        return;
    setStatus(QStringLiteral("正在恢复数据库，请稍候..."));
    QString why;
    bool ok = false;
    try {
        ok = sqlServer ? restoreSqlServer(&why) : restoreEmbedded(target, &why);
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
        ok = false;
    }
    if (ok)
        MessageLayer::show(this, QString(), QStringLiteral("数据库恢复成功！"),
                           MessageLayer::Icon::Information, QMessageBox::Ok);
    else
        failure(this,
                QStringLiteral("数据库恢复失败！") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    // The status is cleared after either outcome.
    setStatus(QString());
}

QString ConnectForm::embeddedFile() const
{
    // The open connection's file is used first; otherwise the path comes from the DB section of
    // LocPara.ini.
    if (DM().isMainConnected())
        return DM().mainConnect().databaseName();
    return centralAccessFile(
        IniFile(LocPara::filePath()).readString(QStringLiteral("DB"), QStringLiteral("path")));
}

bool ConnectForm::restoreEmbedded(const QString &file, QString *why)
{
    SharedState &s = Shared();
    // The embedded database: the backup's content goes into its file, and the station connects to it,
    // also when it could not connect before (a missing, empty or damaged file).
    s.IsCenterConnected = false;
    const bool restored = DatabaseRestore::restoreEmbedded(ui->Edit3->text(), file, why);
    if (!restored)
        WriteErrorLog(*why, QStringLiteral("TFrmConnect.Button3Click"), QStringLiteral("数据库恢复失败"));
    // Connects only when not connected, so an open connection to the file is kept.
    if (!DM().isMainConnected())
        ConnectDB(LocPara::accessConnectionString(file, LocPara::accessDatabasePassword()));
    s.IsCenterConnected = DM().isMainConnected();
    ReadLocPara();
    // A restore that succeeded but left no connection is reported with its own message, and the
    // result is false.
    if (restored && !s.IsCenterConnected)
        *why = QStringLiteral("数据库已恢复，但无法连接“%1”（详见错误日志）").arg(file);
    return restored && s.IsCenterConnected;
}

bool ConnectForm::restoreSqlServer(QString *why)
{
    SharedState &s = Shared();
    const QString backup = ui->Edit3->text();
    const QString database = ui->Edit4->text();
    if (!DatabaseRestore::restoreSqlServer(backup, database)) {
        *why = QStringLiteral("数据库服务器拒绝了恢复（详见错误日志）");
        return false;
    }
    const QString cs = LocPara::sqlServerConnectionString(ui->edtUserName->text(), ui->edtPassword->text(),
                                                          database.trimmed(), ui->edtServerName->text());
    // The main connection is closed first so that ConnectDB opens on the restored database.
    s.IsCenterConnected = false;
    DM().closeMain();
    if (!ConnectDB(cs)) {
        *why = QStringLiteral("数据库已恢复，但无法连接（详见错误日志）");
        return false;
    }
    // Saved only once the connection works; a save failure leaves its message in why and the flag
    // false.
    if (!SaveConnection(ui->edtServerName->text(), database, ui->edtUserName->text(), ui->edtPassword->text(),
                        why))
        return false;
    s.IsCenterConnected = true;
    ReadLocPara();
    return true;
}

void ShowConnectForm(QWidget *parent)
{
    // The form lives on the stack for the modal run; its result is not used.
    ConnectForm form(parent);
    ModalRunner::run(form);
}
