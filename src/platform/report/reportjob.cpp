/*
 * Holds a template with its data and variables, and lays it out by handing copies of them to a
 * ReportEngine.
 */
#include "platform/report/reportjob.h"

namespace Report {

bool ReportJob::load(const QString &filePath, QString *error)
{
    // The file is loaded into a local template first, so a failed load leaves the held template
    // and path untouched.
    ReportTemplate t;
    if (!t.load(filePath, error))
        return false;
    m_template = t;
    m_filePath = filePath;
    return true;
}

void ReportJob::startEmpty(const QString &filePath)
{
    m_template = ReportTemplate::emptyFor(filePath);
    m_filePath = filePath;
}

ReportDocument ReportJob::prepare() const
{
    return prepareWith({});
}

ReportDocument ReportJob::prepareWith(std::function<bool(int, int)> progress) const
{
    // The default column formats are applied to a copy, so the held template stays as designed.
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

} // namespace Report
