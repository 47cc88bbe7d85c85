// ponderix-mkdb FILE [PASSWORD]: creates a new embedded database from the project's schema and seed
// files. PASSWORD becomes the password of the administrators "0000" and "0001" (stored hashed); "-" reads
// it from the first line of standard input, so that it need not stand in the process list. Without it
// the administrators have no password and their first login makes them set one.
#include "platform/schemabuilder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 3) {
        err << "usage: ponderix-mkdb FILE [PASSWORD | -]\n";
        return 2;
    }
    QString password = args.value(2);
    if (password == QLatin1String("-"))
        password = QTextStream(stdin).readLine();
    if (args.size() == 3 && password.isEmpty()) {
        err << "ponderix-mkdb: the administrator's password is empty\n";
        return 2;
    }
    QString error;
    if (!SchemaBuilder::createSqliteFile(args.at(1), &error, password)) {
        err << "ponderix-mkdb: " << error << "\n";
        return 1;
    }
    return 0;
}
