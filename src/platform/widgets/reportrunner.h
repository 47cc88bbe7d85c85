#pragma once

#include "platform/report/reportjob.h"
#include "platform/widgets/reportdesigner.h"
#include "platform/widgets/reportpreview.h"

#include <QPointer>

class QPrinter;
class QWidget;

namespace Report {

// What a form holds to print through a template: the template, its one data set and the variables
// (the ReportJob), with the commands that need a window: load asking first, print, preview and design.
class ReportRunner : public ReportJob
{
public:
    enum class LoadResult { Loaded, Created, Cancelled };

    // As load; when missing or unreadable asks `question` (caption "信息提示", OK and Cancel): OK starts
    // an empty template that will be saved under that name, Cancel leaves everything as it was.
    LoadResult loadOrCreate(QWidget *parent, const QString &filePath, const QString &question);

    // As prepare, under a progress window that can stop it (`*stopped` then true).
    ReportDocument prepareShowingProgress(QWidget *parent, bool *stopped = nullptr) const;

    // Prints without a preview: on the given printer, else on the system's default printer.
    bool print(QPrinter *printer = nullptr, QString *error = nullptr) const;
    // Modal preview; in the message layer's test mode it is only shown, and lastPreview() holds it.
    void preview(QWidget *parent);
    // Modal designer on the held template and file; afterwards the held template is what was saved.
    void design(QWidget *parent);

    ReportPreview *lastPreview() const { return m_lastPreview; }
    ReportDesigner *lastDesigner() const { return m_lastDesigner; }

private:
    QPointer<ReportPreview> m_lastPreview;
    QPointer<ReportDesigner> m_lastDesigner;
};

} // namespace Report
