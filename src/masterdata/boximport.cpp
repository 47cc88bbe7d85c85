#include "masterdata/boximport.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "masterdata/boxchecktables.h"
#include "platform/apperror.h"
#include "platform/inifile.h"
#include "platform/sqldialect.h"
#include "weighing/records/ticketnumbering.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <sqlite3.h>

namespace BoxImport {

using BoxImportReader::Drop;

namespace {

const QString KCsvFilter = QStringLiteral("出货文件(*.csv) (*.csv);;全部文件(*.*) (*)");
constexpr int kMemoLines = 1000;
constexpr int kProblemLines = 200;
constexpr int kProgressLines = 200;

const QString KTextFilter =
    QStringLiteral("出货文件(*.txt) (*.txt);;出货文件(*.csv) (*.csv);;全部文件(*.*) (*)");

Field asRead(const char *column, int blanks = 0)
{
    return {QString::fromUtf8(column), false, blanks};
}
Field cut(const char *column, int blanks = 0)
{
    return {QString::fromUtf8(column), true, blanks};
}

const QList<KindInfo> &kinds()
{
    static const QList<KindInfo> list = {
        {Kind::Shipping,
         QStringLiteral("TFmoutfile"),
         QStringLiteral("加载出货信息文件"),
         KTextFilter,
         true,
         false,
         true,
         Drop::Nothing,
         Drop::StrayMarks,
         QStringLiteral("t_pd_packing_check_t"),
         {cut("发货单号"), cut("产品编号"), cut("产品数量"), cut("库位"), cut("合计重量"), cut("箱子型号"),
          cut("帐号")}},
        {Kind::SpecialProduct,
         QStringLiteral("TFmunitinputfilecscp"),
         QStringLiteral("加载特殊产品文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_product_list_t"),
         {asRead("产品编号", 3), asRead("开始时间", 2), cut("结束时间", 2)}},
        {Kind::Picker,
         QStringLiteral("TFmunitinputfile"),
         QStringLiteral("加载拣货人员文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_agein_emp_t"),
         {cut("库位", 2), asRead("摆货人编号", 3), asRead("摆货人姓名", 2), asRead("起始时间", 2),
          cut("结束时间", 2)}},
        {Kind::Product,
         QStringLiteral("TFmoutfile_product"),
         QStringLiteral("加载产品信息文件"),
         KCsvFilter,
         false,
         true,
         true,
         Drop::StrayMarks,
         Drop::Quotes,
         QStringLiteral("t_base_pd_t"),
         {cut("产品编号"), asRead("产品名称"), asRead("条形码", 2), cut("属性", 2)}},
        {Kind::Blacklist,
         QStringLiteral("TFmunitinputfile_hmd"),
         QStringLiteral("加载黑名单信息文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_black_list_product_t"),
         {asRead("帐号", 3), asRead("起始时间", 2), cut("结束时间", 2)}},
        {Kind::TurnoverBox,
         QStringLiteral("TFmunitboxreturnfile"),
         QStringLiteral("加载周转箱文件"),
         KCsvFilter,
         false,
         true,
         true,
         Drop::StrayMarks,
         Drop::StrayMarks,
         QStringLiteral("t_boxreturn_t"),
         {cut("周转箱编号"), cut("重量")}},
        {Kind::PickerPerNote,
         QStringLiteral("TFmunitinputfile_jhry_fhd"),
         QStringLiteral("加载捡货人员与发货单的关系信息文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_jhry_chd_t"),
         {asRead("发货单号", 3), cut("捡货人员", 2)}},
    };
    return list;
}

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

QString lineText(int number)
{
    return QStringLiteral("第%1行").arg(number);
}

std::optional<double> fileNumber(const QString &text)
{
    static const QLocale c = QLocale::c();
    bool ok = false;
    const double v = c.toDouble(QStringView(text).trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A number read from a table: nullopt for no number; `blank` for an empty value.
std::optional<double> storedNumber(const QVariant &value, bool *blank)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    *blank = text.isEmpty();
    if (*blank)
        return std::nullopt;
    return fileNumber(text);
}

// A line split into its values, each trimmed or kept and an empty one replaced by blanks as its field says.
struct ParsedLine
{
    int number = 0;
    QStringList values;
};

// The memo keeps the first lines read and then only counts; problems are kept whole up to a limit.
class Memo
{
public:
    void add(const QString &line)
    {
        if (m_lines.size() < kMemoLines)
            m_lines << line;
        else
            ++m_left;
    }
    // Problems are kept whatever the number of lines before them, up to a limit of their own.
    void problem(const QString &text)
    {
        if (m_problems++ < kProblemLines)
            m_lines << text;
    }
    QStringList lines() const
    {
        QStringList out = m_lines;
        if (m_left > 0)
            out << QStringLiteral("……（另有%1行没有显示）").arg(m_left);
        return out;
    }

private:
    QStringList m_lines;
    qsizetype m_left = 0;
    int m_problems = 0;
};

class Problems
{
public:
    void add(const QString &text)
    {
        if (m_list.size() < kProblemLines)
            m_list << text;
        ++m_count;
    }
    bool any() const { return m_count > 0; }
    qsizetype count() const { return m_count; }
    const QStringList &listed() const { return m_list; }

private:
    QStringList m_list;
    qsizetype m_count = 0;
};

// Decodes and splits one line; a problem names its line. A line with too few fields leaves the ones
// it does not reach empty, so they are stored as their fields' blanks.
std::optional<ParsedLine> parseLine(const KindInfo &kind, const BoxImportReader::Line &line, Memo *memo,
                                    Problems *problems)
{
    using BoxImportReader::Encoding;
    QString text;
    const BoxImportReader::Decoded decoded = BoxImportReader::decode(line.bytes, &text, line.encoding);
    // A file that is neither UTF-8 throughout nor GBK throughout: each line that does not fit is named.
    if (line.utf8InGbk || (decoded == BoxImportReader::Decoded::Malformed && line.encoding == Encoding::Gbk &&
                           BoxImportReader::isUtf8Text(line.bytes))) {
        memo->add(QString::fromUtf8(line.bytes));
        problems->add(lineText(line.number) +
                      QStringLiteral("是UTF-8编码的文本，而文件中有不是UTF-8的行（按GBK读取）；请把整个文件"
                                     "保存为同一种编码"));
        return std::nullopt;
    }
    switch (decoded) {
    case BoxImportReader::Decoded::Malformed:
        memo->add(BoxImportReader::decodeForDisplay(line.bytes, line.encoding));
        problems->add(lineText(line.number) +
                      (line.encoding == Encoding::Utf8
                           ? QStringLiteral("不是有效的UTF-8文本（文件以UTF-8的字节顺序标记开头）")
                           : QStringLiteral("既不是有效的GBK文本，也不是有效的UTF-8文本")));
        return std::nullopt;
    case BoxImportReader::Decoded::Unassigned:
        memo->add(BoxImportReader::decodeForDisplay(line.bytes, line.encoding));
        problems->add(lineText(line.number) + QStringLiteral("含有没有分配字符的GB18030编码"));
        return std::nullopt;
    case BoxImportReader::Decoded::Ok:
        break;
    }
    memo->add(text);
    const int count = int(kind.fields.size());
    const BoxImportReader::Fields fields = BoxImportReader::split(text, count);
    ParsedLine p{line.number, {}};
    p.values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Field &f = kind.fields.at(i);
        QString v = f.trimmed ? BoxImportReader::trimmed(fields.values.at(i)) : fields.values.at(i);
        // A tab, NUL or line feed inside a value would be stored and shown as part of a code.
        if (const int at = BoxImportReader::controlCharacterAt(v); at >= 0) {
            problems->add(lineText(line.number) + QStringLiteral("的") + f.column +
                          QStringLiteral("含有控制字符（编码%1），请查对!").arg(int(v.at(at).unicode())));
            return std::nullopt;
        }
        if (v.isEmpty())
            v = QString(f.blanksWhenEmpty, QLatin1Char(' '));
        p.values << v;
    }
    return p;
}

struct Failure
{
    QString text;
};

// Runs one look-up in `q`; a failure of the database becomes a Failure.
void lookUp(QSqlQuery &q, int number, const QString &sql, const QVariantList &binds)
{
    try {
        if (OpenQueryShowError(q, sql, binds))
            throw Failure{lineText(number) + QStringLiteral("查询数据库失败")};
    } catch (const DbError &e) {
        throw Failure{lineText(number) + QStringLiteral("查询数据库失败：") + e.message()};
    }
}

QString insertStatement(const QString &table, const QStringList &columns)
{
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QStringLiteral(")");
}

QStringList columnsOf(const KindInfo &kind)
{
    QStringList columns;
    for (const Field &f : kind.fields)
        columns << f.column;
    return columns;
}

// A statement prepared once for the whole import and run once per line.
class Prepared
{
public:
    Prepared(const QSqlDatabase &db, const QString &sql) : m_query(db)
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql))
            throw Failure{QStringLiteral("无法准备导入语句：") + m_query.lastError().text()};
    }
    ~Prepared() { m_query.finish(); }
    void run(int number, const QVariantList &binds)
    {
        for (int i = 0; i < binds.size(); ++i)
            m_query.bindValue(i, binds.at(i));
        if (!m_query.exec()) {
            WriteErrorLog(m_query.lastError().text(), QStringLiteral("BoxImport=>store"),
                          m_query.lastQuery());
            throw Failure{lineText(number) + QStringLiteral("写入数据库失败：") + m_query.lastError().text()};
        }
    }
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
};

