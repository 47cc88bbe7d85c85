/*
 * Checks the list builders against a fresh program folder for each slot. init creates Dict_Test
 * with three rows and five dict_sz caption rows. Each slot then loads captions with
 * LoadFieldCaptions, builds statements with ListStatements, or opens lists with
 * OpenCaptionedSelect, either into the shared WindowedListModel or into a plain QSqlQuery. The
 * dict_sz rows decide which columns show, in what order and under which titles, so every expected
 * column list, title and SQL text below follows from what init seeds. Other slots cover KeyExists,
 * TranslateThreeColumns, LookupByTwoLikes and the product and employee name readers, including how
 * each one behaves when its table or the connection is missing.
 */
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/listbuilders.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>

#include <memory>

// A dictionary-like table with its column dictionary rows: shown columns out of insertion order,
// one hidden column and one row that names a column the table does not have.
class TestListBuilders : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Shared by the slots that open lists. cleanup clears it after each slot, so every slot starts
    // from an empty model.
    WindowedListModel m_list; // a form's list

    // Writes one dict_sz row. bm names the table, jdywmc the column, jdzwmc its caption, xh its
    // place in the list and bz whether it is shown. init passes √ for shown columns and × for the
    // hidden one, and the expected lists hold only the √ rows, ordered by xh. lb, tzm and zwm are
    // written empty.
    void addCaption(const QString &table, const QString &column, const QString &caption, int xh,
                    const QString &shown = QStringLiteral("√"))
    {
        SqlKit::exec(
            QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) values (?, ?, ?, "
                           "?, ?, '', '', '')"),
            {table, column, caption, xh, shown});
    }
    // The list of `table` by `key` under its captions, as a form owns it.
    static ListSource list(const QString &table, const QString &key, bool descending = false)
    {
        // Only the table, the order column and the direction are set by hand. LoadFieldCaptions
        // fills in columns and titles from dict_sz. Its boolean result is dropped here, so slots
        // that need to check it call LoadFieldCaptions themselves.
        ListSource source;
        source.table = table;
        source.orderColumn = key;
        source.descending = descending;
        LoadFieldCaptions(table, &source);
        return source;
    }

