#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The sqlite3 shell, the baseline the benchmarks measure against.

// Milliseconds the shell takes to run `sql` on `path` as a person runs it: a new process, the statement,
// its rows on standard output (read whole, or sent to the null device when not `readRows`).
double sqlite3Milliseconds(const QString &path, const QString &sql, bool readRows = true);

// Runs the shell with `arguments` and `script` on its standard input, its output dropped. False (with the
// shell's message in `error`) when it did not start or did not end normally with 0.
bool runSqlite3(const QStringList &arguments, const QByteArray &script = {}, QString *error = nullptr);
