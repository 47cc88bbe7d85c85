/*
 * Appends error entries to the log file in the program folder, one labelled line at a time.
 */
#include "frame/errorlog.h"

#include "platform/programfolder.h"
#include "platform/textcodec.h"

#include <QDateTime>
#include <QFile>

namespace ErrorLog {
QString filePath()
{
    return ProgramFolder::filePath(QStringLiteral("ErrorLog.txt"));
}
} // namespace ErrorLog

bool WriteErrorLog(const std::optional<QString> &exceptionMessage, const QString &label,
                   const QString &analysis)
{
    QFile file(ErrorLog::filePath());
    // Append mode keeps earlier entries. Unbuffered writes with a flush after each line leave
    // every finished line on disk if the process stops mid-entry.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    QStringList lines{QString(),
                      QStringLiteral("[出错时间]"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      QStringLiteral("[出错函数]"),
                      label,
                      QStringLiteral("[错误分析]"),
                      analysis};
    if (exceptionMessage) {
        lines << QStringLiteral("[异常信息]") << *exceptionMessage;
    }
    for (const QString &line : lines) {
        // A message may carry line breaks of its own; the entry keeps its shape of one line per label.
        QString flat = line;
        flat.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Each line is converted to GBK and ended with CR LF. A short write or a failed flush ends
        // the entry early with false.
        const QByteArray bytes = TextCodec::toGbk(flat) + "\r\n";
        if (file.write(bytes) != bytes.size() || !file.flush())
            return false;
    }
    return true;
}
