#pragma once

#include <QString>

#include <optional>

// Appends one entry to ErrorLog.txt in the program folder (GBK, CR LF, each line flushed as written):
// an empty line, "[出错时间]", the local time, "[出错函数]", the label, "[错误分析]", the analysis, and
// with an exception "[异常信息]" and its message. False when the file cannot be opened or written;
// what was written up to then stays. Never raises.
bool WriteErrorLog(const std::optional<QString> &exceptionMessage, const QString &label,
                   const QString &analysis);

namespace ErrorLog {
QString filePath();
}