// A statement stepped on the embedded engine itself. QtSql's binding names every marker and copies every
// value, which costs more than the engine's insert of it; here a text is handed over where it lies.
class EngineStatement
{
public:
    EngineStatement(sqlite3 *db, const QString &sql) : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw Failure{QStringLiteral("无法准备导入语句：") + error()};
    }
    ~EngineStatement() { sqlite3_finalize(m_statement); }
    EngineStatement(const EngineStatement &) = delete;
    EngineStatement &operator=(const EngineStatement &) = delete;

    // Bound as QtSql binds it: a null text or an invalid value is NULL. The value must outlive the run.
    void bind(int at, const QVariant &v)
    {
        switch (v.userType()) {
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(v.constData());
            if (text.isNull())
                sqlite3_bind_null(m_statement, at);
            else
                sqlite3_bind_text16(m_statement, at, text.constData(), int(text.size() * 2), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(m_statement, at, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_statement, at, v.toDouble());
            break;
        case QMetaType::UnknownType:
            sqlite3_bind_null(m_statement, at);
            break;
        default: {
            const QString text = v.toString();
            sqlite3_bind_text16(m_statement, at, text.constData(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    // False with the engine's message; the statement is ready for the next run either way.
    bool run(QString *message)
    {
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_DONE)
            *message = error();
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return result == SQLITE_DONE;
    }

private:
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// Rows inserted many to a statement, which costs far less per row than one statement each. A batch that
// fails is run again row by row, so that the failure names its line. `flush` stores what is pending.
class BatchedInsert
{
public:
    BatchedInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db), m_engine(SqlDialect::embeddedHandle(db)), m_table(table), m_columns(columns),
          m_single(db, insertStatement(table, columns)),
          // Well under the markers a statement may carry (999 in older SQLite, 2100 in SQL Server).
          m_rows(std::max(1, (m_engine ? 990 : 400) / int(columns.size())))
    {}
    void add(int number, const QVariantList &values)
    {
        m_pending.append({number, values});
        if (m_pending.size() == m_rows)
            flush();
    }
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        QString error;
        if (!(m_engine ? engineBatch(&error) : queryBatch(&error))) {
            for (const auto &row : m_pending)
                m_single.run(row.first, row.second);
            throw Failure{QStringLiteral("写入数据库失败：") + error};
        }
        m_pending.clear();
    }

private:
    QString statementFor(qsizetype rows) const
    {
        const QString row = QLatin1Char('(') +
                            QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                            QLatin1Char(')');
        return QStringLiteral("insert into ") + m_table + QStringLiteral(" (") +
               m_columns.join(QStringLiteral(", ")) + QStringLiteral(") values ") +
               QStringList(rows, row).join(QStringLiteral(", "));
    }
    bool engineBatch(QString *error)
    {
        const bool full = m_pending.size() == m_rows;
        std::unique_ptr<EngineStatement> &batch = full ? m_fullEngine : m_tailEngine;
        if (!batch || (!full && m_tailEngineRows != m_pending.size())) {
            batch = std::make_unique<EngineStatement>(m_engine, statementFor(m_pending.size()));
            if (!full)
                m_tailEngineRows = m_pending.size();
        }
        int at = 1;
        for (const auto &row : m_pending)
            for (const QVariant &v : row.second)
                batch->bind(at++, v);
        return batch->run(error);
    }
    bool queryBatch(QString *error)
    {
        std::unique_ptr<QSqlQuery> &batch = m_pending.size() == m_rows ? m_full : m_tail;
        if (!batch || m_preparedRows.value(batch.get()) != m_pending.size()) {
            batch = std::make_unique<QSqlQuery>(m_db);
            batch->setForwardOnly(true);
            if (!batch->prepare(statementFor(m_pending.size())))
                throw Failure{QStringLiteral("无法准备导入语句：") + batch->lastError().text()};
            m_preparedRows.insert(batch.get(), int(m_pending.size()));
        }
        int at = 0;
        for (const auto &row : m_pending)
            for (const QVariant &v : row.second)
                batch->bindValue(at++, v);
        if (!batch->exec()) {
            *error = batch->lastError().text();
            return false;
        }
        batch->finish();
        return true;
    }

    QSqlDatabase m_db;
    sqlite3 *m_engine; // null: the rows go through QtSql
    QString m_table;
    QStringList m_columns;
    Prepared m_single;
    int m_rows;
    QList<QPair<int, QVariantList>> m_pending;
    std::unique_ptr<QSqlQuery> m_full, m_tail;
    QHash<const QSqlQuery *, int> m_preparedRows;
    std::unique_ptr<EngineStatement> m_fullEngine, m_tailEngine;
    qsizetype m_tailEngineRows = 0;
};

// The same row inserted once per line (the operation log of an import), many to a statement. Its values
// are bound once per statement and the statement is run again for each batch: binding a value costs more
// than inserting it. A batch that fails is run again row by row, so that the failure names its line.
class RepeatedInsert
{
public:
    RepeatedInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                   const QVariantList &values)
        : m_db(db), m_table(table), m_columns(columns), m_values(values),
          m_single(db, insertStatement(table, columns)), m_rows(std::max(1, 400 / int(columns.size())))
    {}
    void add(int number)
    {
        m_pending.append(number);
        if (m_pending.size() == m_rows)
            flush();
    }
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        const bool full = m_pending.size() == m_rows;
        std::unique_ptr<QSqlQuery> &batch = full ? m_full : m_tail;
        if (!batch)
            batch = prepared(int(m_pending.size()));
        if (!batch->exec()) {
            const QString error = batch->lastError().text();
            for (int number : std::as_const(m_pending))
                m_single.run(number, m_values);
            throw Failure{QStringLiteral("写入数据库失败：") + error};
        }
        batch->finish();
        m_pending.clear();
    }

private:
    std::unique_ptr<QSqlQuery> prepared(int rows) const
    {
        auto batch = std::make_unique<QSqlQuery>(m_db);
        batch->setForwardOnly(true);
        const QString row = QLatin1Char('(') +
                            QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                            QLatin1Char(')');
        if (!batch->prepare(QStringLiteral("insert into ") + m_table + QStringLiteral(" (") +
                            m_columns.join(QStringLiteral(", ")) + QStringLiteral(") values ") +
                            QStringList(rows, row).join(QStringLiteral(", "))))
            throw Failure{QStringLiteral("无法准备导入语句：") + batch->lastError().text()};
        int at = 0;
        for (int r = 0; r < rows; ++r)
            for (const QVariant &v : m_values)
                batch->bindValue(at++, v);
        return batch;
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
    Prepared m_single;
    int m_rows;
    QList<int> m_pending;
    std::unique_ptr<QSqlQuery> m_full, m_tail;
};

// Codes compared as the tables compare them: without regard to the case of Latin letters, and without
// the blanks around them, on the file's side and the table's alike.
QString keyOf(const QString &code)
{
    QString k = code.trimmed();
    for (QChar &ch : k)
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
            ch = QChar(ch.unicode() + 32);
    return k;
}

// What an import does with its lines: `begin` once inside the transaction, `accept` for each line
// (false with a problem when the line cannot be stored), `store` for each accepted line while no
// problem has been found.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void begin(const QSqlDatabase &db) = 0;
    virtual bool accept(const ParsedLine &line, Problems *problems) = 0;
    virtual void store(const ParsedLine &line) = 0;
    // After the last line, while no problem has been found.
    virtual void finish() {}
};

// --- the shipping file ---

QString notANumber(int number, const QString &what, const QString &key, const QString &column,
                   const QString &value)
{
    return lineText(number) + QStringLiteral("：") + what + quoted(key) + QStringLiteral("的") + column +
           quoted(value) + QStringLiteral("不是数字");
}

// A number of a set-up table, read once when the import begins: the value as stored, for the message
// of a line that uses it, and what it reads as.
struct SetUpNumber
{
    QVariant value;
    std::optional<double> number;
    bool blank = false;
};

SetUpNumber setUpNumber(const QVariant &value)
{
    SetUpNumber n{value, std::nullopt, false};
    n.number = storedNumber(value, &n.blank);
    return n;
}

double lookedUpNumber(int number, const SetUpNumber &value, const QString &what, const QString &key,
                      const QString &column, bool blankIsError, bool *blank)
{
    *blank = value.blank;
    if (value.number)
        return *value.number;
    if (*blank && !blankIsError)
        return 0;
    throw Failure{notANumber(number, what, key, column, value.value.toString())};
}

// The small set-up tables are read once into memory; each line then costs only its insert.
class ShippingSink : public Sink
{
public:
    void begin(const QSqlDatabase &db) override
    {
        const auto read = [](const QString &code) {
            bool ok = false;
            QString error;
            const bool on = BoxCheckTables::switchIsOn(code, &ok, &error);
            if (!ok)
                throw Failure{QStringLiteral("读取设置%1失败：").arg(code) + error};
            return on;
        };
        m_tolerance = read(SettingCode::SpecialTolerances);
        m_boxWeight = read(SettingCode::PickingBox);
        m_extraWeight = read(SettingCode::FixedExtraWeight);
        if (m_tolerance)
            readAll(QStringLiteral("select 特殊产品编号, 准许误差, 误差类型 from t_view_tscpwc_t"),
                    [this](QSqlQuery &q) {
                        m_tolerances.insert(keyOf(q.value(0).toString()),
                                            {setUpNumber(q.value(1)), q.value(2).toString().trimmed()});
                    });
        if (m_boxWeight)
            readAll(QStringLiteral("select 空箱型号, 重量, 整箱重量增加 from t_standard_set_t"),
                    [this](QSqlQuery &q) {
                        m_boxes.insert(keyOf(q.value(0).toString()),
                                       {setUpNumber(q.value(1)), setUpNumber(q.value(2))});
                    });
        if (m_extraWeight)
            readAll(QStringLiteral("select 是非, 箱号, 附加重量 from t_other_product_set_t order by 序号"),
                    [this](QSqlQuery &q) {
                        const QString kind = q.value(0).toString();
                        const QString box = keyOf(q.value(1).toString());
                        if (kind == QStringLiteral("是")) {
                            if (!m_ownExtra.contains(box))
                                m_ownExtra.insert(box, setUpNumber(q.value(2)));
                        } else if (kind == QStringLiteral("非")) {
                            if (!m_hasGeneral) {
                                m_general = setUpNumber(q.value(2));
                                m_hasGeneral = true;
                            }
                            m_excluded.insert(box);
                        }
                    });
        m_today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        m_insert = std::make_unique<BatchedInsert>(
            db, QStringLiteral("t_pd_packing_check_t"),
            QStringList{QStringLiteral("发货单号"), QStringLiteral("产品编号"), QStringLiteral("产品数量"),
                        QStringLiteral("库位"), QStringLiteral("合计重量"), QStringLiteral("箱子型号"),
                        QStringLiteral("单件重量"), QStringLiteral("订单号"), QStringLiteral("箱号"),
                        QStringLiteral("帐号"), QStringLiteral("导入时间"),
                        QStringLiteral("特殊产品重量上限"), QStringLiteral("特殊产品重量下限")});
    }
    void finish() override { m_insert->flush(); }

    bool accept(const ParsedLine &p, Problems *problems) override
    {
        bool whole = false;
        m_quantity = p.values.at(2).toLongLong(&whole);
        const std::optional<double> total = fileNumber(p.values.at(4));
        if (!whole)
            problems->add(lineText(p.number) + QStringLiteral("的产品数量") + quoted(p.values.at(2)) +
                          QStringLiteral("不是整数"));
        else if (m_quantity == 0)
            problems->add(lineText(p.number) + QStringLiteral("的产品数量为0，无法计算单件重量"));
        if (!total)
            problems->add(lineText(p.number) + QStringLiteral("的合计重量") + quoted(p.values.at(4)) +
                          QStringLiteral("不是数字"));
        m_total = total.value_or(0);
        return whole && m_quantity != 0 && total;
    }

    void store(const ParsedLine &line) override
    {
        const int n = line.number;
        const QString &productCode = line.values.at(1);
        const QString &boxType = line.values.at(5);
        const BoxCheckTables::DeliveryNoteParts parts = BoxCheckTables::splitDeliveryNote(line.values.at(0));

        QString upper = QStringLiteral("0");
        QString lower = QStringLiteral("0");
        if (m_tolerance) {
            const auto it = m_tolerances.constFind(keyOf(productCode));
            if (it != m_tolerances.constEnd()) {
                bool blank = false;
                const double tolerance = lookedUpNumber(n, it->first, QStringLiteral("特殊产品"), productCode,
                                                        QStringLiteral("准许误差"), false, &blank);
                if (!blank) {
                    const double limit = it->second.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0
                                             ? tolerance
                                             : m_total * tolerance / 100;
                    upper = BoxCheckTables::plainDecimalText(limit);
                    lower = QStringLiteral("-") + upper;
                }
            }
        }

        double total = m_total;
        if (m_boxWeight && !boxType.trimmed().isEmpty()) {
            const auto it = m_boxes.constFind(keyOf(boxType));
            if (it != m_boxes.constEnd()) {
                bool blank = false;
                total += lookedUpNumber(n, it->first, QStringLiteral("空箱型号"), boxType,
                                        QStringLiteral("重量"), true, &blank);
                if (m_extraWeight)
                    total += lookedUpNumber(n, it->second, QStringLiteral("空箱型号"), boxType,
                                            QStringLiteral("整箱重量增加"), false, &blank);
            }
        }

        if (m_extraWeight && !parts.boxNo.trimmed().isEmpty()) {
            bool blank = false;
            const QString box = keyOf(parts.boxNo);
            const auto own = m_ownExtra.constFind(box);
            if (own != m_ownExtra.constEnd())
                total += lookedUpNumber(n, *own, QStringLiteral("箱号"), parts.boxNo,
                                        QStringLiteral("附加重量"), false, &blank);
            if (m_hasGeneral && !m_excluded.contains(box))
                total += lookedUpNumber(n, m_general, QStringLiteral("箱号"), parts.boxNo,
                                        QStringLiteral("附加重量"), false, &blank);
        }

        const double perPiece = total / static_cast<double>(m_quantity);
        m_insert->add(n,
                      {line.values.at(0), productCode, m_quantity, line.values.at(3),
                       BoxCheckTables::roundedToText(total), boxType, BoxCheckTables::roundedToText(perPiece),
                       parts.orderNo, parts.boxNo, line.values.at(6), m_today, upper, lower});
    }

private:
    static void readAll(const QString &sql, const std::function<void(QSqlQuery &)> &row)
    {
        QSqlQuery q(DM().mainConnect());
        lookUp(q, 0, sql, {});
        while (q.next())
            row(q);
    }

    bool m_tolerance = false;                                 // 5001
    bool m_boxWeight = false;                                 // 5002
    bool m_extraWeight = false;                               // 5009
    QHash<QString, QPair<SetUpNumber, QString>> m_tolerances; // product: 准许误差, 误差类型 (the first row)
    QHash<QString, QPair<SetUpNumber, SetUpNumber>> m_boxes; // box type: 重量, 整箱重量增加
    QHash<QString, SetUpNumber> m_ownExtra; // box number: 附加重量 of its first '是' row
    QSet<QString> m_excluded;               // box numbers of the '非' rows
    SetUpNumber m_general;                  // 附加重量 of the first '非' row
    bool m_hasGeneral = false;
    QString m_today;
    std::unique_ptr<BatchedInsert> m_insert;
    qlonglong m_quantity = 0; // of the line last accepted
    double m_total = 0;
};

class ProductSink : public Sink
{
public:
    void begin(const QSqlDatabase &db) override
    {
        m_exists = std::make_unique<Prepared>(
            db, QStringLiteral("select count(*) from t_base_pd_t where 产品编号=?"));
        m_update = std::make_unique<Prepared>(
            db, QStringLiteral("update t_base_pd_t set 产品名称=?, 条形码=?, 属性=? where 产品编号=?"));
        m_insert = std::make_unique<Prepared>(
            db, insertStatement(QStringLiteral("t_base_pd_t"), columnsOf(info(Kind::Product))));
    }
    bool accept(const ParsedLine &p, Problems *problems) override
    {
        if (!p.values.at(0).isEmpty() && !p.values.at(1).isEmpty())
            return true;
        problems->add(lineText(p.number) + QStringLiteral("没有产品编号或产品名称"));
        return false;
    }
    void store(const ParsedLine &p) override
    {
        m_exists->run(p.number, {p.values.at(0)});
        const bool exists = m_exists->query().next() && m_exists->query().value(0).toInt() > 0;
        m_exists->query().finish();
        if (exists)
            m_update->run(p.number, {p.values.at(1), p.values.at(2), p.values.at(3), p.values.at(0)});
        else
            m_insert->run(p.number, {p.values.at(0), p.values.at(1), p.values.at(2), p.values.at(3)});
    }

private:
    std::unique_ptr<Prepared> m_exists, m_update, m_insert;
};

class TurnoverBoxSink : public Sink
{
public:
    void begin(const QSqlDatabase &db) override
    {
        m_insert = std::make_unique<BatchedInsert>(
            db, QStringLiteral("t_boxreturn_t"),
            QStringList{QStringLiteral("周转箱编号"), QStringLiteral("重量")});
        if (const std::optional<QVariantList> logValues =
                OperateLogValues(QStringLiteral("0409"), QStringLiteral("8 ")))
            m_log = std::make_unique<RepeatedInsert>(
                db, QStringLiteral("OperateLog"),
                QStringList{QStringLiteral("OpNo"), QStringLiteral("TypeNo"), QStringLiteral("DealTime"),
                            QStringLiteral("Remark"), QStringLiteral("SoftNo"), QStringLiteral("AccountNo")},
                *logValues);
    }
    bool accept(const ParsedLine &p, Problems *problems) override
    {
        m_weight = fileNumber(p.values.at(1));
        if (p.values.at(0).isEmpty())
            problems->add(lineText(p.number) + QStringLiteral("没有周转箱编号"));
        if (!m_weight)
            problems->add(lineText(p.number) + QStringLiteral("的重量") + quoted(p.values.at(1)) +
                          QStringLiteral("不是数字"));
        return !p.values.at(0).isEmpty() && m_weight;
    }
    // Each box stored gets its log row in the same transaction.
    void store(const ParsedLine &p) override
    {
        m_insert->add(p.number, {p.values.at(0), *m_weight});
        if (m_log)
            m_log->add(p.number);
    }
    void finish() override
    {
        m_insert->flush();
        if (m_log)
            m_log->flush();
    }

private:
    std::unique_ptr<BatchedInsert> m_insert;
    std::unique_ptr<RepeatedInsert> m_log;
    std::optional<double> m_weight; // of the line last accepted
};

class PlainSink : public Sink
{
public:
    explicit PlainSink(const KindInfo &kind) : m_kind(kind) {}
    void begin(const QSqlDatabase &db) override
    {
        m_insert = std::make_unique<BatchedInsert>(db, m_kind.table, columnsOf(m_kind));
    }
    bool accept(const ParsedLine &, Problems *) override { return true; }
    void store(const ParsedLine &p) override
    {
        QVariantList binds;
        for (const QString &v : p.values)
            binds << v;
        m_insert->add(p.number, binds);
    }
    void finish() override { m_insert->flush(); }

private:
    const KindInfo &m_kind;
    std::unique_ptr<BatchedInsert> m_insert;
};

std::unique_ptr<Sink> sinkFor(const KindInfo &kind)
{
    switch (kind.kind) {
    case Kind::Shipping:
        return std::make_unique<ShippingSink>();
    case Kind::Product:
        return std::make_unique<ProductSink>();
    case Kind::TurnoverBox:
        return std::make_unique<TurnoverBoxSink>();
    default:
        return std::make_unique<PlainSink>(kind);
    }
}

// [pdfile] records the file and how much of it was read, once the import has read it. Returns why it
// could not be recorded, or empty.
QString recordPdfile(const QString &typedPath, qint64 bytesRead)
{
    IniFile locPara;
    locPara.load(LocPara::filePath());
    if (const QString problem = IniFile::valueProblem(typedPath, locPara.isGbk()); !problem.isEmpty())
        return QStringLiteral("文件名") + problem;
    locPara.writeString(QStringLiteral("pdfile"), QStringLiteral("currfilename"), typedPath);
    locPara.writeString(QStringLiteral("pdfile"), QStringLiteral("maxfilesize"), QString::number(bytesRead));
    if (!locPara.save())
        return locPara.errorString();
    return {};
}

// --- the run ---

// The check pass of the product and turnover-box files, a line at a time: its memo shows every line
// and, among them, each problem; nothing is stored.
class CheckPass
{
public:
    CheckPass(const KindInfo &kind, const QString &path) : m_kind(kind)
    {
        // Sized once from the file, roughly a number per eight bytes, rather than grown step by step.
        const qint64 fileSize = QFileInfo(BoxImportReader::trimmed(path)).size();
        m_seen.reserve(qsizetype(std::min<qint64>(fileSize / 8, 1 << 20)));
    }
    // The stored numbers are read once; a file's number is then looked up in memory, compared as the
    // table compares it.
    void readStored()
    {
        if (m_kind.kind != Kind::TurnoverBox)
            return;
        QSqlQuery known(DM().mainConnect());
        known.setForwardOnly(true);
        if (!known.exec(QStringLiteral("select 周转箱编号 from t_boxreturn_t")))
            throw Failure{QStringLiteral("查询数据库失败：") + known.lastError().text()};
        while (known.next())
            m_stored.insert(keyOf(known.value(0).toString()));
        if (known.lastError().isValid())
            throw Failure{QStringLiteral("查询数据库失败：") + known.lastError().text()};
    }
    void line(const BoxImportReader::Line &line)
    {
        const QString text = BoxImportReader::decodeForDisplay(line.bytes, line.encoding);
        m_memo.add(text);
        const BoxImportReader::Fields f = BoxImportReader::split(text, int(m_kind.fields.size()));
        const QString key = BoxImportReader::trimmed(f.values.at(0));
        if (m_kind.kind == Kind::Product) {
            if (key.isEmpty())
                problem(QStringLiteral("产品编号:") + key + QStringLiteral("没有，数据不完整，请查对!"));
            if (f.values.at(1).isEmpty())
                problem(QStringLiteral("产品编号:") + key +
                        QStringLiteral("产品名称没有，数据不完整，请查对!"));
            return;
        }
        if (key.isEmpty())
            problem(QStringLiteral("周转箱编号没有，数据不完整，请查对!"));
        if (BoxImportReader::trimmed(f.values.at(1)).isEmpty())
            problem(QStringLiteral("周转箱编号:") + key + QStringLiteral("重量没有，数据不完整，请查对!"));
        if (key.isEmpty())
            return;
        // A number listed twice in the file would fail at its second insert: refuse it here.
        const QString folded = keyOf(key);
        const qsizetype seenBefore = m_seen.size();
        m_seen.insert(folded);
        if (m_seen.size() == seenBefore || m_stored.contains(folded))
            problem(QStringLiteral("周转箱编号'") + key + QStringLiteral("'重复，请查对!"));
    }
    bool anyProblem() const { return m_problems > 0; }
    Outcome outcome()
    {
        Outcome out;
        if (m_problems == 0) {
            out.ok = true;
            return out;
        }
        m_memo.problem(QStringLiteral("共有") + QString::number(m_problems) +
                       (m_kind.kind == Kind::Product ? QStringLiteral("条产品信息有问题，请查对!")
                                                     : QStringLiteral("条周转箱信息有问题，请查对!")));
        out.memo = m_memo.lines();
        return out;
    }
    Outcome failed(const QString &text)
    {
        Outcome out;
        out.message = text;
        m_memo.problem(text);
        out.memo = m_memo.lines();
        return out;
    }

private:
    void problem(const QString &text)
    {
        m_memo.problem(text);
        ++m_problems;
    }

    const KindInfo &m_kind;
    Memo m_memo;
    int m_problems = 0;
    QSet<QString> m_seen;
    QSet<QString> m_stored;
};

// The import pass: every line is read, checked and stored as it comes, all in one transaction, which
// is committed only when no line had a problem.
// With `checking`, the check pass runs over the same lines as they are read: once it finds a problem
// nothing more is stored, and its outcome is the import's.
Outcome importAll(const KindInfo &kind, const QString &typedPath, const std::function<void(int)> &progress,
                  bool checking = false)
{
    Outcome out;
    const QString path = BoxImportReader::trimmed(typedPath);
    const QString nothingChanged = QStringLiteral("文件没有导入，数据库中的数据没有改变。");
    QSqlDatabase db = DM().mainConnect();
    // The write lock is taken at the start, waiting for a saving station as a save waits; a transaction
    // that read first and asked for the lock at its first insert would fail at once instead.
    ReservingTransaction transaction(db);
    QString beginError;
    if (!DM().isMainConnected() || !transaction.begin(&beginError)) {
        out.message = DM().isMainConnected() ? QStringLiteral("无法开始导入：") + beginError
                                             : QStringLiteral("中心数据库没有连接，无法导入。");
        out.message += QLatin1Char('\n') + nothingChanged;
        out.memo << out.message;
        return out;
    }

    Memo memo;
    Problems problems;
    QString failure;
    QString readError;
    qint64 bytesRead = 0;
    int count = 0;
    int lines = 0;
    bool read = false;
    std::optional<CheckPass> checkPass;
    if (checking)
        checkPass.emplace(kind, path);
    {
        const std::unique_ptr<Sink> sink = sinkFor(kind);
        try {
            if (checkPass)
                checkPass->readStored();
            sink->begin(db);
            read = BoxImportReader::forEachLine(
                path, kind.importDrop,
                [&](const BoxImportReader::Line &line) {
                    ++lines;
                    if (progress && lines % kProgressLines == 0)
                        progress(lines);
                    if (checkPass) {
                        checkPass->line(line);
                        if (checkPass->anyProblem())
                            return;
                    }
                    const std::optional<ParsedLine> parsed = parseLine(kind, line, &memo, &problems);
                    if (!parsed || !sink->accept(*parsed, &problems) || problems.any())
                        return;
                    sink->store(*parsed);
                    ++count;
                },
                &readError, &bytesRead);
            if (read && !problems.any() && !(checkPass && checkPass->anyProblem()))
                sink->finish();
        } catch (const Failure &f) {
            failure = f.text;
        }
    }
    if (progress)
        progress(lines);
    if (failure.isEmpty() && read && checkPass && checkPass->anyProblem()) {
        transaction.rollback();
        return checkPass->outcome();
    }
    QString pdfileError;
    if (kind.writesPdfile && read)
        pdfileError = recordPdfile(typedPath, bytesRead);

    out.memo = memo.lines();
    if (failure.isEmpty() && !read)
        failure = QStringLiteral("无法读取文件") + quoted(path) + QStringLiteral("：") + readError;
    if (failure.isEmpty() && problems.any()) {
        out.memo << problems.listed();
        failure = problems.listed().first();
        if (problems.count() > 1)
            failure += QStringLiteral("（共%1处问题，见导入信息）").arg(problems.count());
    } else if (!failure.isEmpty()) {
        out.memo << failure;
    }
    QString commitError;
    if (failure.isEmpty() && !transaction.commit(&commitError))
        failure = QStringLiteral("提交导入失败：") + commitError;
    if (!failure.isEmpty()) {
        transaction.rollback();
        out.message = failure + QLatin1Char('\n') + nothingChanged;
        return out;
    }
    out.ok = true;
    out.stored = count;
    out.message = QStringLiteral("导入成功！共导入%1条记录。").arg(count);
    // The rows are stored; only the note of which file was read is missing, and the operator must know.
    if (!pdfileError.isEmpty()) {
        const QString notRecorded = QStringLiteral("导入的文件没有记入本机参数：") + pdfileError;
        out.memo << notRecorded;
        out.message += QLatin1Char('\n') + notRecorded;
    }
    return out;
}

} // namespace

