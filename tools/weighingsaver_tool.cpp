// weighingsaver DATABASE COUNT PLATE-PREFIX: saves COUNT first-pass weighings into the embedded
// database, the way a station's 保存 does, and reports every save that failed. Two of these run at
// once show whether two stations can draw the same ticket number.
#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "weighing/weighingsave.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    bool countOk = false;
    const int count = args.size() == 4 ? args.at(2).toInt(&countOk) : 0;
    if (!countOk || count < 0) {
        err << "usage: weighingsaver DATABASE COUNT PLATE-PREFIX\n";
        return 2;
    }
    // The data module goes before the application on every way out: its connections need the driver
    // that the application's plugins provide.
    createDataModule();
    struct DataModuleScope {
        ~DataModuleScope() { destroyDataModule(); }
    } dataModule;
    QString error;
    if (!DM().openMain(LocPara::accessConnectionString(args.at(1), QString()), &error)) {
        err << "weighingsaver: " << error << "\n";
        return 1;
    }
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        WeighingEntry entry;
        entry.fields[QStringLiteral("车号")] = args.at(3) + QString::number(i);
        entry.fields[QStringLiteral("毛重")] = QString::number(20000 + i);
        entry.operatorName = QStringLiteral("saver");
        const SaveOutcome r = SaveWeighing(entry, SaveContext());
        if (!r.ok()) {
            ++failed;
            err << "save " << i << " failed: " << r.message << "\n";
        }
    }
    return failed == 0 ? 0 : 1;
}
