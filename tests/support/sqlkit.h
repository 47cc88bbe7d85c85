#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Statements a test runs to lay rows down and read them back, every value bound, on the program's main
// connection unless another is given. A statement that fails fails the running test with the database's
// message, the statement, its values and the test's line that ran it; the test function goes on, as after
// a QVERIFY in a helper, unless the call is itself wrapped in QVERIFY.
namespace SqlKit {

// The line that called a helper, so that a failure names the test's line rather than the kit's.
struct Caller
{
    Caller(const char *file = __builtin_FILE(), int line = __builtin_LINE()) : file(file), line(line) {}
    const char *file;
    int line;
};

// True when the statement ran.
bool exec(const QString &sql, const QVariantList &binds = {}, Caller at = {});
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {}, Caller at = {});
// For a statement the database may refuse: no test failure, false with the database's message in `error`.
bool tryExec(const QString &sql, const QVariantList &binds = {}, QString *error = nullptr);

// The first field of the first row; an invalid QVariant when there is no row.
QVariant first(const QString &sql, const QVariantList &binds = {}, Caller at = {});
// The same as text, empty when there is no row or the field is null.
QString text(const QString &sql, const QVariantList &binds = {}, Caller at = {});
// The rows of `table`, of those where `where` holds when it is given.
int count(const QString &table, const QString &where = {}, const QVariantList &binds = {}, Caller at = {});
// Every row, each as its fields' values.
QList<QVariantList> rows(const QString &sql, const QVariantList &binds = {}, Caller at = {});

} // namespace SqlKit
