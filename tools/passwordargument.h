#pragma once

#include <QString>
#include <QTextStream>

// A password given to a command-line tool: "-" reads it from the first line of standard input, so that
// it need not stand in the process list. The caller checks it against the login's rule.
inline QString passwordArgument(const QString &argument)
{
    if (argument == QLatin1String("-"))
        return QTextStream(stdin).readLine();
    return argument;
}