const KindInfo &info(Kind kind)
{
    for (const KindInfo &k : kinds()) {
        if (k.kind == kind)
            return k;
    }
    return kinds().first();
}

QList<Kind> allKinds()
{
    QList<Kind> list;
    for (const KindInfo &k : kinds())
        list << k.kind;
    return list;
}

QString confirmationText(const QString &trimmedPath)
{
    return QStringLiteral("您确定导入 ") + trimmedPath + QStringLiteral(" 文件吗 ？");
}

bool echo(const QString &path, QStringList *lines, QString *error, int *lineCount)
{
    Memo memo;
    int count = 0;
    if (!BoxImportReader::forEachLine(
            BoxImportReader::trimmed(path), Drop::Nothing,
            [&](const BoxImportReader::Line &line) {
                ++count;
                memo.add(BoxImportReader::decodeForDisplay(line.bytes, line.encoding));
            },
            error)) {
        *error = QStringLiteral("无法读取文件") + quoted(BoxImportReader::trimmed(path)) +
                 QStringLiteral("：") + *error;
        return false;
    }
    *lines += memo.lines();
    if (lineCount)
        *lineCount = count;
    return true;
}

Outcome check(Kind kind, const QString &path, const std::function<void(int)> &progress)
{
    const KindInfo &k = info(kind);
    if (!k.hasCheckPass) {
        Outcome out;
        out.ok = true;
        return out;
    }
    CheckPass pass(k, path);
    int lines = 0;
    try {
        pass.readStored();
        QString readError;
        const bool read = BoxImportReader::forEachLine(
            BoxImportReader::trimmed(path), k.checkDrop,
            [&](const BoxImportReader::Line &line) {
                if (progress && ++lines % kProgressLines == 0)
                    progress(lines);
                pass.line(line);
            },
            &readError);
        if (!read)
            throw Failure{QStringLiteral("无法读取文件") + quoted(BoxImportReader::trimmed(path)) +
                          QStringLiteral("：") + readError};
    } catch (const Failure &f) {
        return pass.failed(f.text);
    }
    return pass.outcome();
}

Outcome checkAndRun(Kind kind, const QString &typedPath, const std::function<void(int)> &progress)
{
    const KindInfo &k = info(kind);
    if (k.hasCheckPass && k.checkDrop == k.importDrop)
        return importAll(k, typedPath, progress, true);
    const Outcome checked = check(kind, BoxImportReader::trimmed(typedPath), progress);
    if (!checked.ok)
        return checked;
    return run(kind, typedPath, progress);
}

Outcome run(Kind kind, const QString &typedPath, const std::function<void(int)> &progress)
{
    return importAll(info(kind), typedPath, progress);
}

} // namespace BoxImport
