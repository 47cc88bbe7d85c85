/*
 * Holds one process-wide DataModule, created on first need, with its central and local named
 * connections and a cache of named queries per connection. Each cache is dropped whenever its
 * connection is opened or closed, since its queries belong to the connection they were made on.
 * Destroying the module closes both connections.
 */
#include "frame/datamodule.h"

#include "platform/connectionstring.h"

#include <QSqlQuery>

namespace {
std::unique_ptr<DataModule> g_dm;
}

DataModule::DataModule() = default;

DataModule::~DataModule()
{
    closeMain();
    closeLocal();
}

QSqlDatabase DataModule::mainConnect() const
{
    // The false argument looks the connection up without opening it; a name never added gives an
    // invalid database.
    return QSqlDatabase::database(QLatin1String(MainConnectionName), false);
}

QSqlDatabase DataModule::LocConnect() const
{
    return QSqlDatabase::database(QLatin1String(LocalConnectionName), false);
}

bool DataModule::isMainConnected() const
{
    // contains is checked first, so a name never added counts as not connected.
    return QSqlDatabase::contains(QLatin1String(MainConnectionName)) && mainConnect().isOpen();
}

void DataModule::dropQueries(bool central)
{
    if (central) {
        m_mainQueries.clear();
    } else {
        m_localQueries.clear();
    }
}

void DataModule::finishQueries()
{
    // Finishing releases each cached query's active result while keeping the query for reuse.
    for (auto &entry : m_mainQueries)
        entry.second->finish();
    for (auto &entry : m_localQueries)
        entry.second->finish();
}

bool DataModule::openMain(const QString &connectionString, QString *error)
{
    // The old cache goes before opening, as its queries hold the previous connection.
    dropQueries(true);
    return ConnectionString::open(QLatin1String(MainConnectionName), connectionString, error);
}

bool DataModule::openLocal(const QString &connectionString, QString *error)
{
    dropQueries(false);
    return ConnectionString::open(QLatin1String(LocalConnectionName), connectionString, error);
}

void DataModule::closeMain()
{
    dropQueries(true);
    if (QSqlDatabase::contains(QLatin1String(MainConnectionName))) {
        mainConnect().close();
        QSqlDatabase::removeDatabase(QLatin1String(MainConnectionName));
    }
}

void DataModule::closeLocal()
{
    dropQueries(false);
    if (QSqlDatabase::contains(QLatin1String(LocalConnectionName))) {
        LocConnect().close();
        QSqlDatabase::removeDatabase(QLatin1String(LocalConnectionName));
    }
}

QSqlQuery &DataModule::query(const char *name, bool central)
{
    auto &queries = central ? m_mainQueries : m_localQueries;
    auto it = queries.find(QLatin1String(name));
    // A query is made on first request for a name and kept, so every caller of one name shares one
    // query and its state.
    if (it == queries.end()) {
        auto q = std::make_unique<QSqlQuery>(central ? mainConnect() : LocConnect());
        it = queries.emplace(QLatin1String(name), std::move(q)).first;
    }
    return *it->second;
}

DataModule &DM()
{
    if (!g_dm)
        g_dm = std::make_unique<DataModule>();
    return *g_dm;
}

void createDataModule()
{
    if (!g_dm)
        g_dm = std::make_unique<DataModule>();
}

void destroyDataModule()
{
    g_dm.reset();
}

bool dataModuleExists()
{
    return bool(g_dm);
}
