#pragma once

#include <QString>
#include <QTemporaryDir>

class QProcess;

// A temporary program folder for one test: LocPara.ini (station 1, the embedded database), the shipped
// kjsz.ini, a fresh database from the project's schema at LocDB/LocDB.mdb, message boxes answered by the
// test. The current directory is moved into the folder, so the local database's relative default resolves
// there.
class ProgramFolderFixture
{
public:
    struct Options
    {
        bool writeLocPara = true;
        bool createDatabase = true;
        // kjsz.ini as a new installation ships it (data/kjsz.ini), so the weighing screen opens complete.
        bool shipLayout = true;
        QString softNo = QStringLiteral("1");
    };

    // The password of the seeded administrators "0000" and "0001" in the fixture's database.
    static inline const QString AdminPassword = QStringLiteral("admin");

    ProgramFolderFixture();
    explicit ProgramFolderFixture(const Options &options);
    ~ProgramFolderFixture();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const;
    QString databasePath() const { return filePath(QStringLiteral("LocDB/LocDB.mdb")); }
    // Makes `process` run as another station of this folder (PONDERIX_HOME, offscreen).
    void runsHere(QProcess &process) const;

    void writeFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray readFile(const QString &relative) const;
    // Writes one LocPara.ini value (the file is made when missing).
    void setLocPara(const QString &section, const QString &key, const QString &value) const;

    // Puts one settings row into InforCode (replacing the row of that code); needs connect() first.
    void setSetting(const QString &code, const QString &value) const;

    // Connects the data module's central and local connections to the fixture's database.
    bool connect();

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
};

// A folder without the shipped kjsz.ini, for tests of what the layout writers do to a station's file.
inline ProgramFolderFixture::Options bareFolder()
{
    ProgramFolderFixture::Options options;
    options.shipLayout = false;
    return options;
}
