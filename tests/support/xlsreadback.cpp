/*
 * Reads workbooks back through an external python3 with xlrd: HasXlrd checks that the module
 * imports, and XlsSheets runs a short script on the path and parses the JSON array it prints.
 */
#include "xlsreadback.h"

#include <QDebug>
#include <QJsonDocument>
#include <QProcess>

bool HasXlrd()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import xlrd")}) == 0;
}

QJsonArray XlsSheets(const QString &path)
{
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, json, xlrd\n"
                        "b = xlrd.open_workbook(sys.argv[1], logfile=open('/dev/null', 'w'))\n"
                        "print(json.dumps([{'name': s.name, 'rows': [[[s.cell_type(r, c), s.cell_value(r, c)]"
                        " for c in range(s.ncols)] for r in range(s.nrows)]} for s in b.sheets()],"
                        " ensure_ascii=False))\n"),
         path});
    // Waits two minutes at most; a timeout or a failing script gives an empty array, with the
    // script's error output logged.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}
