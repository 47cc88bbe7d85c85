// operatoradder DATABASE COUNT NAME-PREFIX: adds COUNT operators to the embedded database the way user
// management's 添加 and 保存 do (a new number, the template's rights rows, each password hashed with a
// salt of its own), and reports every add that failed. Two of these run at once show whether two
// stations adding operators at the same moment both succeed.
#include "shell/usermanagementdata.h"

#include "tooldatabase.h"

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
        err << "usage: operatoradder DATABASE COUNT NAME-PREFIX\n";
        return 2;
    }
    const ToolDatabase database(args.at(1));
    if (!database.isOpen()) {
        err << "operatoradder: " << database.error() << "\n";
        return 1;
    }
    using namespace OperatorStore;
    const QList<RightRow> menu = readRights(Rights::Menu, TemplateOperator, false);
    const QList<RightRow> functions = readRights(Rights::Function, TemplateOperator, false);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (addOperator(args.at(3) + QString::number(i), QStringLiteral("pw%1").arg(i), menu, functions,
                        QString())
                .isEmpty()) {
            ++failed;
            err << "add " << i << " failed\n";
        }
    }
    return failed == 0 ? 0 : 1;
}
