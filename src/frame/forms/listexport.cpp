/*
 * Wraps GridExport::exportModel in a window-modal progress dialog; the cancel button stops the
 * export through the progress callback's return value.
 */
#include "frame/forms/listexport.h"

#include <QAbstractItemModel>
#include <QProgressDialog>

#include <limits>

bool ExportListWithProgress(QWidget *parent, const QAbstractItemModel &model, const QString &path,
                            GridExport::Format format, QString *error, bool *cancelled)
{
    QProgressDialog progress(QStringLiteral("正在导出…"), QStringLiteral("取消"), 0,
                             qMax(1, model.rowCount()), parent);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    // A short list is written before the window would show at all.
    progress.setMinimumDuration(500);
    const bool ok = GridExport::exportModel(
        model, path, format, error, {},
        [&progress](qint64 done, qint64 total) {
            // The export's total may exceed the int range the dialog uses, so it is clamped, and
            // done is kept at or below the maximum; returning false after a cancel asks the export
            // to stop.
            progress.setMaximum(int(qMin<qint64>(total, std::numeric_limits<int>::max())));
            progress.setValue(int(qMin<qint64>(done, progress.maximum())));
            return !progress.wasCanceled();
        },
        cancelled);
    progress.reset();
    return ok;
}
