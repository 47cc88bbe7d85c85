/*
 * The commands of a ReportJob that need a window. Loading asks before starting an empty template,
 * preparing runs under a progress dialog, printing goes straight to a printer, and preview and
 * design open dialogs. Both dialogs are made on the heap, delete themselves on close and are held
 * through QPointer, so lastPreview and lastDesigner turn null once the window is gone. In the
 * message layer's test mode they are only shown, not run modally. When the designer emits saved,
 * its template and file path are copied back into the job.
 */
#include "platform/widgets/reportrunner.h"

#include "platform/report/reportpainter.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportdesigner.h"
#include "platform/widgets/reportpreview.h"
#include "platform/widgets/reportprinting.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>

namespace Report {

ReportRunner::LoadResult ReportRunner::loadOrCreate(QWidget *parent, const QString &filePath,
                                                    const QString &question)
{
    QString why;
    // A readable file loads without any question being asked.
    if (load(filePath, &why))
        return LoadResult::Loaded;
    // A file that is there but refused says what is wrong in it and where, so that it can be mended
    // rather than replaced.
    const QString text =
        QFileInfo::exists(filePath) ? question + QStringLiteral("\n\n“%1”：%2").arg(filePath, why) : question;
    const auto answer =
        MessageLayer::show(parent, QStringLiteral("信息提示"), text, MessageLayer::Icon::Question,
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Cancel or closing the box leaves the template and path as they were.
    if (answer != QMessageBox::Ok)
        return LoadResult::Cancelled;
    startEmpty(filePath);
    return LoadResult::Created;
}

ReportDocument ReportRunner::prepareShowingProgress(QWidget *parent, bool *stopped) const
{
    // A long report is laid out under a progress window, so the screen keeps painting and can stop it.
    QProgressDialog progress(QStringLiteral("正在准备报表…"), QStringLiteral("取消"), 0,
                             qMax(1, data().rowCount()), parent);
    progress.setWindowTitle(QStringLiteral("报表"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The total reported by prepareWith replaces the row count the dialog started with; returning
    // false stops preparing once Cancel has been pressed.
    ReportDocument doc = prepareWith([&progress](int done, int total) {
        if (progress.maximum() != total)
            progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    if (stopped)
        *stopped = progress.wasCanceled();
    // reset hides the dialog before the prepared document is handed back.
    progress.reset();
    return doc;
}

bool ReportRunner::print(QPrinter *printer, QString *error) const
{
    // A default-made QPrinter is set to the system's default printer; it is used only when no
    // printer was given.
    QPrinter own(QPrinter::HighResolution);
    return ReportPainter::print(prepare(), printer ? printer : &own, error);
}

void ReportRunner::preview(QWidget *parent)
{
    bool stopped = false;
    ReportDocument doc = prepareShowingProgress(parent, &stopped);
    // A preparation stopped by the user opens no preview.
    if (stopped)
        return;
    auto *preview = new ReportPreview(doc, parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    m_lastPreview = preview;
    // In test mode show() returns at once, so the preview stays open and can be reached through
    // lastPreview.
    if (MessageLayer::testMode())
        preview->show();
    else
        preview->exec();
}

void ReportRunner::design(QWidget *parent)
{
    auto *designer = new ReportDesigner(reportTemplate(), filePath(), data(), parent);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setVariableSource(variables(), resolver());
    m_lastDesigner = designer;
    // The designer is the context, so the connection ends when it is deleted; the runner must
    // outlive the designer, as the slot uses this.
    QObject::connect(designer, &ReportDesigner::saved, designer, [this, designer] {
        reportTemplate() = designer->reportTemplate();
        setFilePath(designer->filePath());
    });
    if (MessageLayer::testMode())
        designer->show();
    else
        designer->exec();
}

} // namespace Report
