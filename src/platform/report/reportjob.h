#pragma once

#include "platform/report/reportengine.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

namespace Report {

// A template with its one data set and its variables, as a form or a rule holds what it prints: loaded
// from its file and laid out into pages. The commands that need a window (asking, preview, designer,
// printer) are the ReportRunner's.
class ReportJob
{
public:
    // Loads the file; false (with a reason) when it is missing or not a template of ours, and then the
    // template held before stays as it was.
    bool load(const QString &filePath, QString *error = nullptr);
    // An empty template in place of the held one, to be saved under `filePath`.
    void startEmpty(const QString &filePath);

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &filePath) { m_filePath = filePath; }

    void setData(const ReportData &data) { m_data = data; }
    const ReportData &data() const { return m_data; }
    void setVariable(const QString &name, const QVariant &value) { m_variables.insert(name, value); }
    const QHash<QString, QVariant> &variables() const { return m_variables; }
    void setResolver(VariableResolver resolver) { m_resolver = std::move(resolver); }
    const VariableResolver &resolver() const { return m_resolver; }
    // The format of a grid column whose template gives none, by its field (a station's weight decimals),
    // used when the report is laid out; the template itself is left as designed.
    using DefaultFormat = std::function<QString(const QString &field)>;
    void setDefaultFormat(DefaultFormat format) { m_defaultFormat = std::move(format); }

    ReportDocument prepare() const;
    // As prepare, told the rows done and the rows in all as it goes; false from `progress` stops it.
    ReportDocument prepareWith(std::function<bool(int, int)> progress) const;

private:
    ReportTemplate m_template;
    QString m_filePath;
    ReportData m_data;
    QHash<QString, QVariant> m_variables;
    VariableResolver m_resolver;
    DefaultFormat m_defaultFormat;
};

} // namespace Report
