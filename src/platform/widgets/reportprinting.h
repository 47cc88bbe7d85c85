#pragma once

#include "platform/report/reportpainter.h"

class QPrinter;

namespace Report {

namespace ReportPainter {

// Prints on the given printer (its page size and orientation are set from the report).
bool print(const ReportDocument &doc, QPrinter *printer, QString *error, const PageProgress &progress = {});

} // namespace ReportPainter

} // namespace Report
