#pragma once

#include <functional>

class QObject;

// 取消 clicked in the reports' progress window while the run that `start` begins goes on, as an operator
// clicks it: at once, or, with `anotherStationHolds`, while another station holds the database
// exclusively (so that the run is surely waiting then), the hold let go right after the click.
struct CancelledRun
{
    bool progressShown = false; // the progress window "报表" was up when the click came
    bool clicked = false;
};
CancelledRun cancelReportRun(QObject *context, bool anotherStationHolds, const std::function<void()> &start);
