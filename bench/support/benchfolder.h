#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

// A temporary program folder holding a fresh embedded database (the schema and seed rows only), made
// the program folder of this process. With Open::Main or Open::Local the data module is made and opens
// the database as that connection. A folder or database that cannot be made or opened leaves ok()
// false and the reason in error(), for the benchmark to report.
class BenchFolder
{
public:
    enum class Open { None, Main, Local };
    explicit BenchFolder(Open open = Open::Main);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    QString databasePath() const { return m_path; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Opens the database as the main connection, closing the one open (a fill on another connection, or
    // another folder's database, is then seen whole).
    bool openMain();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
};

// Fills DICT_CZJL with `records` weighing records, 800 a day from 2020-01-01 on. `columns` are the
// filled columns and `values` their values, over `i` (the record's number from 1) and `d` (its day), with
// "?" markers for `binds`.
bool fillWeighingsByDay(const QString &columns, const QString &values, int records,
                        const QVariantList &binds = {});
// The same spread evenly over `days` days from `firstDay` ("yyyy-mm-dd"), so that a period holds a
// chosen number of records.
bool fillWeighingsOverDays(const QString &columns, const QString &values, int records, int days,
                           const QString &firstDay, const QVariantList &binds = {});
// The same with every field a weighing fills, as a busy station stores them; `scale` is each record's
// 秤号1.
bool fillEveryFieldWeighingsByDay(int records, const QString &scale);
