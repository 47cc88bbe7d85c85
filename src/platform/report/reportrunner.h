#pragma once

#include "platform/report/reportdesigner.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"

#include <QPointer>

class QPrinter;
class QWidget;

namespace Report {

// What a form holds to print through a template: the template, its one data set and the variables,
// with the commands load, prepare, print, preview and design.
class ReportRunner
{
public:
    enum class LoadResult { Loaded, Created, Cancelled };

    // Loads the file; false (with a reason) when it is missing or not a template of ours, and then the
    // template held before stays as it was.
    bool load(const QString &filePath, QString *error = nullptr);
    // As load; when missing or unreadable asks `question` (caption "信息提示", OK and Cancel): OK starts
    // an empty template that will be saved under that name, Cancel leaves everything as it was.
    LoadResult loadOrCreate(QWidget *parent, const QString &filePath, const QString &question);

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &filePath) { m_filePath = filePath; }

    void setData(const ReportData &data) { m_data = data; }
    const ReportData &data() const { return m_data; }
    void setVariable(const QString &name, const QVariant &value) { m_variables.insert(name, value); }
    void setResolver(VariableResolver resolver) { m_resolver = std::move(resolver); }
    // The format of a grid column whose template gives none, by its field (a station's weight decimals),
    // used when the report is laid out; the template itself is left as designed.
    using DefaultFormat = std::function<QString(const QString &field)>;
    void setDefaultFormat(DefaultFormat format) { m_defaultFormat = std::move(format); }

    ReportDocument prepare() const;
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
    ReportDocument prepareWith(std::function<bool(int, int)> progress) const;

    ReportTemplate m_template;
    QString m_filePath;
    ReportData m_data;
    QHash<QString, QVariant> m_variables;
    VariableResolver m_resolver;
    DefaultFormat m_defaultFormat;
    QPointer<ReportPreview> m_lastPreview;
    QPointer<ReportDesigner> m_lastDesigner;
};

} // namespace Report
