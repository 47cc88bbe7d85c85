#pragma once

#include "reports/checkanalysis.h"

// The statement sets of the four box-check analyses. Each reads through `reader` and returns the rows of
// its result table in listing order; false when a read failed (the reason is the reader's error), and
// then nothing is to be stored.
namespace CheckAnalyses {

using CheckAnalysis::Range;
using CheckAnalysis::Reader;
using CheckAnalysis::ResultRows;

// Picking workload (t_lhrybb_t): per check date from the start date up to but excluding the end date,
// with a "小计" row per date and a "合计" row; or once for the whole range.
bool WorkloadDaily(Reader &reader, const Range &range, ResultRows *out);
bool WorkloadPeriod(Reader &reader, const Range &range, ResultRows *out);

// Picking error rates per picker and check date (t_lhccbb_t) and per import date (t_lhcc_zxd_t).
bool ErrorRatesByPicker(Reader &reader, const Range &range, ResultRows *out);
bool ErrorRatesByBox(Reader &reader, const Range &range, ResultRows *out);

// Product error rates (t_lhcpccl_t) over the check dates of the range.
bool ProductErrorRates(Reader &reader, const Range &range, ResultRows *out);

// The check-weighing list's passed and failed boxes within the dates of the range.
struct CheckCounts
{
    qint64 passed = 0;
    qint64 failed = 0;
};
bool CheckWeighingCounts(Reader &reader, const Range &range, CheckCounts *out);
// "合格数3 ,不合格数:1"
QString CheckCountsLabel(const CheckCounts &counts);

} // namespace CheckAnalyses
