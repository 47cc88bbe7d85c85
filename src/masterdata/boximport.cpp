#include "masterdata/boximport.h"

#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "masterdata/boxchecktables.h"
#include "platform/apperror.h"
#include "platform/inifile.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <functional>
#include <optional>

namespace BoxImport {

using BoxImportReader::Drop;

namespace {

const QString KCsvFilter = QStringLiteral("出货文件(*.csv) (*.csv);;全部文件(*.*) (*)");
const QString KTextFilter = QStringLiteral("出货文件(*.txt) (*.txt);;出货文件(*.csv) (*.csv);;全部文件(*.*) (*)");

Field asRead(const char *column, int blanks = 0) { return {QString::fromUtf8(column), false, blanks}; }
Field cut(const char *column, int blanks = 0) { return {QString::fromUtf8(column), true, blanks}; }

const QList<KindInfo> &kinds()
{
    static const QList<KindInfo> list = {
        {Kind::Shipping, QStringLiteral("TFmoutfile"), QStringLiteral("加载出货信息文件"), KTextFilter, true, false,
         true, Drop::Nothing, Drop::StrayMarks, QStringLiteral("t_pd_packing_check_t"),
         {cut("发货单号"), cut("产品编号"), cut("产品数量"), cut("库位"), cut("合计重量"), cut("箱子型号"), cut("帐号")}},
        {Kind::SpecialProduct, QStringLiteral("TFmunitinputfilecscp"), QStringLiteral("加载特殊产品文件"), KTextFilter,
         false, false, false, Drop::Nothing, Drop::Nothing, QStringLiteral("t_product_list_t"),
         {asRead("产品编号", 3), asRead("开始时间", 2), cut("结束时间", 2)}},
        {Kind::Picker, QStringLiteral("TFmunitinputfile"), QStringLiteral("加载拣货人员文件"), KTextFilter, false, false,
         false, Drop::Nothing, Drop::Nothing, QStringLiteral("t_agein_emp_t"),
         {cut("库位", 2), asRead("摆货人编号", 3), asRead("摆货人姓名", 2), asRead("起始时间", 2), cut("结束时间", 2)}},
        {Kind::Product, QStringLiteral("TFmoutfile_product"), QStringLiteral("加载产品信息文件"), KCsvFilter, false,
         true, true, Drop::StrayMarks, Drop::Quotes, QStringLiteral("t_base_pd_t"),
         {cut("产品编号"), asRead("产品名称"), asRead("条形码", 2), cut("属性", 2)}},
        {Kind::Blacklist, QStringLiteral("TFmunitinputfile_hmd"), QStringLiteral("加载黑名单信息文件"), KTextFilter,
         false, false, false, Drop::Nothing, Drop::Nothing, QStringLiteral("t_black_list_product_t"),
         {asRead("帐号", 3), asRead("起始时间", 2), cut("结束时间", 2)}},
        {Kind::TurnoverBox, QStringLiteral("TFmunitboxreturnfile"), QStringLiteral("加载周转箱文件"), KCsvFilter,
         false, true, true, Drop::StrayMarks, Drop::StrayMarks, QStringLiteral("t_boxreturn_t"),
         {cut("周转箱编号"), cut("重量")}},
        {Kind::PickerPerNote, QStringLiteral("TFmunitinputfile_jhry_fhd"),
         QStringLiteral("加载捡货人员与发货单的关系信息文件"), KTextFilter, false, false, false, Drop::Nothing,
         Drop::Nothing, QStringLiteral("t_jhry_chd_t"), {asRead("发货单号", 3), cut("捡货人员", 2)}},
    };
    return list;
}

QString quoted(const QString &text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

QString lineText(int number) { return QStringLiteral("第%1行").arg(number); }

std::optional<double> fileNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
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
struct ParsedLine {
    int number = 0;
    QStringList values;
};

// Decodes and splits every line; the problems name their lines.
QList<ParsedLine> parseLines(const KindInfo &kind, const QList<BoxImportReader::Line> &lines, QStringList *memo,
                             QStringList *problems)
{
    QList<ParsedLine> parsed;
    const int count = int(kind.fields.size());
    for (const BoxImportReader::Line &line : lines) {
        QString text;
        if (!BoxImportReader::decode(line.bytes, &text)) {
            memo->append(BoxImportReader::decodeForDisplay(line.bytes));
            problems->append(lineText(line.number) + QStringLiteral("不是有效的GBK文本"));
            continue;
        }
        memo->append(text);
        const BoxImportReader::Fields fields = BoxImportReader::split(text, count);
        if (!fields.complete) {
            const int found = int(BoxImportReader::trimmed(text).count(QLatin1Char(','))) + 1;
            problems->append(lineText(line.number) + QStringLiteral("只有%1个字段，应有%2个字段").arg(found).arg(count));
            continue;
        }
        ParsedLine p{line.number, {}};
        for (int i = 0; i < count; ++i) {
            const Field &f = kind.fields.at(i);
            QString v = f.trimmed ? BoxImportReader::trimmed(fields.values.at(i)) : fields.values.at(i);
            if (v.isEmpty())
                v = QString(f.blanksWhenEmpty, QLatin1Char(' '));
            p.values << v;
        }
        parsed << p;
    }
    return parsed;
}

struct Failure {
    QString text;
};

// Runs one look-up on the shared query of the imports; a failure of the database becomes a Failure.
QSqlQuery &lookUp(int number, const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = DM().AQ_cx();
    try {
        if (OpenQueryShowError(q, sql, binds))
            throw Failure{lineText(number) + QStringLiteral("查询数据库失败")};
    } catch (const DbError &e) {
        throw Failure{lineText(number) + QStringLiteral("查询数据库失败：") + e.message()};
    }
    return q;
}

void store(int number, const QString &sql, const QVariantList &binds)
{
    if (!ExecSQLStr(sql, binds))
        throw Failure{lineText(number) + QStringLiteral("写入数据库失败：") + DM().qryExec().lastError().text()};
}

QString insertStatement(const QString &table, const QStringList &columns)
{
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
           QStringLiteral(")");
}

QStringList columnsOf(const KindInfo &kind)
{
    QStringList columns;
    for (const Field &f : kind.fields)
        columns << f.column;
    return columns;
}

QVariantList bindsOf(const QStringList &values)
{
    QVariantList binds;
    for (const QString &v : values)
        binds << v;
    return binds;
}

// --- the shipping file ---

struct ShippingLine {
    int number = 0;
    QStringList values; // 发货单号, 产品编号, 产品数量, 库位, 合计重量, 箱子型号, 帐号
    qlonglong quantity = 0;
    double total = 0;
};

struct Switches {
    bool tolerance = false;  // 5001
    bool boxWeight = false;  // 5002
    bool extraWeight = false; // 5009
};

QString notANumber(int number, const QString &what, const QString &key, const QString &column, const QString &value)
{
    return lineText(number) + QStringLiteral("：") + what + quoted(key) + QStringLiteral("的") + column +
           quoted(value) + QStringLiteral("不是数字");
}

double lookedUpNumber(int number, const QVariant &value, const QString &what, const QString &key, const QString &column,
                      bool blankIsError, bool *blank)
{
    const std::optional<double> v = storedNumber(value, blank);
    if (v)
        return *v;
    if (*blank && !blankIsError)
        return 0;
    throw Failure{notANumber(number, what, key, column, value.toString())};
}

void storeShippingLine(const ShippingLine &line, const Switches &sw)
{
    const int n = line.number;
    const QString &productCode = line.values.at(1);
    const QString &boxType = line.values.at(5);
    const BoxCheckTables::DeliveryNoteParts parts = BoxCheckTables::splitDeliveryNote(line.values.at(0));

    QString upper = QStringLiteral("0");
    QString lower = QStringLiteral("0");
    if (sw.tolerance) {
        QSqlQuery &q = lookUp(n, QStringLiteral("select 准许误差, 误差类型 from t_view_tscpwc_t where 特殊产品编号=?"),
                              {productCode});
        if (q.next()) {
            const QVariant allowed = q.value(0);
            const QString type = q.value(1).toString().trimmed();
            q.finish();
            bool blank = false;
            const double tolerance =
                lookedUpNumber(n, allowed, QStringLiteral("特殊产品"), productCode, QStringLiteral("准许误差"), false, &blank);
            if (!blank) {
                const double limit = type.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0
                                         ? tolerance
                                         : line.total * tolerance / 100;
                upper = BoxCheckTables::plainDecimalText(limit);
                lower = QStringLiteral("-") + upper;
            }
        }
        q.finish();
    }

    double total = line.total;
    if (sw.boxWeight && !boxType.trimmed().isEmpty()) {
        QSqlQuery &q =
            lookUp(n, QStringLiteral("select 重量, 整箱重量增加 from t_standard_set_t where 空箱型号=?"), {boxType});
        if (q.next()) {
            const QVariant weight = q.value(0);
            const QVariant whole = q.value(1);
            q.finish();
            bool blank = false;
            total += lookedUpNumber(n, weight, QStringLiteral("空箱型号"), boxType, QStringLiteral("重量"), true, &blank);
            if (sw.extraWeight)
                total += lookedUpNumber(n, whole, QStringLiteral("空箱型号"), boxType, QStringLiteral("整箱重量增加"), false,
                                        &blank);
        }
        q.finish();
    }

    if (sw.extraWeight && !parts.boxNo.trimmed().isEmpty()) {
        bool blank = false;
        QSqlQuery &own = lookUp(
            n, QStringLiteral("select 附加重量 from t_other_product_set_t where 是非=? and 箱号=? order by 序号"),
            {QStringLiteral("是"), parts.boxNo});
        if (own.next()) {
            const QVariant extra = own.value(0);
            own.finish();
            total += lookedUpNumber(n, extra, QStringLiteral("箱号"), parts.boxNo, QStringLiteral("附加重量"), false, &blank);
        }
        own.finish();

        QSqlQuery &general =
            lookUp(n, QStringLiteral("select 附加重量 from t_other_product_set_t where 是非=? order by 序号"),
                   {QStringLiteral("非")});
        if (general.next()) {
            const QVariant extra = general.value(0);
            general.finish();
            QSqlQuery &excluded = lookUp(
                n, QStringLiteral("select count(*) from t_other_product_set_t where 是非=? and 箱号=?"),
                {QStringLiteral("非"), parts.boxNo});
            const bool isExcluded = excluded.next() && excluded.value(0).toInt() > 0;
            excluded.finish();
            if (!isExcluded)
                total += lookedUpNumber(n, extra, QStringLiteral("箱号"), parts.boxNo, QStringLiteral("附加重量"), false,
                                        &blank);
        }
        general.finish();
    }

    const double perPiece = total / static_cast<double>(line.quantity);
    store(n,
          insertStatement(QStringLiteral("t_pd_packing_check_t"),
                          {QStringLiteral("发货单号"), QStringLiteral("产品编号"), QStringLiteral("产品数量"),
                           QStringLiteral("库位"), QStringLiteral("合计重量"), QStringLiteral("箱子型号"),
                           QStringLiteral("单件重量"), QStringLiteral("订单号"), QStringLiteral("箱号"),
                           QStringLiteral("帐号"), QStringLiteral("导入时间"), QStringLiteral("特殊产品重量上限"),
                           QStringLiteral("特殊产品重量下限")}),
          {line.values.at(0), productCode, line.quantity, line.values.at(3), BoxCheckTables::roundedToText(total),
           boxType, BoxCheckTables::roundedToText(perPiece), parts.orderNo, parts.boxNo, line.values.at(6),
           QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), upper, lower});
}

QList<ShippingLine> shippingLines(const QList<ParsedLine> &parsed, QStringList *problems)
{
    QList<ShippingLine> lines;
    for (const ParsedLine &p : parsed) {
        ShippingLine line{p.number, p.values, 0, 0};
        bool whole = false;
        line.quantity = p.values.at(2).toLongLong(&whole);
        const std::optional<double> total = fileNumber(p.values.at(4));
        if (!whole)
            problems->append(lineText(p.number) + QStringLiteral("的产品数量") + quoted(p.values.at(2)) +
                             QStringLiteral("不是整数"));
        else if (line.quantity == 0)
            problems->append(lineText(p.number) + QStringLiteral("的产品数量为0，无法计算单件重量"));
        if (!total)
            problems->append(lineText(p.number) + QStringLiteral("的合计重量") + quoted(p.values.at(4)) +
                             QStringLiteral("不是数字"));
        if (whole && line.quantity != 0 && total) {
            line.total = *total;
            lines << line;
        }
    }
    return lines;
}

// --- the run ---

// The whole import pass: read, check every line, then store all in one transaction.
Outcome importAll(const KindInfo &kind, const QString &typedPath,
                  const std::function<void(const QList<ParsedLine> &, QStringList *problems,
                                           std::function<void()> *storeAll, int *count)> &prepare)
{
    Outcome out;
    const QString path = BoxImportReader::trimmed(typedPath);

    IniFile locPara;
    std::function<void(qint64)> record;
    if (kind.writesPdfile) {
        locPara.load(LocPara::filePath());
        record = [&](qint64 bytesRead) {
            locPara.writeString(QStringLiteral("pdfile"), QStringLiteral("currfilename"), typedPath);
            locPara.writeString(QStringLiteral("pdfile"), QStringLiteral("maxfilesize"), QString::number(bytesRead));
            locPara.save();
        };
    }
    const BoxImportReader::FileLines file = BoxImportReader::read(path, kind.importDrop, record);
    if (!file.ok) {
        out.message = QStringLiteral("无法读取文件") + quoted(path) + QStringLiteral("：") + file.error;
        out.memo << out.message;
        return out;
    }

    QStringList problems;
    const QList<ParsedLine> parsed = parseLines(kind, file.lines, &out.memo, &problems);
    std::function<void()> storeAll;
    int count = 0;
    prepare(parsed, &problems, &storeAll, &count);
    const QString nothingChanged = QStringLiteral("文件没有导入，数据库中的数据没有改变。");
    if (!problems.isEmpty()) {
        out.memo << problems;
        out.message = problems.first();
        if (problems.size() > 1)
            out.message += QStringLiteral("（共%1处问题，见导入信息）").arg(problems.size());
        out.message += QLatin1Char('\n') + nothingChanged;
        return out;
    }

    QSqlDatabase db = DM().mainConnect();
    if (!DM().isMainConnected() || !db.transaction()) {
        out.message = DM().isMainConnected() ? QStringLiteral("无法开始导入：") + db.lastError().text()
                                             : QStringLiteral("中心数据库没有连接，无法导入。");
        out.message += QLatin1Char('\n') + nothingChanged;
        out.memo << out.message;
        return out;
    }
    try {
        storeAll();
        DM().AQ_cx().finish();
        if (!db.commit())
            throw Failure{QStringLiteral("提交导入失败：") + db.lastError().text()};
    } catch (const Failure &f) {
        DM().AQ_cx().finish();
        db.rollback();
        out.message = f.text + QLatin1Char('\n') + nothingChanged;
        out.memo << f.text;
        return out;
    }
    out.ok = true;
    out.stored = count;
    out.message = QStringLiteral("导入成功！共导入%1条记录。").arg(count);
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

bool echo(const QString &path, QStringList *lines, QString *error)
{
    const BoxImportReader::FileLines file = BoxImportReader::read(BoxImportReader::trimmed(path), Drop::Nothing);
    if (!file.ok) {
        *error = QStringLiteral("无法读取文件") + quoted(BoxImportReader::trimmed(path)) + QStringLiteral("：") + file.error;
        return false;
    }
    for (const BoxImportReader::Line &line : file.lines)
        lines->append(BoxImportReader::decodeForDisplay(line.bytes));
    return true;
}

Outcome check(Kind kind, const QString &path)
{
    Outcome out;
    const KindInfo &k = info(kind);
    if (!k.hasCheckPass) {
        out.ok = true;
        return out;
    }
    const BoxImportReader::FileLines file = BoxImportReader::read(BoxImportReader::trimmed(path), k.checkDrop);
    if (!file.ok) {
        out.message = QStringLiteral("无法读取文件") + quoted(BoxImportReader::trimmed(path)) + QStringLiteral("：") +
                      file.error;
        out.memo << out.message;
        return out;
    }
    int problems = 0;
    QSet<QString> seen;
    try {
        for (const BoxImportReader::Line &line : file.lines) {
            const QString text = BoxImportReader::decodeForDisplay(line.bytes);
            out.memo << text;
            const BoxImportReader::Fields f = BoxImportReader::split(text, int(k.fields.size()));
            const QString key = BoxImportReader::trimmed(f.values.at(0));
            if (kind == Kind::Product) {
                if (key.isEmpty()) {
                    out.memo << QStringLiteral("产品编号:") + key + QStringLiteral("没有，数据不完整，请查对!");
                    ++problems;
                }
                if (f.values.at(1).isEmpty()) {
                    out.memo << QStringLiteral("产品编号:") + key + QStringLiteral("产品名称没有，数据不完整，请查对!");
                    ++problems;
                }
                continue;
            }
            if (key.isEmpty()) {
                out.memo << QStringLiteral("周转箱编号没有，数据不完整，请查对!");
                ++problems;
            }
            if (BoxImportReader::trimmed(f.values.at(1)).isEmpty()) {
                out.memo << QStringLiteral("周转箱编号:") + key + QStringLiteral("重量没有，数据不完整，请查对!");
                ++problems;
            }
            if (key.isEmpty())
                continue;
            // A number listed twice in the file would fail at its second insert: refuse it here.
            bool duplicate = seen.contains(key.toLower());
            seen.insert(key.toLower());
            if (!duplicate) {
                QSqlQuery &q = lookUp(line.number, QStringLiteral("select count(*) from t_boxreturn_t where 周转箱编号=?"),
                                      {key});
                duplicate = q.next() && q.value(0).toInt() > 0;
                q.finish();
            }
            if (duplicate) {
                out.memo << QStringLiteral("周转箱编号'") + key + QStringLiteral("'重复，请查对!");
                ++problems;
            }
        }
    } catch (const Failure &f) {
        out.message = f.text;
        out.memo << f.text;
        return out;
    }
    if (problems > 0) {
        out.memo << QStringLiteral("共有") + QString::number(problems) +
                        (kind == Kind::Product ? QStringLiteral("条产品信息有问题，请查对!")
                                               : QStringLiteral("条周转箱信息有问题，请查对!"));
        return out;
    }
    out.ok = true;
    return out;
}

Outcome run(Kind kind, const QString &typedPath)
{
    const KindInfo &k = info(kind);
    switch (kind) {
    case Kind::Shipping:
        return importAll(k, typedPath, [](const QList<ParsedLine> &parsed, QStringList *problems,
                                          std::function<void()> *storeAll, int *count) {
            const QList<ShippingLine> lines = shippingLines(parsed, problems);
            *count = int(lines.size());
            *storeAll = [lines]() {
                Switches sw;
                const auto read = [](const char *code) {
                    bool ok = false;
                    QString error;
                    const bool on = BoxCheckTables::switchIsOn(QString::fromLatin1(code), &ok, &error);
                    if (!ok)
                        throw Failure{QStringLiteral("读取设置%1失败：").arg(QLatin1String(code)) + error};
                    return on;
                };
                sw.tolerance = read("5001");
                sw.boxWeight = read("5002");
                sw.extraWeight = read("5009");
                for (const ShippingLine &line : lines)
                    storeShippingLine(line, sw);
            };
        });
    case Kind::Product:
        return importAll(k, typedPath, [](const QList<ParsedLine> &parsed, QStringList *problems,
                                          std::function<void()> *storeAll, int *count) {
            for (const ParsedLine &p : parsed) {
                if (p.values.at(0).isEmpty() || p.values.at(1).isEmpty())
                    problems->append(lineText(p.number) + QStringLiteral("没有产品编号或产品名称"));
            }
            *count = int(parsed.size());
            *storeAll = [parsed]() {
                for (const ParsedLine &p : parsed) {
                    QSqlQuery &q =
                        lookUp(p.number, QStringLiteral("select count(*) from t_base_pd_t where 产品编号=?"), {p.values.at(0)});
                    const bool exists = q.next() && q.value(0).toInt() > 0;
                    q.finish();
                    if (exists)
                        store(p.number, QStringLiteral("update t_base_pd_t set 产品名称=?, 条形码=?, 属性=? where 产品编号=?"),
                              {p.values.at(1), p.values.at(2), p.values.at(3), p.values.at(0)});
                    else
                        store(p.number, insertStatement(QStringLiteral("t_base_pd_t"), columnsOf(info(Kind::Product))),
                              bindsOf(p.values));
                }
            };
        });
    case Kind::TurnoverBox:
        return importAll(k, typedPath, [](const QList<ParsedLine> &parsed, QStringList *problems,
                                          std::function<void()> *storeAll, int *count) {
            QList<QPair<int, QPair<QString, double>>> rows;
            for (const ParsedLine &p : parsed) {
                const std::optional<double> weight = fileNumber(p.values.at(1));
                if (p.values.at(0).isEmpty())
                    problems->append(lineText(p.number) + QStringLiteral("没有周转箱编号"));
                if (!weight)
                    problems->append(lineText(p.number) + QStringLiteral("的重量") + quoted(p.values.at(1)) +
                                     QStringLiteral("不是数字"));
                else
                    rows.append({p.number, {p.values.at(0), *weight}});
            }
            *count = int(rows.size());
            *storeAll = [rows]() {
                for (const auto &row : rows) {
                    store(row.first, QStringLiteral("insert into t_boxreturn_t (周转箱编号, 重量) values (?, ?)"),
                          {row.second.first, row.second.second});
                    WriteOperateLog(QStringLiteral("0409"), QStringLiteral("8 "));
                }
            };
        });
    case Kind::SpecialProduct:
    case Kind::Picker:
    case Kind::Blacklist:
    case Kind::PickerPerNote:
        break;
    }
    return importAll(k, typedPath, [&k](const QList<ParsedLine> &parsed, QStringList *,
                                        std::function<void()> *storeAll, int *count) {
        *count = int(parsed.size());
        const QString sql = insertStatement(k.table, columnsOf(k));
        *storeAll = [parsed, sql]() {
            for (const ParsedLine &p : parsed)
                store(p.number, sql, bindsOf(p.values));
        };
    });
}

} // namespace BoxImport
