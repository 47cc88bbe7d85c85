// The weighing screen while 保存 waits for another station that holds the database for one second,
// against the same screen over the same second without a save (the baseline): the longest pause
// between two ticks of a 10 ms timer of the window's thread, what the operator would see as a freeze.
// Each run measures both; reported are the medians of both pauses in milliseconds and the min, median
// and max over the runs of their ratio (save / baseline).
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/screen/weighingscreen.h"

#include "programfolderfixture.h"
#include "weighingstation.h"

#include "benchrun.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kHoldMs = 1000;
constexpr int kTickMs = 10;

// The longest pause between two ticks of the window's timer while `during` runs.
template <typename During> double longestPauseMs(During during)
{
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    clock.start();
    tick.start(kTickMs);
    during();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_SaveWaitingForAnotherStationVsIdleScreen(benchmark::State &state)
{
    auto folder = prepareWeighingStation();
    auto form = openWeighingScreen();
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
    other.setDatabaseName(DM().mainConnect().databaseName());
    if (!other.open()) {
        state.SkipWithError("the other station does not open the database");
        return;
    }
    std::vector<double> saving, idle, ratios;
    int stored = 0;
    for (auto _ : state) {
        idle.push_back(longestPauseMs([] {
            QEventLoop loop;
            QTimer::singleShot(kHoldMs, &loop, &QEventLoop::quit);
            loop.exec();
        }));

        // A plate looked up with Enter, then the gross, as an operator enters a first pass.
        auto *plate = form->findChild<QComboBox *>(QStringLiteral("db_biahao"));
        plate->setEditText(QStringLiteral("京A4000%1").arg(stored));
        QTest::keyClick(plate, Qt::Key_Return);
        form->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->setText(QStringLiteral("40000"));
        QSqlQuery lock(other);
        if (!lock.exec(QStringLiteral("begin immediate"))) {
            state.SkipWithError("the other station cannot take the database's lock");
            break;
        }
        bool held = true;
        QTimer release;
        release.setSingleShot(true);
        QObject::connect(&release, &QTimer::timeout, [&] {
            lock.exec(QStringLiteral("rollback"));
            held = false;
        });
        release.start(kHoldMs);
        saving.push_back(longestPauseMs([&] {
            QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        }));
        if (held) {
            state.SkipWithError(qPrintable(QStringLiteral("the save did not wait for the other station: ") +
                                           MessageLayer::shownTexts().join(QLatin1Char(' '))));
            break;
        }
        lock.finish();
        ++stored;
        ratios.push_back(idle.back() > 0 ? saving.back() / idle.back() : 0);
    }
    if (GetFirstFieldText(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt() != stored)
        state.SkipWithError("a save did not store its record");
    state.counters["save_pause_ms"] = median(saving);
    state.counters["idle_pause_ms"] = median(idle);
    if (!ratios.empty()) {
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_median"] = median(ratios);
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
    form.reset();
    releaseWeighingStation(folder);
}
BENCHMARK(BM_SaveWaitingForAnotherStationVsIdleScreen)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.answeredMessages = true;
    return runBenchmarks(argc, argv, run);
}
