// Opens one box-check analysis form on an embedded database and runs one of its statistics, for looking
// at the form without the main window (whose handlers are the program's own way in):
//   analysisform DATABASE workload|weighing|errors|products FROM TO [1|2] [PICKER-FROM PICKER-TO]
// FROM and TO are "yyyy-mm-dd"; 1 or 2 presses the form's first or second statistic button.
#include "frame/sharedstate.h"
#include "platform/qttranslations.h"
#include "reports/checkanalysisform.h"

#include "tooldatabase.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char **argv)
{
    // Chinese throughout, as the program itself shows its forms.
    SetProgramLocale();
    QApplication app(argc, argv);
    LoadQtTranslations(app);
    const QStringList args = app.arguments();
    const QStringList kinds{QStringLiteral("workload"), QStringLiteral("weighing"), QStringLiteral("errors"),
                            QStringLiteral("products")};
    if (args.size() < 5 || !kinds.contains(args.at(2))) {
        std::fprintf(stderr, "usage: analysisform DATABASE workload|weighing|errors|products FROM TO [1|2] "
                             "[PICKER-FROM PICKER-TO]\n");
        return 2;
    }
    const ToolDatabase database(args.at(1));
    if (!database.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(database.error()));
        return 1;
    }
    Shared().CurSoftNo = QStringLiteral("1");
    Shared().CurOpName = QStringLiteral("系统管理员");
    CheckAnalysisForm form(AnalysisKind(kinds.indexOf(args.at(2))));
    form.findChild<QDateEdit *>(QStringLiteral("dtpDateFr"))
        ->setDate(QDate::fromString(args.at(3), Qt::ISODate));
    form.findChild<QDateEdit *>(QStringLiteral("dtpDateTo"))
        ->setDate(QDate::fromString(args.at(4), Qt::ISODate));
    if (args.size() > 7) {
        form.findChild<QLineEdit *>(QStringLiteral("suiEdit1"))->setText(args.at(6));
        form.findChild<QLineEdit *>(QStringLiteral("suiEdit3"))->setText(args.at(7));
    }
    if (args.value(5) == QLatin1String("2"))
        form.runSecondStatistic();
    else if (args.size() > 5)
        form.runFirstStatistic();
    return form.exec();
}
