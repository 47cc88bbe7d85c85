// superuser NAME PASSWORD: sets the super user's login name and password of the installation in the
// program folder's LocPara.ini (the password as a salted hash). An empty
// password switches the super user off.
#include "frame/superuser.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args.at(1).isEmpty()) {
        err << "usage: superuser NAME PASSWORD   (run with PONDERIX_HOME set to the program folder)\n";
        return 2;
    }
    QString error;
    if (!WriteSuperUser(args.at(1), args.at(2), &error)) {
        err << "superuser: " << error << "\n";
        return 1;
    }
    return 0;
}
