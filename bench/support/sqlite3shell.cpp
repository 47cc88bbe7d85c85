/*
 * Runs the sqlite3 command-line shell as a separate process. One function times a statement end to
 * end, and the other feeds a script on standard input and returns the shell's standard error when
 * it fails.
 */
#include "sqlite3shell.h"

#include <QElapsedTimer>
#include <QProcess>

double sqlite3Milliseconds(const QString &path, const QString &sql, bool readRows)
{
    QElapsedTimer t;
    // The timer starts before the process is made, so process start-up and exit count in the
    // measured milliseconds.
    t.start();
    QProcess shell;
    if (!readRows)
        shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), {path, sql});
    // The wait has no time limit, and no error is reported here; elapsed time is returned whatever
    // the shell's outcome.
    shell.waitForFinished(-1);
    if (readRows)
        shell.readAllStandardOutput();
    return double(t.nsecsElapsed()) / 1e6;
}

bool runSqlite3(const QStringList &arguments, const QByteArray &script, QString *error)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), arguments);
    if (!shell.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("sqlite3 did not start");
        return false;
    }
    if (!script.isEmpty())
        shell.write(script);
    shell.closeWriteChannel();
    // A failed wait, a crash or a non-zero exit code all report the shell's standard error as the
    // message.
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(shell.readAllStandardError());
        return false;
    }
    return true;
}
