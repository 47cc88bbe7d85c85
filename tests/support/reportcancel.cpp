/*
 * Opens a clone of the main connection under a name of its own as another station, may lock the
 * database exclusively through it, and schedules a timer that finds the modal progress window,
 * clicks its button and lets the lock go; then it calls `start`. The timer only fires once an
 * event loop runs, such as the modal run that `start` begins.
 */
#include "reportcancel.h"

#include "frame/datamodule.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

CancelledRun cancelReportRun(QObject *context, bool anotherStationHolds, const std::function<void()> &start)
{
    CancelledRun run;
    const QString name = QStringLiteral("another-station");
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(DM().mainConnect(), name);
        if (!other.open())
            qFatal("another station cannot open the database");
        // BEGIN EXCLUSIVE makes the report's reads wait on the busy lock until the COMMIT in the
        // timer.
        if (anotherStationHolds && !QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")))
            qFatal("another station cannot hold the database");
        // The 300 ms delay gives the run time to reach its wait on the lock before the click;
        // without a hold the click comes at the first turn of the event loop. The lambda uses
        // `run` and `other` by reference, so it has to fire before this scope ends.
        QTimer::singleShot(anotherStationHolds ? 300 : 0, context, [&] {
            auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            run.progressShown =
                progress && progress->isVisible() && progress->windowTitle() == QStringLiteral("报表");
            // The first QPushButton under the window is taken as its cancel button; with no window
            // or no button, `clicked` stays false.
            if (QPushButton *cancel = progress ? progress->findChild<QPushButton *>() : nullptr) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                run.clicked = true;
            }
            if (anotherStationHolds)
                QSqlQuery(other).exec(QStringLiteral("COMMIT"));
        });
        start();
        // The handle is closed and goes out of scope before removeDatabase, which Qt needs to drop
        // the connection.
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    return run;
}
