// weighingsaver DATABASE COUNT PLATE-PREFIX [PAUSE-MS [STOP-FILE]]: saves COUNT first-pass weighings into
// the embedded database, the way a station's 保存 does, and reports every save that failed. Two of these
// run at once show whether two stations can draw the same ticket number. With PAUSE-MS it waits that long
// after each save; with STOP-FILE it stops early once that file exists. At the end it prints
// "saved N" with the number of saves that succeeded.
#include "weighing/records/weighingsave.h"

#include "tooldatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    bool countOk = false;
    const int count = args.size() >= 4 && args.size() <= 6 ? args.at(2).toInt(&countOk) : 0;
    bool pauseOk = true;
    const int pauseMs = args.size() >= 5 ? args.at(4).toInt(&pauseOk) : 0;
    const QString stopFile = args.size() == 6 ? args.at(5) : QString();
    if (!countOk || count < 0 || !pauseOk || pauseMs < 0) {
        err << "usage: weighingsaver DATABASE COUNT PLATE-PREFIX [PAUSE-MS [STOP-FILE]]\n";
        return 2;
    }
    const ToolDatabase database(args.at(1));
    if (!database.isOpen()) {
        err << "weighingsaver: " << database.error() << "\n";
        return 1;
    }
    int failed = 0;
    int saved = 0;
    for (int i = 0; i < count; ++i) {
        if (!stopFile.isEmpty() && QFile::exists(stopFile))
            break;
        WeighingEntry entry;
        entry.fields[QStringLiteral("车号")] = args.at(3) + QString::number(i);
        entry.values.gross = FixedPoint::fromUnits(20000 + i, 0);
        entry.operatorName = QStringLiteral("saver");
        const SaveOutcome r = SaveWeighing(entry, SaveContext());
        if (!r.ok()) {
            ++failed;
            err << "save " << i << " failed: " << r.message << "\n";
        } else {
            ++saved;
        }
        if (pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
    QTextStream(stdout) << "saved " << saved << "\n";
    return failed == 0 ? 0 : 1;
}
