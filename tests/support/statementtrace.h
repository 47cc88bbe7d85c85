#pragma once

#include "frame/datamodule.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>

#include <functional>

#include <sqlite3.h>

// The statements the main connection runs while `action` does its work, as the engine expanded them
// (bound values in place).
inline QStringList statementsOf(const std::function<void()> &action)
{
    QStringList statements;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(DM().mainConnect().driver()->handle().data());
    const auto trace = [](unsigned, void *context, void *statement, void *) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        static_cast<QStringList *>(context)->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
        return 0;
    };
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, trace, &statements);
    action();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return statements;
}
