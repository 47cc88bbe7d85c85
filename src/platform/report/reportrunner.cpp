/*
 * Carries a held template, its data set and its variables from loading to output. load and
 * loadOrCreate set the template and file path; prepareWith copies the template, fills in missing
 * column formats and hands it with the data, variables and resolver to a ReportEngine. print,
 * preview and design all start from that held state. Preview and design open dialogs that delete
 * themselves when closed, and the last of each is kept in a guarded pointer that becomes null once
 * its dialog is gone.
 */
#include "platform/report/reportrunner.h"

#include "platform/messagelayer.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportpreview.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>

namespace Report {

bool ReportRunner::load(const QString &filePath, QString *error)
{
    // The file is read into a local template, so a failed load leaves m_template and m_filePath
    // exactly as they were.
    ReportTemplate t;
    if (!t.load(filePath, error))
        return false;
    m_template = t;
    m_filePath = filePath;
    return true;
}

ReportRunner::LoadResult ReportRunner::loadOrCreate(QWidget *parent, const QString &filePath,
                                                    const QString &question)
{
    QString why;
    if (load(filePath, &why))
        return LoadResult::Loaded;
    // A file that is there but refused says what is wrong in it and where, so that it can be mended
    // rather than replaced.
    const QString text =
        QFileInfo::exists(filePath) ? question + QStringLiteral("\n\n“%1”：%2").arg(filePath, why) : question;
    // OK is the default button; any other answer counts as Cancelled, including closing the box.
    const auto answer =
        MessageLayer::show(parent, QStringLiteral("信息提示"), text, MessageLayer::Icon::Question,
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return LoadResult::Cancelled;
    // emptyFor picks the template kind from the file's suffix. Nothing is written to disk here;
    // the file only appears once the template is saved.
    m_template = ReportTemplate::emptyFor(filePath);
    m_filePath = filePath;
    return LoadResult::Created;
}

ReportDocument ReportRunner::prepare() const
{
    return prepareWith({});
}

ReportDocument ReportRunner::prepareWith(std::function<bool(int, int)> progress) const
{
    // Formats are filled into a copy, so the held template keeps its empty formats and a later
    // save writes the template as it was designed.
    ReportTemplate laidOut = m_template;
    for (GridColumn &c : laidOut.grid.columns)
        if (c.format.isEmpty() && m_defaultFormat)
            c.format = m_defaultFormat(c.field);
    ReportEngine engine(laidOut, m_data);
    engine.setVariables(m_variables);
    engine.setResolver(m_resolver);
    engine.setProgress(std::move(progress));
    return engine.layout();
}

ReportDocument ReportRunner::prepareShowingProgress(QWidget *parent, bool *stopped) const
{
    // A long report is laid out under a progress window, so the screen keeps painting and can stop it.
    QProgressDialog progress(QStringLiteral("正在准备报表…"), QStringLiteral("取消"), 0,
                             qMax(1, m_data.rowCount()), parent);
    progress.setWindowTitle(QStringLiteral("报表"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The callback's return value tells the engine whether to go on; cancelling the dialog turns
    // it false.
    ReportDocument doc = prepareWith([&progress](int done, int total) {
        if (progress.maximum() != total)
            progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    if (stopped)
        *stopped = progress.wasCanceled();
    // reset hides the dialog before the document is returned to the caller.
    progress.reset();
    return doc;
}

bool ReportRunner::print(QPrinter *printer, QString *error) const
{
    // A high-resolution printer on the stack is used when none is given. It is constructed even
    // when a printer was passed.
    QPrinter own(QPrinter::HighResolution);
    return ReportPainter::print(prepare(), printer ? printer : &own, error);
}

void ReportRunner::preview(QWidget *parent)
{
    bool stopped = false;
    ReportDocument doc = prepareShowingProgress(parent, &stopped);
    if (stopped)
        return;
    // The preview is created on the heap with WA_DeleteOnClose, so closing it frees it and
    // m_lastPreview, a QPointer, turns null.
    auto *preview = new ReportPreview(doc, parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    m_lastPreview = preview;
    // In test mode show() returns at once, so a test can drive the dialog; otherwise exec() blocks
    // until the dialog closes.
    if (MessageLayer::testMode())
        preview->show();
    else
        preview->exec();
}

void ReportRunner::design(QWidget *parent)
{
    auto *designer = new ReportDesigner(m_template, m_filePath, m_data, parent);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setVariableSource(m_variables, m_resolver);
    m_lastDesigner = designer;
    // Each save copies the designer's template and path back into the runner, including saves made
    // before the designer closes. A designer closed without saving leaves the held template
    // unchanged. The connection ends when the designer is destroyed.
    QObject::connect(designer, &ReportDesigner::saved, designer, [this, designer] {
        m_template = designer->reportTemplate();
        m_filePath = designer->filePath();
    });
    if (MessageLayer::testMode())
        designer->show();
    else
        designer->exec();
}

} // namespace Report
