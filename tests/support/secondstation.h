#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Another station on the same embedded database file: a connection of its own, as a second program
// running at another weighbridge has, writing while this station holds a row or an entry it loaded.
class SecondStation
{
public:
    explicit SecondStation(const QString &databasePath);
    ~SecondStation();
    SecondStation(const SecondStation &) = delete;
    SecondStation &operator=(const SecondStation &) = delete;

    // Runs one statement there; the test ends at once when the database refuses it.
    void exec(const QString &sql, const QVariantList &binds = {});
    // Runs the statements in one transaction, as another program's save or browser does; the error of
    // the first that fails (nothing committed), empty when all ran.
    QString write(const QList<QPair<QString, QVariantList>> &statements);
    QString write(const QString &sql, const QVariantList &binds = {});
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// The one row of `table` that `where` ("编码=?") selects, each column by its name, as this station's
// connection reads it; empty when there is none.
QVariantMap storedRow(const QString &table, const QString &where, const QVariantList &binds = {});

// Whether `after` holds, column by column, what `before` held but for the `changed` columns, which
// hold the values given there (a NULL and an empty text told apart, numbers compared as numbers). `why`
// names the first column that differs.
bool rowIsAsExpected(const QVariantMap &before, const QVariantMap &after, const QVariantMap &changed,
                     QString *why);

// Every column of the rows of `table` that `where` selects (ordered by `order`), each as the engine keeps
// it ("column=kind:value"), read on this station's connection: compared before and after, a list shows
// which column of which row changed.
QStringList storedColumns(const QString &table, const QString &where, const QVariantList &binds = {},
                          const QString &order = QString());
