// ponderix-mkdb FILE: creates a new embedded database from the project's schema and seed files.
#include "platform/schemabuilder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: ponderix-mkdb FILE\n";
        return 2;
    }
    QString error;
    if (!SchemaBuilder::createSqliteFile(args.at(1), &error)) {
        err << "ponderix-mkdb: " << error << "\n";
        return 1;
    }
    return 0;
}
