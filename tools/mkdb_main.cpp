// ponderix-mkdb FILE PASSWORD: creates a new embedded database from the project's schema and seed files.
// PASSWORD becomes the password of the administrators "0000" and "0001" (each stored with a hash of its
// own salt); "-" reads it from the first line of standard input, so that it need not stand in the process
// list. A database is never made without it: an administrator without a password could be claimed by
// anyone at the first login. The password follows the login's rule (platform/passwordhash.h).
#include "platform/passwordhash.h"
#include "platform/schemabuilder.h"

#include "passwordargument.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: ponderix-mkdb FILE PASSWORD   (PASSWORD \"-\" reads it from standard input)\n";
        return 2;
    }
    const QString password = passwordArgument(args.value(2));
    if (const QString why = PasswordHash::problem(password); !why.isEmpty()) {
        err << "ponderix-mkdb: " << why << "\n";
        return 2;
    }
    QString error;
    if (!SchemaBuilder::createSqliteFile(args.at(1), &error, password)) {
        err << "ponderix-mkdb: " << error << "\n";
        return 1;
    }
    return 0;
}
