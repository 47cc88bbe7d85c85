#include "figuresticket.h"
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "pdftext.h"
#include "platform/inifile.h"
#include "platform/report/reportpainter.h"
#include "platform/widgets/messagelayer.h"
#include "typing.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// The figures of a weighing as an operator types it on the screen: what the screen shows while typing,
// what 保存 stores and what the ticket prints are one record, whose figures add up at the station's
// decimals. Keys go to the control that has the focus; 保存 and 预览 are clicked.
class TestWeighingFigures : public QObject
{
    Q_OBJECT

    std::unique_ptr<WeighingStation> m_rig;
    std::unique_ptr<WeighingScreen> m_form;

    void setting(const char *code, const QString &value)
    {
        m_rig->setSetting(QString::fromLatin1(code), value);
    }
    void openScreen() { m_form = m_rig->openScreen(); }
    QLineEdit *field(const char *name) const { return m_form->findChild<QLineEdit *>(QLatin1String(name)); }
    QString text(const char *name) const { return field(name)->text().trimmed(); }
    // A click into the field, as the operator moves to it; then its text selected, as typing over it.
    void typeInto(const char *name, const QString &keys)
    {
        QLineEdit *f = field(name);
        QVERIFY2(f && f->isVisible(), name);
        QTest::mouseClick(f, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(keys);
    }
    void newPlate(const QString &plate)
    {
        QTest::mouseClick(m_form->findChild<QComboBox *>(QStringLiteral("db_biahao"))->lineEdit(),
                          Qt::LeftButton);
        typeIntoFocus(plate);
        pressInFocus(Qt::Key_Return);
    }
    void click(const char *button) { WeighingStation::click(*m_form, button); }
    static QSqlRecord storedRecord()
    {
        QSqlQuery q(DM().mainConnect());
        if (!q.exec(QStringLiteral("select * from DICT_CZJL_first")) || !q.next())
            return {};
        QSqlRecord r = q.record();
        return q.next() ? QSqlRecord() : r;
    }
    static QString storedNumber(const QSqlRecord &r, const char *column)
    {
        return QString::number(r.value(QString::fromUtf8(column)).toDouble(), 'g', 15);
    }
    // The figures of the last saved ticket through 预览, as its PDF reads back.
    QMap<QString, QString> printedFigures()
    {
        click("ToolButton15");
        Report::ReportPreview *preview = m_form->ticketPrinter().runner().lastPreview();
        if (!preview)
            return {{QStringLiteral("no preview"), MessageLayer::shownTexts().join(QLatin1Char('|'))}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
        QString error;
        if (!Report::ReportExport::exportPdf(preview->document(), path, &error))
            return {{QStringLiteral("export failed"), error}};
        preview->close();
        return ticketFigures(PdfFileText(path));
    }
    // Each "label:value" printed as expected.
    void checkTicket(const QStringList &expected)
    {
        const QMap<QString, QString> printed = printedFigures();
        for (const QString &line : expected) {
            const QString label = line.section(QLatin1Char(':'), 0, 0);
            QCOMPARE(label + QLatin1Char(':') + printed.value(label), line);
        }
    }

private slots:
    void init()
    {
        MessageLayer::setTestMode(true);
        m_rig = std::make_unique<WeighingStation>();
        m_rig->grant(QStringLiteral("101"));  // 毛重 and 皮重 typed; 105 opens the weights after 新增
        setting("0413", QStringLiteral("3")); // amounts to the fen
        setting("0401", QStringLiteral("过称单"));
        m_rig->folder().writeFile(QStringLiteral("Report/过称单.rmf"), FiguresTicket);
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        m_form.reset();
        m_rig.reset();
    }

    // A tare typed key by key above the gross passes through tares that leave a net; once the net is
    // negative nothing worked out from those shows any more, and 保存 refuses, naming both weights.
    void aGrossBelowTheTareIsRefusedNamingBoth()
    {
        setting("0404", QStringLiteral("0"));
        setting("0410", QStringLiteral("2")); // 金额 = 净重 × 单价
        setting("6001", QStringLiteral("0.5"));
        openScreen();
        newPlate(QStringLiteral("京A12345"));
        typeInto("db_maozhong", QStringLiteral("12000"));
        typeInto("db_pizhong", QStringLiteral("3000"));
        QCOMPARE(text("db_jinzhong"), QStringLiteral("9000"));
        QCOMPARE(text("db_jine"), QStringLiteral("4500.00"));
        typeIntoFocus(QStringLiteral("0")); // 30000
        QCOMPARE(text("db_pizhong"), QStringLiteral("30000"));
        for (const char *derived : {"db_jinzhong", "db_jgzl", "db_jine", "db_by6", "db_by7"})
            QVERIFY2(text(derived).isEmpty(),
                     qPrintable(QString::fromLatin1(derived) + ": " + text(derived)));

        click("ToolButton8");
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("毛重 12000 小于皮重 30000，净重不能为负数，请改正！")});
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from DICT_CZJL_first")),
                 QStringLiteral("0"));
        // The entry stays, to be corrected.
        QCOMPARE(m_form->findChild<QComboBox *>(QStringLiteral("db_biahao"))->currentText(),
                 QStringLiteral("京A12345"));
        QCOMPARE(text("db_maozhong"), QStringLiteral("12000"));
        QCOMPARE(QApplication::focusWidget(), field("db_pizhong"));
        // 打印 saves first: refused the same way, nothing is stored and no ticket prints; 预览 has no
        // ticket to show.
        QList<const Report::ReportDocument *> printed;
        m_form->ticketPrinter().setPrintFunction([&printed](const Report::ReportDocument &doc, QString *) {
            printed << &doc;
            return true;
        });
        MessageLayer::clearShown();
        click("ToolButton9");
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("毛重 12000 小于皮重 30000，净重不能为负数，请改正！")});
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from DICT_CZJL_first")),
                 QStringLiteral("0"));
        QVERIFY(printed.isEmpty());
        MessageLayer::clearShown();
        click("ToolButton15");
        QVERIFY(!m_form->ticketPrinter().runner().lastPreview());
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("请先录入并保存磅单！或从下面的数据窗口中选一条记录。")});

        MessageLayer::clearShown();
        typeInto("db_maozhong", QStringLiteral("42000"));
        QCOMPARE(text("db_jinzhong"), QStringLiteral("12000"));
        click("ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        const QSqlRecord r = storedRecord();
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value(QStringLiteral("是否完成")).toString(), QStringLiteral("是"));
        QCOMPARE(storedNumber(r, "净重"), QStringLiteral("12000"));
        QCOMPARE(storedNumber(r, "结算重量"), QStringLiteral("12000"));
        QCOMPARE(storedNumber(r, "单价"), QStringLiteral("0.5"));
        QCOMPARE(storedNumber(r, "金额"), QStringLiteral("6000"));
        QCOMPARE(r.value(QStringLiteral("备用字段7")).toString(), QStringLiteral("壹拾贰吨"));
        checkTicket({QStringLiteral("gross:42000"), QStringLiteral("tare:30000"), QStringLiteral("net:12000"),
                     QStringLiteral("settlement:12000"), QStringLiteral("amount:6000.00"),
                     QStringLiteral("tonnes:壹拾贰吨")});
    }

    // Deductions typed with more decimals than the station keeps count as the station keeps them: the
    // settlement weight is the net less the deductions as stored, and the amount is worked out once
    // from it. What the screen showed is what is stored and printed.
    void figuresAddUpAtTheStationsDecimals_data()
    {
        QTest::addColumn<QString>("unit");           // 0403: "1" kg, "2" t
        QTest::addColumn<QString>("weightDecimals"); // 0404
        QTest::addColumn<QString>("price");          // 6001
        QTest::addColumn<QStringList>("typed");      // 毛重, 皮重, 包装物重, 另扣
        QTest::addColumn<QStringList>("shown");      // 净重, 结果重量, 金额
        QTest::addColumn<QStringList>("stored"); // 包装物重量, 另扣量, 净重, 结算重量, 金额
        QTest::addColumn<QStringList>("ticket");
        QTest::newRow("kg station, 0.4 kg of packaging")
            << "1"
            << "0"
            << "0.5" << QStringList{"30000", "12000", "0.4", ""} << QStringList{"18000", "18000", "9000.00"}
            << QStringList{"0", "0", "18000", "18000", "9000"}
            << QStringList{"net:18000", "packaging:0", "settlement:18000", "amount:9000.00"};
        QTest::newRow("t station of 2 decimals, 0.125 t of packaging")
            << "2"
            << "2"
            << "100" << QStringList{"32.46", "12", "0.125", ""} << QStringList{"20.46", "20.33", "2033.00"}
            << QStringList{"0.13", "0", "20.46", "20.33", "2033"}
            << QStringList{"net:20.46", "packaging:0.13", "settlement:20.33", "amount:2033.00"};
        QTest::newRow("t station of 3 decimals, a deduction of 0.0005 t")
            << "2"
            << "3"
            << "100" << QStringList{"32.455", "12", "", "0.0005"}
            << QStringList{"20.455", "20.454", "2045.40"}
            << QStringList{"0", "0.001", "20.455", "20.454", "2045.4"}
            << QStringList{"net:20.455", "deduction:0.001", "settlement:20.454", "amount:2045.40"};
    }
    void figuresAddUpAtTheStationsDecimals()
    {
        QFETCH(QString, unit);
        QFETCH(QString, weightDecimals);
        QFETCH(QString, price);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, ticket);
        setting("0403", unit);
        setting("0404", weightDecimals);
        setting("0410", QStringLiteral("4")); // 金额 = 结算重量 × 单价
        setting("6001", price);
        openScreen();
        newPlate(QStringLiteral("京A12345"));
        const char *const fields[] = {"db_maozhong", "db_pizhong", "db_baozhuang", "db_lingkou"};
        for (int i = 0; i < 4; ++i) {
            if (!typed.at(i).isEmpty())
                typeInto(fields[i], typed.at(i));
        }
        QCOMPARE((QStringList{text("db_jinzhong"), text("db_jgzl"), text("db_jine")}), shown);
        click("ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        const QSqlRecord r = storedRecord();
        QVERIFY(!r.isEmpty());
        QCOMPARE((QStringList{storedNumber(r, "包装物重量"), storedNumber(r, "另扣量"),
                              storedNumber(r, "净重"), storedNumber(r, "结算重量"), storedNumber(r, "金额")}),
                 stored);
        checkTicket(ticket);
    }

    // 备用字段6 and 7 are the words of the amount and the settlement weight: they take no typing, also
    // where a station's own layout leaves them open, and what is stored and printed is the words of the
    // figures.
    void theWordsTakeNoTyping_data()
    {
        QTest::addColumn<bool>("layoutOpensThem");
        QTest::newRow("shipped layout") << false;
        QTest::newRow("a station's layout without 只读") << true;
    }
    void theWordsTakeNoTyping()
    {
        QFETCH(bool, layoutOpensThem);
        if (layoutOpensThem) {
            for (const char *name : {"db_by6", "db_by7"})
                QVERIFY(IniFile::writeValue(m_rig->folder().filePath(QStringLiteral("kjsz.ini")),
                                            QString::fromLatin1(name), QStringLiteral("只读"),
                                            QStringLiteral("false")));
        }
        setting("0404", QStringLiteral("0"));
        setting("0410", QStringLiteral("4"));
        setting("6001", QStringLiteral("0.5"));
        openScreen();
        newPlate(QStringLiteral("京A12345"));
        const auto typingChangesNothing = [this] {
            for (const char *name : {"db_by6", "db_by7"}) {
                const QString before = text(name);
                typeInto(name, QStringLiteral("壹万元"));
                QCOMPARE(text(name), before);
                QVERIFY(field(name)->isReadOnly());
            }
        };
        typingChangesNothing();
        typeInto("db_maozhong", QStringLiteral("30000"));
        typeInto("db_pizhong", QStringLiteral("12000"));
        const QString words = text("db_by6");
        QCOMPARE(words, QStringLiteral("玖千零佰零拾零元零角零分"));
        QCOMPARE(text("db_by7"), QStringLiteral("壹拾捌吨"));
        typingChangesNothing();
        click("ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        const QSqlRecord r = storedRecord();
        QCOMPARE(r.value(QStringLiteral("备用字段6")).toString(), words);
        QCOMPARE(r.value(QStringLiteral("备用字段7")).toString(), QStringLiteral("壹拾捌吨"));
        checkTicket({QStringLiteral("words:") + words, QStringLiteral("tonnes:壹拾捌吨")});
    }

    // On a new installation's layout, right 104 lets the operator type the price; without it the price
    // field takes no typing and the station's price stands.
    void thePriceFollowsItsRightOnTheShippedLayout_data()
    {
        QTest::addColumn<bool>("right104");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::newRow("with right 104") << true << "0.8"
                                        << "14400";
        QTest::newRow("without it") << false << "0.5"
                                    << "9000";
    }
    void thePriceFollowsItsRightOnTheShippedLayout()
    {
        QFETCH(bool, right104);
        if (right104)
            m_rig->grant(QStringLiteral("104"));
        setting("0404", QStringLiteral("0"));
        setting("0410", QStringLiteral("4"));
        setting("6001", QStringLiteral("0.5"));
        QVERIFY(m_rig->folder().readFile(QStringLiteral("kjsz.ini")).contains("[db_danjia]"));
        openScreen();
        QCOMPARE(field("db_danjia")->isReadOnly(), !right104);
        newPlate(QStringLiteral("京A12345"));
        typeInto("db_maozhong", QStringLiteral("30000"));
        typeInto("db_pizhong", QStringLiteral("12000"));
        typeInto("db_danjia", QStringLiteral("0.8"));
        QCOMPARE(text("db_danjia"), right104 ? QStringLiteral("0.8") : QString());
        click("ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        const QSqlRecord r = storedRecord();
        QTEST(storedNumber(r, "单价"), "price");
        QTEST(storedNumber(r, "金额"), "amount");
        QFETCH(QString, price);
        QFETCH(QString, amount);
        checkTicket(
            {QStringLiteral("price:") + price, QStringLiteral("amount:") + amount + QStringLiteral(".00")});
    }

    // 存皮 and 保存单件重量 store what the entry weighs with: the tare at the station's decimals (as its
    // text column keeps it, read back into 皮重 for the vehicle's next weighing), the weight of one piece
    // as a number. A field that holds no number stores nothing and says so.
    void storedTareAndPieceWeightAreTheEntrysValues()
    {
        m_rig->grant(QStringLiteral("102"));
        m_rig->exec(
            QStringLiteral("insert into Dict_HWName (编码, 品名, 单件重量) values ('01', '螺钉', 0)"));
        setting("0404", QStringLiteral("2"));
        setting("0406", QStringLiteral("1")); // one pass: the stored tare is the vehicle's tare
        openScreen();
        newPlate(QStringLiteral("京A12345"));
        typeInto("db_pizhong", QStringLiteral("."));
        click("ToolButton3");
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().startsWith(QStringLiteral("皮重")),
                 qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(QApplication::focusWidget(), field("db_pizhong"));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from dict_pz")), QStringLiteral("0"));

        MessageLayer::clearShown();
        typeInto("db_pizhong", QStringLiteral("12.345"));
        click("ToolButton3");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select 皮重 from dict_pz where 编号 = '京A12345'")),
                 QStringLiteral("12.35"));
        newPlate(QStringLiteral("京A12345"));
        QCOMPARE(text("db_pizhong"), QStringLiteral("12.35"));

        m_form->findChild<QComboBox *>(QStringLiteral("db_pinming"))->setEditText(QStringLiteral("螺钉"));
        typeInto("db_djzl", QStringLiteral("."));
        click("ToolButton7");
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().startsWith(QStringLiteral("单件重量")),
                 qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select 单件重量 from Dict_HWName")), QStringLiteral("0"));
        MessageLayer::clearShown();
        // What is typed stays as typed while it is typed: 0.25 at two decimals is 0.25.
        typeInto("db_djzl", QStringLiteral("0.25"));
        QCOMPARE(text("db_djzl"), QStringLiteral("0.25"));
        click("ToolButton7");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(
            GetFirstFieldText(QStringLiteral("select typeof(单件重量) || ':' || 单件重量 from Dict_HWName")),
            QStringLiteral("real:0.25"));
    }

    // 单件重量 stays as typed while it is typed, and the number of goods follows each key, read at the
    // station's weight decimals; leaving the field (Enter, Tab, or 保存 clicked at once, a tool button that
    // takes no focus) shows it in the weight format, and 保存 stores what the screen shows.
    void aPieceWeightStaysAsTypedUntilLeft_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("counts"); // 货物数量 after each key of 单件重量
        QTest::addColumn<int>("leave");          // the key that leaves; 0: 保存 clicked at once
        QTest::addColumn<QString>("shown");      // 单件重量 once left
        QTest::addColumn<double>("unitWeight");  // stored
        QTest::addColumn<double>("count");       // stored
        QTest::newRow("two decimals, 0.25, Enter")
            << "2"
            << "0.25" << QStringList{"", "", "500", "400"} << int(Qt::Key_Return) << "0.25" << 0.25 << 400.0;
        QTest::newRow("two decimals, 1.5, Tab")
            << "2"
            << "1.5" << QStringList{"100", "100", "67"} << int(Qt::Key_Tab) << "1.50" << 1.5 << 67.0;
        QTest::newRow("two decimals, 0.254, saved at once")
            << "2"
            << "0.254" << QStringList{"", "", "500", "400", "400"} << 0 << "0.25" << 0.25 << 400.0;
        QTest::newRow("whole kilograms, 2.6, Enter")
            << "0"
            << "2.6" << QStringList{"50", "50", "33"} << int(Qt::Key_Return) << "3" << 3.0 << 33.0;
        QTest::newRow("whole kilograms, 0.4, Tab")
            << "0"
            << "0.4" << QStringList{"", "", ""} << int(Qt::Key_Tab) << "0" << 0.0 << 0.0;
    }
    void aPieceWeightStaysAsTypedUntilLeft()
    {
        QFETCH(QString, decimals);
        QFETCH(QString, typed);
        QFETCH(QStringList, counts);
        QFETCH(int, leave);
        QFETCH(QString, shown);
        QFETCH(double, unitWeight);
        QFETCH(double, count);
        setting("0404", decimals);
        openScreen();
        newPlate(QStringLiteral("京A12345"));
        typeInto("db_maozhong", QStringLiteral("30000"));
        typeInto("db_hwzl", QStringLiteral("100"));
        QLineEdit *unit = field("db_djzl");
        QTest::mouseClick(unit, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), unit);
        QTest::keyClick(unit, Qt::Key_A, Qt::ControlModifier); // over the 0 a new entry shows
        for (int i = 0; i < typed.size(); ++i) {
            typeIntoFocus(typed.at(i));
            QCOMPARE(text("db_djzl"), typed.left(i + 1));
            QCOMPARE(text("db_hwsl"), counts.at(i));
        }
        if (leave) {
            pressInFocus(Qt::Key(leave));
            QVERIFY(QApplication::focusWidget() != unit || leave == Qt::Key_Return);
            QCOMPARE(text("db_djzl"), shown);
            QCOMPARE(text("db_hwsl"), counts.last());
        }
        click("ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        const QSqlRecord r = storedRecord();
        QCOMPARE(r.value(QStringLiteral("单件重量")).toDouble(), unitWeight);
        QCOMPARE(r.value(QStringLiteral("货物数量")).toDouble(), count);
    }
};

QTEST_MAIN(TestWeighingFigures)
#include "test_weighingfigures.moc"
