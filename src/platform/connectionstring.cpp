/*
 * Reads connection strings of key=value pairs separated by semicolons and opens a Qt SQL
 * connection from them. parse and value pick out the provider and its attributes. For the Jet
 * provider the data source is opened as a SQLite file that must exist, be non-empty and answer a
 * probe query; for SQLOLEDB the attributes become an ODBC string for a driver chosen by an
 * environment variable. quoteValue and compose write such strings, and isLockedFailure recognises
 * the message open gives when another station holds the SQLite file.
 */
#include "platform/connectionstring.h"

#include "platform/programfolder.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Strips one pair of matching quotes of either kind and undoes the doubling of that quote, so
// "a""b" in double quotes becomes a"b.
QString unquote(QString v)
{
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                          (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''))))) {
        const QChar q = v.at(0);
        v = v.mid(1, v.size() - 2);
        v.replace(QString(2, q), QString(q));
    }
    return v;
}

// ODBC attribute values with separators go between braces, with "}" doubled.
QString odbcValue(const QString &v)
{
    // A value is kept as it is unless it holds a separator, a brace or leading or trailing spaces.
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}')) &&
        !v.contains(QLatin1Char('=')) && v.trimmed() == v)
        return v;
    QString escaped = v;
    // E.g. p}q becomes {p}}q}.
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// One phrase serves both the message open writes and isLockedFailure, so the two stay in step.
const QString LockedPhrase = QStringLiteral("正被另一个站点锁定");

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace ConnectionString {

QString quoteValue(const QString &value)
{
    // A value is quoted only when it holds ; or = or starts with a quote; e.g. a;b becomes "a;b",
    // with any double quote inside doubled.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('=')) &&
        !value.startsWith(QLatin1Char('"')) && !value.startsWith(QLatin1Char('\'')))
        return value;
    QString v = value;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString compose(const Pairs &pairs)
{
    QString out;
    // Keys and values are joined as given; a value that needs quoting must already have passed
    // through quoteValue.
    for (int i = 0; i < pairs.size(); ++i) {
        if (i)
            out += QLatin1Char(';');
        out += pairs[i].first + QLatin1Char('=') + pairs[i].second;
    }
    return out;
}

Pairs parse(const QString &text)
{
    Pairs pairs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // Text after the last = that has no = of its own ends the parse and is dropped.
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        QString raw;
        // Only a quote right after = starts a quoted value; with a space in between the quote
        // stays part of the value.
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar q = text.at(j);
            int k = j + 1;
            // Scans to the closing quote, stepping over doubled quotes inside the value.
            while (k < n) {
                if (text.at(k) == q) {
                    if (k + 1 < n && text.at(k + 1) == q) {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            // An unclosed quote runs to the end of the text.
            raw = text.mid(j, qMin(k + 1, n) - j);
            j = k + 1;
            // Whatever stands between the closing quote and the next ; is discarded.
            while (j < n && text.at(j) != QLatin1Char(';'))
                ++j;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), j);
            const int end = semi < 0 ? n : semi;
            raw = text.mid(j, end - j);
            j = end;
        }
        // Pairs with an empty key are skipped; repeated keys are all kept, and value() returns the
        // first.
        if (!key.isEmpty())
            pairs.append({key, unquote(raw)});
        i = j + 1;
    }
    return pairs;
}

QString value(const Pairs &pairs, const QString &key)
{
    // Keys match without regard to case; a missing key gives an empty string.
    for (const auto &p : pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

bool isLockedFailure(const QString &error)
{
    return error.contains(LockedPhrase);
}

bool open(const QString &connectionName, const QString &text, QString *error)
{
    const Pairs pairs = parse(text);
    const QString provider = value(pairs, QStringLiteral("Provider"));

    // A connection already under this name is closed and removed first, so opening again replaces
    // it; database(..., false) fetches it without opening it.
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }

    if (provider.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0) {
        const QString file = ProgramFolder::nativePath(value(pairs, QStringLiteral("Data Source")));
        if (file.trimmed().isEmpty())
            return fail(error, QStringLiteral("未指定数据库文件"));
        const QFileInfo info(file);
        if (!info.exists() || !info.isFile())
            return fail(error, QStringLiteral("找不到数据库文件“%1”").arg(file));
        // SQLite takes an empty file for an empty database; for us it is a file that lost its data.
        if (info.size() == 0)
            return fail(error, QStringLiteral("“%1”不是可用的数据库文件：文件是空的").arg(file));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(info.absoluteFilePath());
        // Several stations may share one file; wait for a writer instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open())
            return fail(error, db.lastError().text());
        // The probe is the first read of the file, so a file that is not a database, or is locked,
        // shows up here rather than at open.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QSqlError why = probe.lastError();
            // The failed query and the connection are released before the message is built.
            probe.finish();
            db.close();
            // SQLITE_BUSY or SQLITE_LOCKED: the file is sound, another station holds it.
            const QString code = why.nativeErrorCode();
            if (code == QLatin1String("5") || code == QLatin1String("6"))
                return fail(error,
                            QStringLiteral("数据库文件“%1”").arg(file) + LockedPhrase +
                                QStringLiteral("（它正在保存、导入、备份或恢复数据），等待15秒后仍未解除。"
                                               "请稍后再连接；如果一直如此，请查看其他站点的程序是否停住，"
                                               "必要时将其关闭后再连接。"));
            return fail(error, QStringLiteral("“%1”不是可用的数据库文件：%2").arg(file, why.text()));
        }
        return true;
    }

    if (provider.compare(QLatin1String("SQLOLEDB.1"), Qt::CaseInsensitive) == 0) {
        // An empty or unset variable falls back to FreeTDS.
        QString driver = qEnvironmentVariable("PONDERIX_ODBC_DRIVER");
        if (driver.isEmpty())
            driver = QStringLiteral("FreeTDS");
        // Each attribute value is braced where it needs to be; the driver name is placed inside
        // braces as it stands.
        const QString odbc = QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;TDS_Version=7.4;"
                                            "ClientCharset=UTF-8")
                                 .arg(driver, odbcValue(value(pairs, QStringLiteral("Data Source"))),
                                      odbcValue(value(pairs, QStringLiteral("Initial Catalog"))),
                                      odbcValue(value(pairs, QStringLiteral("User ID"))),
                                      odbcValue(value(pairs, QStringLiteral("Password"))));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db.setDatabaseName(odbc);
        // A server that does not answer ends the login after 10 seconds.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
        if (!db.open())
            return fail(error, db.lastError().text());
        return true;
    }

    // Any other provider, an empty one included, is refused with its name.
    return fail(error, QStringLiteral("不支持的数据库提供程序“%1”").arg(provider));
}

} // namespace ConnectionString
