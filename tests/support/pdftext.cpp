/*
 * Runs pdftotext with UTF-8 output to standard output and returns that text once it finishes
 * within 30 s.
 */
#include "pdftext.h"

#include <QProcess>

QString PdfFileText(const QString &path, bool withoutBlanks)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Only space characters go; line breaks stay.
    if (withoutBlanks)
        text.remove(QLatin1Char(' '));
    return text;
}
