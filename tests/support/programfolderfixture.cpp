/*
 * Builds a program folder for one test in a temporary directory and points the program's global
 * state at it: the program-folder override, the current directory, message boxes in test mode,
 * reset shared state and a new data module. The options decide whether LocPara.ini, the shipped
 * kjsz.ini and a new SQLite database are made. connect() opens the data module on that database
 * and must come before setSetting. The destructor undoes the global changes in reverse order and
 * returns to the saved current directory.
 */
#include "programfolderfixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/schemabuilder.h"
#include "platform/widgets/messagelayer.h"

#include <QDir>
#include <QFile>
#include <QTest>

ProgramFolderFixture::ProgramFolderFixture() : ProgramFolderFixture(Options()) {}

ProgramFolderFixture::ProgramFolderFixture(const Options &options)
{
    // In a constructor QVERIFY2 records the failure and returns, so nothing below runs when the
    // folder could not be made.
    QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
    // Saved before moving into the folder so the destructor can go back to it.
    m_oldCwd = QDir::currentPath();
    ProgramFolder::setOverride(m_dir.path());
    QDir::setCurrent(m_dir.path());
    MessageLayer::setTestMode(true);
    MessageLayer::clearShown();
    // Shared state is reset and the data module made anew, so no connection or flag of an earlier
    // test carries into this one.
    resetSharedState();
    destroyDataModule();
    createDataModule();
    if (options.writeLocPara) {
        IniFile ini(filePath(QStringLiteral("LocPara.ini")));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("ServerName"), QStringLiteral("local"));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("DatabaseName"), QStringLiteral("Ponderix"));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("UserName"), QStringLiteral("sa"));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("dbtype"), QStringLiteral("2"));
        // The station number comes from the options, "1" unless a test sets another.
        ini.writeString(QStringLiteral("ThisSoft"), QStringLiteral("SoftNo"), options.softNo);
        ini.writeString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), QStringLiteral("1号磅"));
        ini.writeString(QStringLiteral("ThisSoft"), QStringLiteral("SoftComm"), QStringLiteral("1"));
        ini.save();
    }
    // With shipLayout off, as bareFolder sets it, no kjsz.ini is placed; QFile::copy does not
    // overwrite, so a file already there also ends the run.
    if (options.shipLayout && !QFile::copy(QStringLiteral(PONDERIX_SOURCE_DIR "/data/kjsz.ini"),
                                           filePath(QStringLiteral("kjsz.ini"))))
        qFatal("cannot copy data/kjsz.ini into the test folder");
    if (options.createDatabase) {
        QString error;
        // The database is made at databasePath() with AdminPassword as the password of the seeded
        // administrators; any failure ends the run with the builder's error.
        const bool ok = SchemaBuilder::createSqliteFile(databasePath(), &error, AdminPassword);
        if (!ok)
            qFatal("cannot create the test database: %s", qPrintable(error));
    }
}

ProgramFolderFixture::~ProgramFolderFixture()
{
    // The data module goes first so no connection still uses the database while the folder's state
    // is undone.
    destroyDataModule();
    resetSharedState();
    MessageLayer::clearShown();
    ProgramFolder::setOverride(QString());
    QDir::setCurrent(m_oldCwd);
}

QString ProgramFolderFixture::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

void ProgramFolderFixture::writeFile(const QString &relative, const QByteArray &bytes) const
{
    // Missing parent folders are made first, so a path like "a/b/c.txt" can be written in a fresh
    // folder; an existing file is truncated.
    QDir().mkpath(QFileInfo(filePath(relative)).absolutePath());
    QFile f(filePath(relative));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(relative));
    f.write(bytes);
}

QByteArray ProgramFolderFixture::readFile(const QString &relative) const
{
    QFile f(filePath(relative));
    // A missing or unreadable file gives empty bytes, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void ProgramFolderFixture::setLocPara(const QString &section, const QString &key, const QString &value) const
{
    IniFile::writeValue(filePath(QStringLiteral("LocPara.ini")), section, key, value);
}

bool ProgramFolderFixture::connect()
{
    QString error;
    // One connection string on the fixture's database serves both the local and the central
    // connection.
    const QString cs = LocPara::accessConnectionString(databasePath(), QString());
    if (!DM().openLocal(cs, &error))
        return false;
    if (!ConnectDB(cs))
        return false;
    // The central connection is marked up only after both opens succeed; a failure leaves the flag
    // as it was.
    Shared().IsCenterConnected = true;
    return true;
}

void ProgramFolderFixture::setSetting(const QString &code, const QString &value) const
{
    // Deleting before inserting leaves exactly one row for the code, even if several were there;
    // each failure names the code.
    QVERIFY2(ExecSQLStr(QStringLiteral("delete from InforCode where Code=?"), {code}), qPrintable(code));
    QVERIFY2(ExecSQLStr(QStringLiteral("insert into InforCode (Code, Caption, Infor) values (?, '', ?)"),
                        {code, value}),
             qPrintable(code));
}

void ProgramFolderFixture::runsHere(QProcess &process) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PONDERIX_HOME points the child at this folder and the offscreen platform lets it run without
    // a display; the rest of the environment is inherited.
    env.insert(QStringLiteral("PONDERIX_HOME"), path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
}
