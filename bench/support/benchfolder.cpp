/*
 * Makes a fresh SQLite database file in a temporary folder, points the program folder there, and
 * opens the file through the data module as the main or the local connection, or leaves it closed.
 * A failure leaves its reason in m_error instead of ending the program. The fill functions add
 * generated weighing records with one insert each, counting rows with a recursive statement and
 * spreading them over consecutive days.
 */
#include "benchfolder.h"

#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "platform/programfolder.h"
#include "platform/schemabuilder.h"

BenchFolder::BenchFolder(Open open)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    ProgramFolder::setOverride(m_dir.path());
    m_path = m_dir.filePath(QStringLiteral("LocDB.mdb"));
    QString error;
    if (!SchemaBuilder::createSqliteFile(m_path, &error)) {
        m_error = error.isEmpty() ? QStringLiteral("the database cannot be made") : error;
        return;
    }
    if (open == Open::None)
        return;
    createDataModule();
    const QString connection = LocPara::accessConnectionString(m_path, QString());
    const bool opened =
        open == Open::Main ? DM().openMain(connection, &error) : DM().openLocal(connection, &error);
    if (!opened)
        m_error = error.isEmpty() ? QStringLiteral("the database cannot be opened") : error;
}

bool BenchFolder::openMain()
{
    createDataModule();
    // Any main connection is closed and the override set back to this folder before reopening, so
    // the main connection ends up on this file.
    DM().closeMain();
    ProgramFolder::setOverride(m_dir.path());
    QString error;
    if (DM().openMain(LocPara::accessConnectionString(m_path, QString()), &error))
        return true;
    m_error = error.isEmpty() ? QStringLiteral("the database cannot be opened") : error;
    return false;
}

bool fillWeighingsByDay(const QString &columns, const QString &values, int records, const QVariantList &binds)
{
    // The record count is bound first, as the recursion's limit, and binds then fill the markers
    // in values. The day is i / 800 in whole numbers, so rows 1 to 799 fall on 2020-01-01 and rows
    // 800 to 1599 on the next day.
    return ExecSQLStr(
        QStringLiteral("insert into DICT_CZJL (%1) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                       "select %2 "
                       "from (select i, date('2020-01-01', '+' || (i / 800) || ' days') as d from n)")
            .arg(columns, values),
        QVariantList{records} + binds);
}

bool fillWeighingsOverDays(const QString &columns, const QString &values, int records, int days,
                           const QString &firstDay, const QVariantList &binds)
{
    // Ceiling division, at least one a day: 1000 records over 3 days gives 334 a day, so rows
    // 1–334, 335–668 and 669–1000 each share a day and the last day holds 332.
    const int perDay = qMax(1, (records + days - 1) / days);
    return ExecSQLStr(
        QStringLiteral("insert into DICT_CZJL (%1) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                       "select %2 "
                       "from (select i, date(?, '+' || ((i - 1) / ?) || ' days') as d from n)")
            .arg(columns, values),
        QVariantList{records} + binds + QVariantList{firstDay, perDay});
}

// 品名 cycles over 40 goods and the ticket number 'B' || (20000000 + i) differs for every row; the
// scale is the only bound value.
bool fillEveryFieldWeighingsByDay(int records, const QString &scale)
{
    return fillWeighingsByDay(
        QStringLiteral(
            "称重时间2, 称重时间1, 称重日期, 磅单号, 车号, 业务类别, 品名, 规格, 供货单位, 运货单位, "
            "提货单位, 重量单位, 毛重, 净重, 皮重, 结算重量, 单价, 金额, 司磅员1, 司磅员2, 秤号1, 备注, "
            "班次, 是否完成"),
        QStringLiteral(
            "d || ' 09:30:00', d || ' 09:10:00', d, 'B' || (20000000 + i), '苏A' || (10000 + i % "
            "90000), '采购', '螺纹钢' || (i % 40), 'HRB400', '供货单位' || (i % 300), '运输公司' || "
            "(i % 50), '提货单位' || (i % 200), '吨', 30 + i % 20, 20 + i % 15, 10 + i % 5, 20 + i "
            "% 15, 3500.5, 70010.0, '司磅员' || (i % 8), '司磅员' || (i % 7), ?, '', '白班', '是'"),
        records, {scale});
}
