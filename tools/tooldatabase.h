#pragma once

#include "frame/datamodule.h"
#include "frame/locpara.h"

#include <QString>

// A command-line tool's data module with its main connection open on an embedded database file. Made
// after the application and gone before it on every way out: its connections need the database driver
// that the application's plugins provide.
//
//     ToolDatabase database(args.at(1));
//     if (!database.isOpen()) {
//         err << "tool: " << database.error() << "\n";
//         return 1;
//     }
class ToolDatabase
{
public:
    explicit ToolDatabase(const QString &file)
    {
        createDataModule();
        m_open = DM().openMain(LocPara::accessConnectionString(file, QString()), &m_error);
    }
    ~ToolDatabase() { destroyDataModule(); }
    ToolDatabase(const ToolDatabase &) = delete;
    ToolDatabase &operator=(const ToolDatabase &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

private:
    bool m_open = false;
    QString m_error;
};
