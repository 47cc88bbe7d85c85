// superuser NAME PASSWORD: sets the super user's login name and password of the installation in the
// program folder's LocPara.ini (the password as a salted hash). An empty password switches the super
// user off.
// superuser --initial-password PASSWORD: sets the password that user management's "口令初始化" gives
// (enciphered with this installation's key, as user management reads it).
// PASSWORD "-" reads it from the first line of standard input. Passwords follow the login's rule.
#include "platform/passwordhash.h"
#include "shell/superuser.h"
#include "shell/usermanagementdata.h"

#include "passwordargument.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args.at(1).isEmpty()) {
        err << "usage: superuser NAME PASSWORD | superuser --initial-password PASSWORD\n"
               "       (PASSWORD \"-\" reads it from standard input; run with PONDERIX_HOME set to the "
               "program "
               "folder)\n";
        return 2;
    }
    const QString password = passwordArgument(args.at(2));
    const bool initial = args.at(1) == QLatin1String("--initial-password");
    if (initial || !password.isEmpty()) {
        if (const QString why = PasswordHash::problem(password); !why.isEmpty()) {
            err << "superuser: " << why << "\n";
            return 2;
        }
    }
    QString error;
    const bool ok = initial ? OperatorStore::writeInitialPassword(password, &error)
                            : WriteSuperUser(args.at(1), password, &error);
    if (!ok) {
        err << "superuser: " << error << "\n";
        return 1;
    }
    return 0;
}
