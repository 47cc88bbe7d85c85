/*
 * Loads a built-in layout resource; a failed load is only logged, and the template is returned
 * anyway.
 */
#include "platform/report/reportlayouts.h"

namespace Report::FixedLayout {

ReportTemplate load(const QString &resource)
{
    ReportTemplate t;
    QString error;
    if (!t.load(resource, &error))
        qWarning("built-in report layout %s: %s", qPrintable(resource), qPrintable(error));
    return t;
}

} // namespace Report::FixedLayout
