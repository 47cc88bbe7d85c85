#pragma once

#include "platform/report/reportdata.h"
#include "reports/periodselector.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>

class QWidget;
struct ReportRunState;

namespace Report {
class ReportRunner;
}

namespace ReportRuns {

// The run's rows go through the shared scratch table dict_czjl_cx: in one transaction this station's
// earlier rows are removed and the run's rows stored under a key of their own; then exactly those rows
// are read back. `columnList` is the definition's jdm; each name must be a column of the scratch table.
// False with the reason (the database's message, or the unknown column) in `error`.
bool FillScratchTable(const QSqlDatabase &db, const PeriodStatement &statement, const QString &columnList,
                      const QString &station, Report::ReportData *rows, QString *error);

enum class FillResult { Filled, Stopped, Failed };

// As FillScratchTable, on a connection of its own apart from the calling thread, whose event loop goes on
// (user input too: the caller shows a modal progress window). `progress` is called there now and then
// with the rows read back so far (0 while the table is filled). Once `stop` is set the run ends at its
// next step and is rolled back whole: Stopped, and the scratch table is as it was.
FillResult FillScratchTableApart(const QSqlDatabase &db, const PeriodStatement &statement,
                                 const QString &columnList, const QString &station, Report::ReportData *rows,
                                 QString *error, const std::function<void(int rowsRead)> &progress,
                                 const std::atomic<bool> *stop);

// A report read straight from its statement (a report by query conditions): the rows of `sql` read and
// spooled on a connection of its own apart from the calling thread, as FillScratchTableApart reads its
// rows back; a stop ends the read at its next row (or cuts the statement short) and leaves `*rows` as it
// was.
FillResult SpoolApart(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                      Report::ReportData *rows, QString *error,
                      const std::function<void(int rowsRead)> &progress, const std::atomic<bool> *stop);

// Runs `run` (one of the two above) under the reports' progress window, modal over `parent`: it tells the
// rows read so far, and its "取消" sets the stop. The window thread paints and takes that click meanwhile.
using ApartRun = std::function<FillResult(const std::function<void(int rowsRead)> &progress,
                                          const std::atomic<bool> *stop)>;
FillResult RunWithProgress(QWidget *parent, const ApartRun &run);

// The message shown when a report cannot run, and when its run was stopped.
QString RunFailedText(const QString &reason);
QString RunStoppedText();
// The progress window's text while the scratch table is filled and read back.
QString FillProgressText(int rowsRead);

enum class Outcome { Previewed, Cancelled, Failed };

// A period report of `run`: fill the scratch table, load the template (asking to create
// it when missing: Cancel gives Cancelled), bind its rows and preview. Failures are shown.
// Questions and messages go to `parent`, the preview to `previewParent`.
Outcome RunPeriodReport(QWidget *parent, QWidget *previewParent, const ReportRunState &run,
                        Report::ReportRunner &runner, const ReportPeriod &period);

} // namespace ReportRuns
