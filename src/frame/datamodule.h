#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <memory>

// The data module: the central connection, the station's local connection and the queries of the shared
// database routines (frame/mdpublic); forms and other routines read and write through queries of their
// own, and each form lists its rows in a list model of its own. Created first of everything and alive until
// the process ends.
class DataModule
{
public:
    static constexpr const char *MainConnectionName = "mainConnect";
    static constexpr const char *LocalConnectionName = "LocConnect";

    DataModule();
    ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    QSqlDatabase mainConnect() const;
    QSqlDatabase LocConnect() const;
    bool isMainConnected() const;

    // Opens a connection from its connection string; the shared queries of that connection are renewed.
    bool openMain(const QString &connectionString, QString *error);
    bool openLocal(const QString &connectionString, QString *error);
    void closeMain();
    void closeLocal();

    // The shared routines' queries on mainConnect (ExecSQLStr, SelectInfo, GetFirstFieldText).
    QSqlQuery &qryOpen() { return query("qryOpen", true); }
    QSqlQuery &qryExec() { return query("qryExec", true); }
    QSqlQuery &ADODataSet_pub() { return query("ADODataSet_pub", true); }
    // A query on mainConnect kept prepared between uses by the routine that names it (a look-up run for
    // every vehicle); renewed with the connection like the shared ones.
    QSqlQuery &preparedQuery(const char *name) { return query(name, true); }
    // The shared routines' queries on LocConnect (LocExecSQLStr, LocSelectInfo).
    QSqlQuery &LocQryOpen() { return query("LocQryOpen", false); }
    QSqlQuery &LocQryExec() { return query("LocQryExec", false); }

    // Ends every shared query's read, so that this station holds no lock
    // on the file; used before the embedded database is restored in place.
    void finishQueries();

private:
    QSqlQuery &query(const char *name, bool central);
    void dropQueries(bool central);

    std::map<QString, std::unique_ptr<QSqlQuery>> m_mainQueries;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_localQueries;
};

// The one data module of the process. Created by the program start (or a test) before any use.
DataModule &DM();
void createDataModule();
void destroyDataModule();
bool dataModuleExists();
