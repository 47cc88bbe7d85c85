/*
 * Tests a form that lists a table's columns from the dict_sz rows under bm 'Dict_Test', toggles
 * each column's shown mark (bz), moves its position (xh) and applies the chosen columns to a
 * windowed list. Before each test, init builds a fresh program folder and connection, the
 * Dict_Test table and its dict_sz rows. Each test then opens the form over m_source and m_list,
 * selects a row by column name and calls one action. It checks the stored rows, the form's row
 * model and any messages shown. cleanup releases the form before the list it was given, then the
 * runner and the folder.
 */
#include "frame/columnchooser.h"
#include "frame/datamodule.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QLabel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <memory>

// A dictionary-like table of twelve columns at positions 1 to 12 (备注 hidden), its key 编码, one
// column captioned like a weighing column that no list may hide, and two rows.
class TestColumnChooser : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Rebuilt by openForm; it is handed a raw pointer to m_list, so cleanup resets it first.
    std::unique_ptr<ColumnChooserForm> m_form;
    // The caller's list of the table.
    ListSource m_source;
    std::unique_ptr<WindowedListModel> m_list;

    // Index i holds the column at position i + 1; init gives 磅号 the caption 磅单号 and marks 备注
    // hidden (×).
    const QStringList m_columns{QStringLiteral("编码"),   QStringLiteral("名称"),   QStringLiteral("磅号"),
                                QStringLiteral("助记符"), QStringLiteral("地址"),   QStringLiteral("电话"),
                                QStringLiteral("联系人"), QStringLiteral("备注"),   QStringLiteral("字段9"),
                                QStringLiteral("字段10"), QStringLiteral("字段11"), QStringLiteral("字段12")};

    // The stored mark for one column: √ shown, × hidden, or whatever a test wrote there.
    QString shownFlag(const QString &column)
    {
        return SqlKit::text(QStringLiteral("select bz from dict_sz where bm='Dict_Test' and jdywmc=?"),
                            {column});
    }
    // The columns in display order, each with its position: "编码:1".
    QStringList order()
    {
        QSqlQuery q(DM().mainConnect());
        // Ties in position fall back to the name, so rows sharing a position still compare in a
        // fixed order.
        q.exec(QStringLiteral("select jdywmc, xh from dict_sz where bm='Dict_Test' order by xh, jdywmc"));
        QStringList result;
        while (q.next())
            result << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return result;
    }
    // Numbers the given columns from 1, e.g. {"编码","名称"} gives "编码:1","名称:2"; this equals order()
    // only when positions run 1, 2, 3 with no gaps.
    QStringList expectedOrder(const QStringList &columns)
    {
        QStringList result;
        for (int i = 0; i < columns.size(); ++i)
            result << columns.at(i) + QLatin1Char(':') + QString::number(i + 1);
        return result;
    }
    // Replaces any earlier form, so a test that changes dict_sz first gets a form that reads the
    // changed rows.
    ColumnChooserForm *openForm()
    {
        m_form = std::make_unique<ColumnChooserForm>(&m_source, m_list.get());
        return m_form.get();
    }
    void select(const QString &column)
    {
        const int row = m_form->rowOf(column);
        // On failure this returns from select only; the calling test still fails, with the column
        // name as the message.
        QVERIFY2(row >= 0, qPrintable(column));
        m_form->setCurrentRow(row);
    }
    // Column 3 of the row model carries the column's name; the grid hides it.
    QString currentColumn() { return m_form->rowsModel()->index(m_form->currentRow(), 3).data().toString(); }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        QStringList definitions;
        for (const QString &c : m_columns)
            definitions << c + QStringLiteral(" varchar(50)");
        // Every column is varchar(50); only 编码 and 名称 get values below.
        SqlKit::exec(QStringLiteral("create table Dict_Test (") + definitions.join(QLatin1Char(',')) +
                     QLatin1Char(')'));
        for (int i = 0; i < m_columns.size(); ++i) {
            const QString column = m_columns.at(i);
            const QString caption = column == QStringLiteral("磅号") ? QStringLiteral("磅单号") : column;
            const QString shown =
                column == QStringLiteral("备注") ? QStringLiteral("×") : QStringLiteral("√");
            // Positions are written as i + 1, so 字段10 gets 10 and sorts after 字段9 only if
            // positions compare as numbers.
            SqlKit::exec(
                QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) values "
                               "('Dict_Test', ?, ?, ?, ?, '', '', '')"),
                {column, caption, i + 1, shown});
        }
        SqlKit::exec(QStringLiteral(
            "insert into Dict_Test (编码, 名称) values ('01', '东方钢铁'), ('02', '东海物流')"));
        // Cleared so the where, binds and columns set by an earlier test's apply do not carry
        // over.
        m_source = {};
        m_source.table = QStringLiteral("Dict_Test");
        m_source.orderColumn = QStringLiteral("编码");
        m_list = std::make_unique<WindowedListModel>();
        // Tests count the messages they cause, so those left by earlier tests are dropped.
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        m_form.reset();
        m_list.reset();
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    void listsTheTableInPositionOrder()
    {
        openForm();
        // Panel1 shows the count of listed columns.
        QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("Panel1"))->text(), QStringLiteral("共12条"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("项目刷选"));
        QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("注：流水号是必选项"));
        QSqlQueryModel *rows = m_form->rowsModel();
        QCOMPARE(rows->rowCount(), 12);
        // Positions are numbers: 10 to 12 come after 9, not between 1 and 2.
        for (int row = 0; row < 12; ++row)
            QCOMPARE(rows->index(row, 3).data().toString(), m_columns.at(row));
        QCOMPARE(rows->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
        QCOMPARE(rows->headerData(1, Qt::Horizontal).toString(), QStringLiteral("项目名称"));
        QCOMPARE(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral("显示"));
        // The name column (3) is kept in the model for lookups but not shown.
        QVERIFY(m_form->findChild<QTableView *>(QStringLiteral("DBGrid1"))->isColumnHidden(3));
        QVERIFY(m_form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(m_form->windowFlags() & Qt::WindowCloseButtonHint));
    }

    void failingListLeavesTheCaptionAlone()
    {
        // Closing the main connection makes the form's listing fail.
        m_folder->connect();
        DM().closeMain();
        openForm();
        QCOMPARE(m_form->rowsModel()->rowCount(), 0);
        QVERIFY(m_form->findChild<QLabel *>(QStringLiteral("Panel1"))->text().isEmpty());
    }

    void doubleClickSwitches_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("shown becomes hidden")
            << QStringLiteral("名称") << QStringLiteral("√") << QStringLiteral("×");
        QTest::newRow("hidden becomes shown")
            << QStringLiteral("备注") << QStringLiteral("×") << QStringLiteral("√");
        // Any mark other than × counts as hidden-or-unknown and is switched to shown.
        QTest::newRow("any other mark becomes shown")
            << QStringLiteral("电话") << QStringLiteral("?") << QStringLiteral("√");
        QTest::newRow("the key column stays")
            << QStringLiteral("编码") << QStringLiteral("√") << QStringLiteral("√");
        // 磅号 carries the caption 磅单号, which counts as a weighing caption and cannot be hidden.
        QTest::newRow("a weighing caption stays")
            << QStringLiteral("磅号") << QStringLiteral("√") << QStringLiteral("√");
    }
    void doubleClickSwitches()
    {
        QFETCH(QString, column);
        QFETCH(QString, before);
        QFETCH(QString, after);
        SqlKit::exec(QStringLiteral("update dict_sz set bz=? where bm='Dict_Test' and jdywmc=?"),
                     {before, column});
        openForm();
        select(column);
        m_form->toggleColumnShown();
        QCOMPARE(shownFlag(column), after);
        // The grid's mark column (2) must show the new mark on the same row without reopening the
        // form.
        QCOMPARE(m_form->rowsModel()->index(m_form->currentRow(), 2).data().toString(), after);
        QCOMPARE(currentColumn(), column);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // 地址 takes the renamed weighing caption and stays shown; 电话 keeps the old name 称重时间1, which is
    // no longer reserved, so it hides.
    void reservedCaptionsFollowTheWeighingDictionary()
    {
        // A renamed weighing caption is reserved under its new name, wherever a list uses it.
        SqlKit::exec(QStringLiteral(
            "update dict_sz set jdzwmc='过磅时间' where bm='DICT_CZJL' and jdywmc='称重时间1'"));
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='过磅时间' where bm='Dict_Test' and jdywmc='地址'"));
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='称重时间1' where bm='Dict_Test' and jdywmc='电话'"));
        openForm();
        select(QStringLiteral("地址"));
        m_form->toggleColumnShown();
        QCOMPARE(shownFlag(QStringLiteral("地址")), QStringLiteral("√"));
        select(QStringLiteral("电话"));
        m_form->toggleColumnShown();
        QCOMPARE(shownFlag(QStringLiteral("电话")), QStringLiteral("×"));
        // A caption with blanks at both ends is still matched, and a caption equal to the key
        // column is reserved.
        QVERIFY(ColumnChooser::isReservedCaption(QStringLiteral(" 备用字段9 "), QStringLiteral("编码")));
        QVERIFY(!ColumnChooser::isReservedCaption(QStringLiteral("备用字段8"), QStringLiteral("编码")));
        QVERIFY(ColumnChooser::isReservedCaption(QStringLiteral("编码"), QStringLiteral("编码")));
    }

    void moves_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        QStringList upOne = m_columns;
        // Swapping 名称 and 磅号 is what either 磅号 moving up or 名称 moving down should produce.
        upOne.swapItemsAt(1, 2);
        QTest::newRow("up one place") << QStringLiteral("磅号") << true << upOne;
        QTest::newRow("down one place") << QStringLiteral("名称") << false << upOne;
        QTest::newRow("the first does not go up") << QStringLiteral("编码") << true << m_columns;
        QTest::newRow("the last does not go down") << QStringLiteral("字段12") << false << m_columns;
        QStringList nineDown = m_columns;
        // 字段9 and 字段10 swap places; a text comparison of positions would put 10 next to 1 instead.
        nineDown.swapItemsAt(8, 9);
        QTest::newRow("nine goes down past ten") << QStringLiteral("字段9") << false << nineDown;
        QStringList tenUp = m_columns;
        tenUp.swapItemsAt(8, 9);
        QTest::newRow("ten goes up past nine") << QStringLiteral("字段10") << true << tenUp;
    }
    void moves()
    {
        QFETCH(QString, column);
        QFETCH(bool, up);
        QFETCH(QStringList, order);
        openForm();
        select(column);
        up ? m_form->moveColumnUp() : m_form->moveColumnDown();
        QCOMPARE(this->order(), expectedOrder(order));
        QCOMPARE(currentColumn(), column);
        // Column 0 shows the position, e.g. 磅号 moved up ends at index 1, so it shows 2.
        QCOMPARE(m_form->rowsModel()->index(m_form->currentRow(), 0).data().toInt(),
                 order.indexOf(column) + 1);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // With 字段11 at 11 and 字段12 at 20, moving 字段12 up takes the free position 19 rather than
    // swapping with 11.
    void moveIntoAGapTakesThePlaceAlone()
    {
        SqlKit::exec(QStringLiteral("update dict_sz set xh=20 where bm='Dict_Test' and jdywmc='字段12'"));
        openForm();
        select(QStringLiteral("字段12"));
        m_form->moveColumnUp();
        QCOMPARE(
            SqlKit::text(QStringLiteral("select xh from dict_sz where bm='Dict_Test' and jdywmc='字段12'")),
            QStringLiteral("19"));
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from dict_sz where bm='Dict_Test' and xh=20")),
                 QStringLiteral("0"));
    }

    // A position that is not a whole number leaves every row as it was and shows one message
    // naming the stored value.
    void positionThatIsNoWholeNumberChangesNothing()
    {
        // Left behind by an older program's interrupted move.
        SqlKit::exec(QStringLiteral("update dict_sz set xh='3u' where bm='Dict_Test' and jdywmc='磅号'"));
        const QStringList before = order();
        openForm();
        select(QStringLiteral("磅号"));
        m_form->moveColumnUp();
        QCOMPARE(order(), before);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shown().first().text.contains(QStringLiteral("3u")));
    }

    void failedMoveLeavesBothRowsWhereTheyWere()
    {
        // The trigger aborts any change of 磅号's position, so the move up fails partway.
        SqlKit::exec(
            QStringLiteral("create trigger no_move before update of xh on dict_sz when new.jdywmc='磅号' "
                           "begin select raise(abort, '序号被锁定'); end"));
        openForm();
        select(QStringLiteral("磅号"));
        m_form->moveColumnUp();
        // 名称 must also keep position 2, so neither half of the swap remains.
        QCOMPARE(order(), expectedOrder(m_columns));
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shown().first().text.contains(QStringLiteral("序号被锁定")));
    }

    void applyShowsTheChosenColumnsWithoutRows()
    {
        openForm();
        // After hiding 名称 and moving 助记符 above 磅号, the shown columns are 编码, 助记符, 磅号, … without 名称
        // or 备注: 10 of 12.
        select(QStringLiteral("名称"));
        m_form->toggleColumnShown();
        select(QStringLiteral("助记符"));
        m_form->moveColumnUp();
        m_list->openStatement(DM().mainConnect(), QStringLiteral("select * from Dict_Test"));
        m_form->applyColumns();
        WindowedListModel *list = m_list.get();
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->record().count(), 10);
        QCOMPARE(list->record().fieldName(1), QStringLiteral("助记符"));
        QCOMPARE(list->record().indexOf(QStringLiteral("名称")), -1);
        // The apply lists columns with a condition that matches no row, and it binds nothing.
        QCOMPARE(m_source.where, QStringLiteral("  where 1=2"));
        QVERIFY(m_source.binds.isEmpty());
        QCOMPARE(m_source.columns.size(), 10);
        QCOMPARE(m_source.titles.value(1), QStringLiteral("助记符"));
        // A listing without the selection fills the grid again.
        m_source.where.clear();
        OpenCaptionedSelect(list, m_source);
        QCOMPARE(list->rowCount(), 2);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void cancelKeepsTheStoredChanges()
    {
        openForm();
        select(QStringLiteral("名称"));
        m_form->toggleColumnShown();
        // Each toggle is already stored, so cancelling rejects the dialog without undoing it.
        m_form->cancel();
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(shownFlag(QStringLiteral("名称")), QStringLiteral("×"));
    }

    void opensModallyOverTheCurrentList()
    {
        QString seen;
        ModalRunner::setRunner([&](QDialog &dialog) {
            auto *form = qobject_cast<ColumnChooserForm *>(&dialog);
            seen = dialog.objectName() + QLatin1Char('|') +
                   QString::number(form ? form->rowsModel()->rowCount() : -1);
            return int(QDialog::Rejected);
        });
        // A null parent is accepted; the form is still built over the given source and list.
        ShowColumnChooser(nullptr, &m_source, m_list.get());
        QCOMPARE(seen, QStringLiteral("fmbrush|12"));
    }
};

QTEST_MAIN(TestColumnChooser)
#include "test_columnchooser.moc"
