#pragma once

#include "platform/report/reporttemplate.h"

// The fixed list print layouts built into the program (Qt resources). Their variables:
//   CheckWeighing:  ksrq, jsrq (the check-date range), czy (the operator), hgsl (the pass/fail counts text)
//   PickerErrorRate, BoxErrorRate:  ksrq, jsrq, ksgh, jsgh (the picker-number range), czy
// The row number, the print time, the page number and the row count come from the engine.
namespace Report::FixedLayout {

inline const QString CheckWeighing = QStringLiteral(":/resources/reports/lhccmxcx_print.rmf");
inline const QString PickerErrorRate = QStringLiteral(":/resources/reports/lhccl_print.rmf");
inline const QString BoxErrorRate = QStringLiteral(":/resources/reports/lhccl_axtj_print.rmf");

// A built-in layout; an empty ticket template should a resource be missing from the build.
ReportTemplate load(const QString &resource);

} // namespace Report::FixedLayout