private slots:
    // Another station writing the live weight must not wait behind a long list shown on this one.
    void aLongListLeavesTheDatabaseFileUnlocked()
    {
        // The same insert text and column order as init. The extra rows make the list long enough
        // to span many fetches.
        const QString insert =
            QStringLiteral("insert into Dict_Test (编码, 名称, 助记符, 备注) values (?, ?, ?, ?)");
        // All 600 inserts run inside one transaction and commit together. With the three rows from
        // init, the list then holds 603.
        QVERIFY(DM().mainConnect().transaction());
        for (int i = 0; i < 600; ++i)
            SqlKit::exec(insert, {QStringLiteral("x%1").arg(i), QStringLiteral("单位%1").arg(i), QString(),
                                  QString()});
        QVERIFY(DM().mainConnect().commit());
        // The list must be open and report all 603 rows before the other connection tries its
        // write.
        OpenCaptionedSelect(&m_list, list(QStringLiteral("Dict_Test"), QStringLiteral("编码")));
        QCOMPARE(m_list.rowCount(), 603);

        {
            // A second connection to the same database file, under its own name, stands for
            // another station.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
            other.setDatabaseName(m_folder->databasePath());
            // With a busy timeout of zero, SQLite fails the update at once instead of waiting if
            // this station's open list still holds a read lock on the file. The slot then fails
            // rather than hangs.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery write(other);
            // On failure, the driver's error text is printed.
            QVERIFY2(write.exec(QStringLiteral("update temp_weight set weight = 12000")),
                     qPrintable(write.lastError().text()));
            // The statement is finished and the connection closed before the block ends, so
            // nothing still uses the connection when its name is removed.
            write.finish();
            other.close();
        }
        // Called outside the block, after the QSqlDatabase and QSqlQuery copies have been
        // destroyed. Qt warns when a connection that is being removed is still referenced.
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
    }

    // Runs before every slot. It creates a fresh program folder and connection, a Dict_Test table
    // with four columns, five caption rows and three data rows.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        SqlKit::exec(
            QStringLiteral("create table Dict_Test (编码 varchar(10), 名称 varchar(50), 助记符 varchar(10), "
                           "备注 varchar(50))"));
        // Captions are inserted out of xh order (2, 1, 3, 4, 5). The expected lists run 编码, 名称,
        // 助记符, which shows the builders sort by xh and not by insertion. The padding in " 单位名称 "
        // and " 编码 " appears in no expected title or column, so both the column names and the
        // captions are trimmed.
        addCaption(QStringLiteral("Dict_Test"), QStringLiteral("名称"), QStringLiteral(" 单位名称 "), 2);
        addCaption(QStringLiteral("Dict_Test"), QStringLiteral(" 编码 "), QStringLiteral("编码"), 1);
        // 备注 is hidden with ×, so no expected column list contains it.
        addCaption(QStringLiteral("Dict_Test"), QStringLiteral("备注"), QStringLiteral("备注"), 3,
                   QStringLiteral("×"));
        addCaption(QStringLiteral("Dict_Test"), QStringLiteral("助记符"), QStringLiteral("助记码"), 4);
        // The column text of this row is a piece of SQL, not a column of Dict_Test. No expected
        // column list or statement contains it, so the builders leave it out instead of pasting it
        // into the select.
        addCaption(QStringLiteral("Dict_Test"), QStringLiteral("1 as x from OperateLog --"),
                   QStringLiteral("坏行"), 5);
        const QString insert =
            QStringLiteral("insert into Dict_Test (编码, 名称, 助记符, 备注) values (?, ?, ?, ?)");
        // Three rows, 01 to 03. The name of 02 contains a single quote, which later slots bind and
        // compare as a plain value.
        SqlKit::exec(insert,
                     {QStringLiteral("01"), QStringLiteral("东方钢铁"), QStringLiteral("DFGT"), QString()});
        SqlKit::exec(insert, {QStringLiteral("02"), QStringLiteral("O'Brien 运输"), QStringLiteral("OBYS"),
                              QString()});
        SqlKit::exec(insert,
                     {QStringLiteral("03"), QStringLiteral("东海物流"), QStringLiteral("DHWL"), QString()});
        // Clears what earlier slots showed, so each slot's check of MessageLayer::shown sees only
        // its own messages.
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        // The list is cleared first, while the folder and the connection it read from still exist.
        m_list.clear();
        m_folder.reset();
    }

    // The table is named in lower case here, while dict_sz holds Dict_Test, yet the captions still
    // load, so the match on bm ignores case. The result is ordered by xh, skips the hidden 备注 and
    // the row that names no real column, and trims the padded names and captions.
    void captionsInOrderOfShownColumnsOnly()
    {
        ListSource source;
        QVERIFY(LoadFieldCaptions(QStringLiteral("dict_test"), &source));
        QCOMPARE(source.columns,
                 QStringList({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("助记符")}));
        QCOMPARE(source.titles,
                 QStringList({QStringLiteral("编码"), QStringLiteral("单位名称"), QStringLiteral("助记码")}));
    }

    // Columns and titles set beforehand are replaced, not appended to. OperateLog yields no shown
    // captions here, so both lists come back empty while the call still returns true: an empty
    // caption set counts as a successful load.
    void captionsReplacedWhole()
    {
        ListSource source;
        source.columns =
            QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        source.titles = source.columns;
        QVERIFY(LoadFieldCaptions(QStringLiteral("OperateLog"), &source));
        QVERIFY(source.columns.isEmpty());
        QVERIFY(source.titles.isEmpty());
    }

    // Descending by 编码 puts 03 first. Column 1 of the record is named by its caption 单位名称, not by
    // the column name 名称. A successful open shows no message.
    void listsUnderCaptions()
    {
        WindowedListModel *model = &m_list;
        OpenCaptionedSelect(model, list(QStringLiteral("Dict_Test"), QStringLiteral("编码"), true));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->record().fieldName(1), QStringLiteral("单位名称"));
        QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("03"));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void captionWithQuoteOrBracketStillLists_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        // Qt's SQLite driver drops double quotes from the names of result columns.
        QTest::newRow("double quote") << QStringLiteral("名称\"全称\"") << QStringLiteral("名称全称");
        // Single quotes, brackets, a SQL line comment and a dot in a caption all come through
        // unchanged as the result column's name.
        QTest::newRow("single quote") << QStringLiteral("O'名称") << QStringLiteral("O'名称");
        QTest::newRow("brackets") << QStringLiteral("[名称]") << QStringLiteral("[名称]");
        QTest::newRow("comment and dot") << QStringLiteral("No. -- 名称") << QStringLiteral("No. -- 名称");
    }
    // The caption of 名称 is replaced before the list opens. Whatever the caption holds, the select
    // still returns all three rows, and row 1, column 1 still reads O'Brien 运输. The caption
    // therefore goes into the statement only as a quoted alias and never cuts the statement short.
    void captionWithQuoteOrBracketStillLists()
    {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        SqlKit::exec(QStringLiteral("update dict_sz set jdzwmc=? where bm='Dict_Test' and jdywmc='名称'"),
                     {caption});
        WindowedListModel *model = &m_list;
        OpenCaptionedSelect(model, list(QStringLiteral("Dict_Test"), QStringLiteral("编码")));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->record().fieldName(1), title);
        QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("O'Brien 运输"));
    }

    // source.where brings its own word where and its own padding. The two binds fill its two ? in
    // order, so 名称 matches row 02 and 编码 matches row 03, and the rows come back in ascending 编码
    // order.
    void selectionValuesAreBound()
    {
        ListSource source = list(QStringLiteral("Dict_Test"), QStringLiteral("编码"));
        source.where = QStringLiteral("  where  名称=? or 编码=?  ");
        source.binds = {QStringLiteral("O'Brien 运输"), QStringLiteral("03")};
        WindowedListModel *model = &m_list;
        OpenCaptionedSelect(model, source);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("02"));
        QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("03"));
    }

    // With every dict_sz row of Dict_Test marked ×, there is no column to select. The model stays
    // empty with no columns and no message is shown. The error log file must exist afterwards, so
    // the failure goes to the log instead of a message box.
    void noShownColumnsFailsQuietly()
    {
        SqlKit::exec(QStringLiteral("update dict_sz set bz='×' where bm='Dict_Test'"));
        WindowedListModel *model = &m_list;
        OpenCaptionedSelect(model, list(QStringLiteral("Dict_Test"), QStringLiteral("编码")));
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);
        QVERIFY(MessageLayer::shown().isEmpty());
        QFile log(ErrorLog::filePath());
        QVERIFY(log.exists());
    }

    // The same builder can fill a plain QSqlQuery on the main connection. The query comes back
    // active and positioned before its first row. Its third column is named by the caption 助记码,
    // and ascending order by 编码 makes the first row 01.
    void cxListInItsOwnQuery()
    {
        QSqlQuery cx(DM().mainConnect());
        OpenCaptionedSelect(cx, list(QStringLiteral("Dict_Test"), QStringLiteral("编码")));
        QVERIFY(cx.isActive());
        QCOMPARE(cx.record().fieldName(2), QStringLiteral("助记码"));
        QVERIFY(cx.next());
        QCOMPARE(cx.value(0).toString(), QStringLiteral("01"));
    }

    void keyExists_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exists");
        QTest::newRow("present") << QStringLiteral("02") << true;
        QTest::newRow("absent") << QStringLiteral("09") << false;
        // The value is bound as a whole, so the quotes and the or-clause are part of the key being
        // looked for, and no row has that key.
        QTest::newRow("quote is a value") << QStringLiteral("0' or '1'='1") << false;
    }
    // KeyExists looks the value up in the source's order column. The exact expected text shows a
    // select over the whole table with the value bound to ? and no order clause; it is compared
    // character for character, including the double space before where.
    void keyExists()
    {
        QFETCH(QString, value);
        QFETCH(bool, exists);
        const ListSource source = list(QStringLiteral("Dict_Test"), QStringLiteral("编码"));
        QCOMPARE(KeyExists(source, value), exists);
        QCOMPARE(ListStatements::keyExists(source, value).sql,
                 QStringLiteral("select * from Dict_Test  where 编码=?"));
    }

    // A form's own source lists under its captions, in its order, with its selection bound.
    void aSourceListsInItsOwnOrder_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("first");
        // The shown columns, each aliased to its caption in double quotes. An empty where adds
        // nothing; a given where follows the table after one space; then order by the key, with
        // two spaces before DESC when descending.
        const QString columns = QStringLiteral(
            "select 编码 as \"编码\",名称 as \"单位名称\",助记符 as \"助记码\" from Dict_Test");
        QTest::newRow("whole table, newest first")
            << QString() << QVariantList() << true << columns + QStringLiteral(" order by 编码  DESC")
            << QStringLiteral("03");
        QTest::newRow("whole table, oldest first")
            << QString() << QVariantList() << false << columns + QStringLiteral(" order by 编码")
            << QStringLiteral("01");
        // The selection leaves out 01, so 02 comes first in ascending order.
        QTest::newRow("selection") << QStringLiteral("where 编码<>?") << QVariantList{QStringLiteral("01")}
                                   << false << columns + QStringLiteral(" where 编码<>? order by 编码")
                                   << QStringLiteral("02");
        // Only 东方钢铁 (01) and 东海物流 (03) match 东%, and descending order puts 03 first.
        QTest::newRow("selection, newest first")
            << QStringLiteral("where 名称 like ?") << QVariantList{QStringLiteral("东%")} << true
            << columns + QStringLiteral(" where 名称 like ? order by 编码  DESC") << QStringLiteral("03");
    }
    // The source is built by hand rather than through list(), so the result of LoadFieldCaptions
    // can be checked. The built statement's text and binds are compared first. The same source is
    // then opened and probed with KeyExists.
    void aSourceListsInItsOwnOrder()
    {
        QFETCH(QString, where);
        QFETCH(QVariantList, binds);
        QFETCH(bool, descending);
        QFETCH(QString, sql);
        QFETCH(QString, first);
        ListSource source;
        source.table = QStringLiteral("Dict_Test");
        source.orderColumn = QStringLiteral("编码");
        source.descending = descending;
        source.where = where;
        source.binds = binds;
        QVERIFY(LoadFieldCaptions(source.table, &source));
        QCOMPARE(source.titles,
                 QStringList({QStringLiteral("编码"), QStringLiteral("单位名称"), QStringLiteral("助记码")}));
        const BoundStatement statement = ListStatements::captionedSelect(DM().mainConnect(), source);
        QCOMPARE(statement.sql, sql);
        QCOMPARE(statement.binds, binds);
        WindowedListModel *model = &m_list;
        OpenCaptionedSelect(model, source);
        QCOMPARE(model->data(model->index(0, 0)).toString(), first);
        QCOMPARE(model->record().fieldName(1), QStringLiteral("单位名称"));
        // 02 is found even in the 东% selection, which leaves 02 out of the list. The key check
        // therefore reads the whole table and ignores source.where.
        QVERIFY(KeyExists(source, QStringLiteral("02")));
        QVERIFY(!KeyExists(source, QStringLiteral("0' or '1'='1")));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // The read fails on a table that does not exist. KeyExists then returns false instead of
    // throwing, unlike LookupByTwoLikes further down.
    void keyExistsFalseWhenReadFails()
    {
        ListSource source;
        source.table = QStringLiteral("NoSuchTable");
        source.orderColumn = QStringLiteral("编码");
        QVERIFY(!KeyExists(source, QStringLiteral("01")));
    }

    // Each non-empty column name that has a caption in dict_sz is replaced by that caption: 名称
    // becomes 单位名称, and 编码 keeps 编码 because its caption is the same text. An empty name stays
    // empty. On the second call, 全称 is not a column of Dict_Test and is left as given, while 助记符
    // becomes 助记码.
    void translateThreeColumns()
    {
        const QString table = QStringLiteral("Dict_Test");
        QString code = QStringLiteral("编码");
        QString name = QStringLiteral("名称");
        QString mnemonic;
        TranslateThreeColumns(table, &code, &name, &mnemonic);
        QCOMPARE(code, QStringLiteral("编码"));
        QCOMPARE(name, QStringLiteral("单位名称"));
        QCOMPARE(mnemonic, QString());
        mnemonic = QStringLiteral("助记符");
        name = QStringLiteral("全称");
        TranslateThreeColumns(table, &code, &name, &mnemonic);
        QCOMPARE(name, QStringLiteral("全称"));
        QCOMPARE(mnemonic, QStringLiteral("助记码"));
    }

    // Both values are trimmed and matched with like %value%, one against the code column and one
    // against the mnemonic column, joined by or. The result is the name when exactly one row
    // matches, -1 when several rows match and 0 when none does.
    void lookupByTwoLikes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("result");
        QTest::newRow("one row by code")
            << QStringLiteral(" 01 ") << QStringLiteral("zzz") << QStringLiteral("东方钢铁");
        // obys finds OBYS because SQLite's like ignores case for ASCII letters.
        QTest::newRow("one row by mnemonic")
            << QStringLiteral("zzz") << QStringLiteral("obys") << QStringLiteral("O'Brien 运输");
        // 0 occurs in all three codes, so all three rows match and the result is -1.
        QTest::newRow("several rows") << QStringLiteral("0") << QStringLiteral("zzz") << QStringLiteral("-1");
        QTest::newRow("no row") << QStringLiteral("zzz") << QStringLiteral("yyy") << QStringLiteral("0");
        // Two empty values become %% and match every row.
        QTest::newRow("empty matches every row") << QString() << QString() << QStringLiteral("-1");
        // The text is bound, so like searches for it literally and finds nothing.
        QTest::newRow("quote is a value")
            << QStringLiteral("' or 1=1 --") << QStringLiteral("x") << QStringLiteral("0");
    }
    void lookupByTwoLikes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, result);
        QCOMPARE(LookupByTwoLikes(QStringLiteral("Dict_Test"), QStringLiteral("编码"), QStringLiteral("名称"),
                                  first, QStringLiteral("助记符"), second),
                 result);
    }

    // Only the statement is built, so the table need not exist. It selects the name column and
    // joins the two like tests with or. Both values are trimmed and wrapped in % before binding: "
    // 钢 " becomes %钢%.
    void lookupByTwoLikesStatement()
    {
        const BoundStatement s = ListStatements::twoLikes(
            QStringLiteral("Dict_HWName"), QStringLiteral("编码"), QStringLiteral("品名"),
            QStringLiteral(" 钢 "), QStringLiteral("助记符"), QStringLiteral("G"));
        QCOMPARE(s.sql, QStringLiteral("select 品名 from Dict_HWName where 编码 like ? or 助记符 like ?"));
        QCOMPARE(s.binds, QVariantList({QStringLiteral("%钢%"), QStringLiteral("%G%")}));
    }

    // Unlike KeyExists and the name readers, a failed read here reaches the caller as a DbError.
    void lookupByTwoLikesPassesDatabaseErrors()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, LookupByTwoLikes(QStringLiteral("NoSuchTable"), QStringLiteral("a"),
                                                           QStringLiteral("b"), QStringLiteral("x"),
                                                           QStringLiteral("c"), QStringLiteral("y")));
    }

    // Names are trimmed on the way out, so '  螺纹钢  ' reads back as 螺纹钢. A code with no row gives a
    // single space, which tells "no such row" apart from the empty string that a failed read gives
    // in the next slot.
    void productAndEmployeeNames()
    {
        SqlKit::exec(
            QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称) values ('P01', ' 螺纹钢  ')"));
        SqlKit::exec(QStringLiteral("insert into t_yzxm_t (员工编号, 姓名) values ('E01', '张三 ')"));
        QCOMPARE(GetProductName(QStringLiteral("P01")), QStringLiteral("螺纹钢"));
        QCOMPARE(GetProductName(QStringLiteral("P99")), QStringLiteral(" "));
        QCOMPARE(GetEmployeeName(QStringLiteral("E01")), QStringLiteral("张三"));
        QCOMPARE(GetEmployeeName(QStringLiteral("E99")), QStringLiteral(" "));
    }

    // Renaming both tables away makes every read fail. Both readers then return an empty QString
    // instead of throwing.
    void namesEmptyWhenReadFails()
    {
        SqlKit::exec(QStringLiteral("alter table t_base_pd_t rename to t_base_pd_t_away"));
        SqlKit::exec(QStringLiteral("alter table t_yzxm_t rename to t_yzxm_t_away"));
        QCOMPARE(GetProductName(QStringLiteral("P01")), QString());
        QCOMPARE(GetEmployeeName(QStringLiteral("E01")), QString());
    }

    // With the main connection closed, loading captions returns false, shows exactly one message
    // and leaves the columns empty.
    void withoutConnectionNothingListed()
    {
        DM().closeMain();
        ListSource source;
        QVERIFY(!LoadFieldCaptions(QStringLiteral("Dict_Test"), &source));
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(source.columns.isEmpty());
    }
};

// Runs under a QCoreApplication, so nothing in these slots may create a widget.
QTEST_GUILESS_MAIN(TestListBuilders)
#include "test_listbuilders.moc"
