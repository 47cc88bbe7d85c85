#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Another station on the same embedded database file: a connection of its own, writing in transactions
// of its own as another program's save or browser does.
class OtherStation
{
public:
    explicit OtherStation(const QString &databasePath);
    ~OtherStation();
    OtherStation(const OtherStation &) = delete;
    OtherStation &operator=(const OtherStation &) = delete;

    // Runs the statements in one transaction; the error of the first that fails (nothing committed),
    // empty when all ran.
    QString write(const QList<QPair<QString, QVariantList>> &statements);
    QString write(const QString &sql, const QVariantList &binds = {});

private:
    QString m_name;
};

// Every column of the rows of `table` that `where` selects (ordered by `order`), each as the engine keeps
// it ("column=kind:value"), read on the central connection: compared before and after, a list shows which
// column of which row changed.
QStringList storedColumns(const QString &table, const QString &where, const QVariantList &binds = {},
                          const QString &order = QString());
