#include "frame/columnchooser.h"
#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "frame/systemsettings.h"
#include "platform/report/reportpainter.h"
#include "platform/widgets/messagelayer.h"
#include "shell/systemsettingsform.h"
#include "weighing/layout/layoutdesigner.h"
#include "weighing/records/weighingsave.h"
#include "weighing/screen/todayslist.h"
#include "weighing/screen/weighingpickers.h"
#include "weighing/screen/weighingscreen.h"
#include "weighing/screen/weighingscreendesign.h"

#include "controls.h"
#include "typing.h"
#include "weighingstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

// The same scenarios in the full build and in the second build, side by side: each case's rows are the
// two editions and what each one must show.
class TestSecondBuild : public QObject
{
    Q_OBJECT

    std::unique_ptr<WeighingStation> rig;

    static void addEditions() { QTest::addColumn<bool>("plain"); }
    static Edition editionOf(bool plain) { return plain ? Edition::Plain : Edition::Full; }

    std::unique_ptr<WeighingScreen> openScreen(bool plain)
    {
        setEdition(editionOf(plain));
        return rig->openScreen();
    }
    static void selectFirstRow(WeighingScreen &f)
    {
        auto *grid = f.findChild<QTableView *>(QStringLiteral("suiDBGrid2"));
        grid->selectionModel()->select(grid->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QString records(const QString &column)
    {
        QStringList all;
        QSqlQuery q(DM().mainConnect());
        q.exec(QStringLiteral("select ") + column + QStringLiteral(" from DICT_CZJL_first order by 流水号"));
        while (q.next())
            all << q.value(0).toString();
        return all.join(QLatin1Char(','));
    }

private slots:
    void init() { rig = std::make_unique<WeighingStation>(); }
    void cleanup()
    {
        ModalRunner::setRunner({});
        setEdition(Edition::Full);
        rig.reset();
    }

    // The plain screen leaves out the plate keyboard, the drop-down lists and their grid; its
    // descriptive fields are plain edits, its captions its own.
    void weighingScreenLayout_data()
    {
        addEditions();
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("comboFields");
        QTest::addColumn<QString>("newEntry");
        QTest::addColumn<QString>("pihaoLabel");
        QTest::addColumn<bool>("by10ReadOnly");
        QTest::newRow("full") << false << true << true << "新增(取消)"
                              << "运货单位" << true;
        QTest::newRow("plain") << true << false << false << "新增"
                               << "批号" << false;
    }
    void weighingScreenLayout()
    {
        QFETCH(bool, plain);
        QFETCH(bool, keyboard);
        QFETCH(bool, comboFields);
        auto f = openScreen(plain);
        QCOMPARE(f->findChild<QWidget *>(QStringLiteral("p_sscx")) != nullptr, keyboard);
        QCOMPARE(f->findChild<QWidget *>(QStringLiteral("bt_biahao")) != nullptr, keyboard);
        QCOMPARE(f->findChild<QWidget *>(QStringLiteral("suiDBGrid21")) != nullptr, comboFields);
        for (const char *name :
             {"db_yiewulaibi", "db_pinming", "db_guige", "db_ghdw", "db_thdw", "db_pihao", "db_ganghao",
              "db_howei", "db_zxbz", "db_jiashiyuan", "db_fahoyuan", "db_sohuyuan"}) {
            const QString field = QLatin1String(name);
            QVERIFY2(f->findChildren<QWidget *>(field).size() == 1, name);
            QCOMPARE(f->findChild<QComboBox *>(field) != nullptr, comboFields);
            QCOMPARE(f->findChild<QLineEdit *>(field) != nullptr, !comboFields);
            // The picker "---" stays in both.
            QVERIFY2(f->findChild<QWidget *>(QStringLiteral("bt_") + field.mid(3)), name);
        }
        // The plate keeps its list; 班次 keeps its shift list.
        QVERIFY(f->findChild<QComboBox *>(QStringLiteral("db_biahao")));
        QVERIFY(f->findChild<QComboBox *>(QStringLiteral("db_banchi")));
        QFETCH(QString, newEntry);
        QCOMPARE(requireControl<QToolButton>(*f, "ToolButton5")->text(), newEntry);
        QFETCH(QString, pihaoLabel);
        QCOMPARE(requireControl<QLabel>(*f, "lb_pihao")->text(), pihaoLabel);
        // A click into 班次 shows its dictionary in the list grid of the full build only.
        QTest::mouseClick(requireControl<QComboBox>(*f, "db_banchi")->lineEdit(), Qt::LeftButton);
        QCOMPARE(f->pickers().listSource().table, comboFields ? QStringLiteral("Dict_BanCi") : QString());
        QCOMPARE(f->todaysList().table, QStringLiteral("DICT_CZJL_first"));
        QFETCH(bool, by10ReadOnly);
        QCOMPARE(requireControl<QLineEdit>(*f, "db_by10")->isReadOnly(), by10ReadOnly);
    }

    // Type-ahead acts on the plain field itself: a mnemonic typed into 品名 and Enter give the name.
    void typeAheadOnThePlainField()
    {
        rig->setSetting(QStringLiteral("5106"), QStringLiteral("1"));
        rig->exec(QStringLiteral("insert into Dict_HWName (编码, 品名, 助记符) values ('01', '煤', 'M')"));
        auto f = openScreen(true);
        requireControl<QLineEdit>(*f, "db_pinming")->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("m"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(requireControl<QLineEdit>(*f, "db_pinming")->text(), QStringLiteral("煤"));
    }

    // 提货单位 runs its companion edit's Enter: one match by code or mnemonic leaves the typed text, several
    // empty the field and open the picker.
    void companionEnterOnThePlainField()
    {
        rig->setSetting(QStringLiteral("5106"), QStringLiteral("1"));
        rig->exec(QStringLiteral("insert into Dict_THName (单位编码, 提货单位, 助记符) values "
                                 "('T1', '东港', 'DG'), ('T2', '大港', 'DK')"));
        auto f = openScreen(true);
        QStringList opened;
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        auto *receiver = requireControl<QLineEdit>(*f, "db_thdw");
        receiver->setFocus();
        QTest::keyClicks(receiver, QStringLiteral("dg"));
        QTest::keyClick(receiver, Qt::Key_Return);
        QCOMPARE(receiver->text(), QStringLiteral("dg"));
        QVERIFY(opened.isEmpty());
        receiver->setText(QStringLiteral("d"));
        receiver->setFocus();
        QTest::keyClick(receiver, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QVERIFY(receiver->text().isEmpty());
    }

    // An operator with right 105 but neither 101 nor 107 or 108, after 新增.
    void newEntryRights_data()
    {
        addEditions();
        QTest::addColumn<bool>("grossReadOnly");
        QTest::addColumn<bool>("deleteVisible");
        QTest::newRow("full") << false << false << false;
        QTest::newRow("plain") << true << true << true;
    }
    void newEntryRights()
    {
        QFETCH(bool, plain);
        QFETCH(bool, grossReadOnly);
        QFETCH(bool, deleteVisible);
        auto f = openScreen(plain);
        QTest::mouseClick(requireControl<QToolButton>(*f, "ToolButton5"), Qt::LeftButton);
        QCOMPARE(requireControl<QLineEdit>(*f, "db_maozhong")->isReadOnly(), grossReadOnly);
        QCOMPARE(requireControl<QLineEdit>(*f, "db_pizhong")->isReadOnly(), grossReadOnly);
        // 包装物重 and 另扣 are editable in both (105 in the full build, as started in the second).
        QVERIFY(!requireControl<QLineEdit>(*f, "db_baozhuang")->isReadOnly());
        QVERIFY(!requireControl<QLineEdit>(*f, "db_lingkou")->isReadOnly());
        // 净重 and 结果重量 are worked out from the weights and take no typing in either edition.
        QVERIFY(requireControl<QLineEdit>(*f, "db_jinzhong")->isReadOnly());
        QVERIFY(requireControl<QLineEdit>(*f, "db_jgzl")->isReadOnly());
        QCOMPARE(requireControl<QToolButton>(*f, "ToolButton6")->isVisibleTo(f.get()), deleteVisible);
    }

    // 删除 without rights 107 and 108 deletes nothing and says so, in both editions.
    void deleteWithoutRights_data()
    {
        addEditions();
        QTest::newRow("full") << false;
        QTest::newRow("plain") << true;
    }
    void deleteWithoutRights()
    {
        QFETCH(bool, plain);
        auto f = openScreen(plain);
        WeighingStation::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        WeighingStation::click(*f, "ToolButton8");
        QCOMPARE(records(QStringLiteral("车号")), QStringLiteral("京A12345"));
        selectFirstRow(*f);
        MessageLayer::clearShown();
        f->deleteSelected();
        QCOMPARE(records(QStringLiteral("车号")), QStringLiteral("京A12345"));
        const QString said = MessageLayer::shownTexts().join(QLatin1Char('|'));
        QVERIFY2(!said.contains(QStringLiteral("数据删除成功")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("没有删除任何数据")), qPrintable(said));
    }

    // Sort option 时间, three selected records deleted with right 107: exactly those go, and the list
    // keeps its order column in the second build only.
    void deleteKeepsTheOrder_data()
    {
        addEditions();
        QTest::addColumn<QString>("keyAfter");
        QTest::newRow("full") << false << "流水号";
        QTest::newRow("plain") << true << "称重时间1";
    }
    void deleteKeepsTheOrder()
    {
        QFETCH(bool, plain);
        QFETCH(QString, keyAfter);
        rig->grant(QStringLiteral("107"));
        auto f = openScreen(plain);
        for (const char *plate : {"京A00001", "京A00002", "京A00003", "京A00004"}) {
            WeighingStation::weigh(*f, QString::fromUtf8(plate), QStringLiteral("30000"));
            WeighingStation::click(*f, "ToolButton8");
        }
        f->todays().sortByTime();
        QCOMPARE(f->todaysList().orderColumn, QStringLiteral("称重时间1"));
        auto *grid = requireControl<QTableView>(*f, "suiDBGrid2");
        for (int row = 0; row < 3; ++row)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const int plateColumn = f->todaysList().columns.indexOf(QStringLiteral("车号"));
        QSet<QString> chosen;
        for (const QModelIndex &row : grid->selectionModel()->selectedRows(plateColumn))
            chosen << row.data().toString();
        QCOMPARE(chosen.size(), 3);
        f->deleteSelected();
        const QString left = records(QStringLiteral("车号"));
        QVERIFY2(!chosen.contains(left) && !left.contains(QLatin1Char(',')), qPrintable(left));
        QCOMPARE(f->todaysList().orderColumn, keyAfter);
    }

    // Sort option 车号, then a plate with an incomplete record and older complete ones: the incomplete
    // one is loaded for its second pass, and the list stays ordered by 车号 in the second build.
    void plateLookUpKeepsTheOrder_data()
    {
        addEditions();
        QTest::addColumn<QString>("keyAfterSave");
        QTest::newRow("full") << false << "流水号";
        QTest::newRow("plain") << true << "车号";
    }
    void plateLookUpKeepsTheOrder()
    {
        QFETCH(bool, plain);
        QFETCH(QString, keyAfterSave);
        auto f = openScreen(plain);
        const QString plate = QStringLiteral("京B55555");
        WeighingStation::weigh(*f, plate, QStringLiteral("30000"));
        WeighingStation::click(*f, "ToolButton8");
        WeighingStation::weigh(*f, plate, QStringLiteral("10000"));
        WeighingStation::click(*f, "ToolButton8"); // complete
        WeighingStation::weigh(*f, plate, QStringLiteral("31000"));
        WeighingStation::click(*f, "ToolButton8"); // incomplete, the newest
        f->todays().sortByPlate();
        WeighingStation::enterPlate(*f, plate);
        QCOMPARE(WeighingStation::edit(*f, "Edit42")->text(),
                 rig->first(QStringLiteral("select 磅单号 from DICT_CZJL_first where 是否完成='否'")));
        QCOMPARE(f->todaysList().orderColumn, plain ? QStringLiteral("车号") : QStringLiteral("流水号"));
        WeighingStation::edit(*f, "Edit14")->setText(QStringLiteral("11000"));
        WeighingStation::click(*f, "rb_qzl");
        WeighingStation::click(*f, "ToolButton8");
        QCOMPARE(records(QStringLiteral("是否完成")), QStringLiteral("是,是"));
        QCOMPARE(f->todaysList().orderColumn, keyAfterSave);
    }

    // A first pass leaves 司磅员2 empty in the second build; the second pass names the operator in both.
    void secondOperator_data()
    {
        addEditions();
        QTest::addColumn<QString>("afterFirstPass");
        QTest::addColumn<int>("insertColumns");
        QTest::newRow("full") << false << "张三" << 60;
        QTest::newRow("plain") << true << "" << 59;
    }
    void secondOperator()
    {
        QFETCH(bool, plain);
        QFETCH(QString, afterFirstPass);
        QFETCH(int, insertColumns);
        auto f = openScreen(plain);
        QCOMPARE(firstPassColumns().size(), insertColumns);
        WeighingStation::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        WeighingStation::click(*f, "ToolButton8");
        QCOMPARE(records(QStringLiteral("司磅员1")), QStringLiteral("张三"));
        QCOMPARE(records(QStringLiteral("coalesce(司磅员2, '')")), afterFirstPass);
        WeighingStation::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("12000"));
        WeighingStation::click(*f, "ToolButton8");
        QCOMPARE(records(QStringLiteral("司磅员2")), QStringLiteral("张三"));
    }

    // 预览 right after saving a first pass previews that record; before any save it says so.
    void previewAfterAFirstPass_data()
    {
        addEditions();
        QTest::newRow("full") << false;
        QTest::newRow("plain") << true;
    }
    void previewAfterAFirstPass()
    {
        QFETCH(bool, plain);
        auto f = openScreen(plain);
        f->ticketCommands().previewLastTicket();
        QVERIFY(
            MessageLayer::shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("请先录入并保存磅单")));
        WeighingStation::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        WeighingStation::click(*f, "ToolButton8");
        QCOMPARE(f->ticketNumbers().lastSaved, QStringLiteral("10057"));
        f->todays().sortByPlate();
        MessageLayer::clearShown();
        f->ticketCommands().previewLastTicket();
        QVERIFY(MessageLayer::shown().isEmpty());
        QVERIFY(f->ticketPrinter().runner().lastPreview());
        QString previewed;
        for (const Report::ReportPage &page : f->ticketPrinter().runner().lastPreview()->document().pages)
            previewed += page.texts().join(QLatin1Char('|'));
        QVERIFY2(previewed.contains(QStringLiteral("京A12345")), qPrintable(previewed));
        f->ticketPrinter().runner().lastPreview()->close();
        QCOMPARE(f->todaysList().orderColumn, plain ? QStringLiteral("车号") : QStringLiteral("流水号"));
        // The full build's list is left set to the previewed ticket's row; the second build's keeps
        // today's records.
        QCOMPARE(f->todaysList().where,
                 plain ? QStringLiteral("where 称重日期=?") : QStringLiteral("where 磅单号=?"));
        QCOMPARE(f->todaysList().binds.value(0).toString(),
                 plain ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                       : QStringLiteral("10057"));
    }

    // The layout designer's font and colour buttons: captioned "---" in the second build, the same in use.
    void designerButtons_data()
    {
        addEditions();
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("colour");
        QTest::newRow("full") << false << "设置字体"
                              << "设置底色";
        QTest::newRow("plain") << true << "---"
                               << "---";
    }
    void designerButtons()
    {
        QFETCH(bool, plain);
        setEdition(editionOf(plain));
        LayoutDesigner designer(&BuildWeighingScreenDesign);
        QTEST(requireControl<QPushButton>(designer, "Button1")->text(), "font");
        QTEST(requireControl<QPushButton>(designer, "Button2")->text(), "colour");
    }

    // The column chooser refuses only the order column in the second build.
    void chooserProtection_data()
    {
        addEditions();
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("refused");
        for (const char *caption : {"称重日期", "称重时间2", "称重时间1", "磅单号", "流水号", "备用字段9"}) {
            QTest::addRow("full %s", caption) << false << QString::fromUtf8(caption) << true;
            QTest::addRow("plain %s", caption) << true << QString::fromUtf8(caption) << false;
        }
        QTest::newRow("full order column") << false << "车号" << true;
        QTest::newRow("plain order column") << true << "车号" << true;
        QTest::newRow("full other") << false << "品名" << false;
        QTest::newRow("plain other") << true << "品名" << false;
    }
    void chooserProtection()
    {
        QFETCH(bool, plain);
        QFETCH(QString, caption);
        QFETCH(bool, refused);
        setEdition(editionOf(plain));
        QCOMPARE(ColumnChooser::isReservedCaption(caption, QStringLiteral("车号")), refused);
    }

    // The settings form: start weight and stable time, and the captions its 保存 stores.
    void settingsForm_data()
    {
        addEditions();
        QTest::addColumn<bool>("insideFrame");
        QTest::addColumn<double>("startWeightShown");
        QTest::addColumn<bool>("reservedCaptionStored");
        QTest::newRow("full") << false << false << 1.0 << false;
        QTest::newRow("plain") << true << true << 2.0 << true;
    }
    void settingsForm()
    {
        QFETCH(bool, plain);
        QFETCH(bool, insideFrame);
        QFETCH(double, startWeightShown);
        QFETCH(bool, reservedCaptionStored);
        setEdition(editionOf(plain));
        rig->exec(QStringLiteral("delete from InforCode where Code='5101'"));
        SystemSettingsForm form;
        auto *frame = requireControl<QGroupBox>(form, "gb_zdqz");
        auto *start = requireControl<QDoubleSpinBox>(form, "sp_qbd");
        auto *stable = requireControl<QSpinBox>(form, "sp_wdsj");
        QCOMPARE(frame->isAncestorOf(start), insideFrame);
        QCOMPARE(frame->isAncestorOf(stable), insideFrame);
        QCOMPARE(start->value(), startWeightShown);
        // Automatic mode enables the frame; the two fields stay disabled in the second build.
        requireControl<QAbstractButton>(form, "srb_zdms")->click();
        QVERIFY(frame->isEnabled());
        QCOMPARE(start->isEnabled(), !plain);
        QCOMPARE(stable->isEnabled(), !plain);

        QString error;
        const SystemSettings::RenameResult r =
            SystemSettings::renameFieldCaption(QStringLiteral("DICT_CZJL"), QStringLiteral("备用字段1"),
                                               QStringLiteral("流水号"), QString(), &error);
        QCOMPARE(r == SystemSettings::RenameResult::Renamed, reservedCaptionStored);
    }

    // Stored values the second build shows but cannot change go back as they were loaded.
    void settingsFormWritesBackTheStoredValues()
    {
        setEdition(Edition::Plain);
        rig->setSetting(QStringLiteral("5101"), QStringLiteral("500"));
        rig->setSetting(QStringLiteral("5102"), QStringLiteral("abc"));
        SystemSettingsForm form;
        form.show();
        QCOMPARE(requireControl<QDoubleSpinBox>(form, "sp_qbd")->value(), 500.0);
        requireControl<QAbstractButton>(form, "BitBtn2")->click();
        QCOMPARE(rig->first(QStringLiteral("select Infor from InforCode where Code='5101'")),
                 QStringLiteral("500"));
        QCOMPARE(rig->first(QStringLiteral("select Infor from InforCode where Code='5102'")),
                 QStringLiteral("abc"));
    }
};

QTEST_MAIN(TestSecondBuild)
#include "test_secondbuild.moc"
