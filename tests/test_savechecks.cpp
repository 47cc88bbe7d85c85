#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/modalrunner.h"
#include "masterdata/planorderform.h"
#include "masterdata/planorderstore.h"
#include "platform/widgets/messagelayer.h"
#include "secondstation.h"
#include "typing.h"
#include "weighing/screen/platekeyboard.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

using R = WeighingStation;

// What the weighing screen makes sure of before a save writes. The plate in the entry is the plate that
// was looked up: a correction typed over it, or built on the plate keyboard (whose keys take no focus),
// is looked up first, as Enter does, before 保存 and 打印 (tool buttons that take no focus either) and
// 确认. A second pass completes its record only while the record is still the first pass this station
// loaded; otherwise nothing is written, the plan is not credited, and the entry stays. The operator
// types into the focused control and clicks the real buttons; another station is a second connection on
// the same database file.
class TestSaveChecks : public QObject
{
    Q_OBJECT

    std::unique_ptr<WeighingStation> m_rig;
    std::unique_ptr<WeighingScreen> m_form;
    std::unique_ptr<SecondStation> m_other;
    QStringList m_printed; // the texts of every ticket printed

    WeighingScreen &f() { return *m_form; }
    void open()
    {
        m_form = m_rig->openScreen();
        R::stopTimers(*m_form);
        m_form->ticketPrinter().setPrintFunction([this](const Report::ReportDocument &doc, QString *) {
            QStringList texts;
            for (const Report::ReportPage &page : doc.pages)
                texts << page.texts();
            m_printed << texts.join(QLatin1Char('|'));
            return true;
        });
        auto *print = f().findChild<QCheckBox *>(QStringLiteral("chk_print"));
        if (!print->isChecked())
            QTest::mouseClick(print, Qt::LeftButton);
        QVERIFY(print->isChecked());
    }
    QString shown(const char *name)
    {
        if (auto *box = f().findChild<QComboBox *>(QLatin1String(name)))
            return box->currentText();
        return R::edit(f(), name)->text().trimmed();
    }
    void click(const char *button)
    {
        auto *b = f().findChild<QAbstractButton *>(QLatin1String(button));
        QVERIFY2(b && b->isVisible(), button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The plate typed over whatever the field holds; Enter only when asked.
    void typePlate(const QString &text, bool enter)
    {
        QTest::mouseClick(R::plate(f())->lineEdit(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), R::plate(f()));
        R::plate(f())->lineEdit()->selectAll();
        typeIntoFocus(text);
        if (enter)
            pressInFocus(Qt::Key_Return);
    }
    // The plate built on the plate keyboard: its picker, its keys, and "OK" when asked.
    void keyPlate(const QString &text, bool ok)
    {
        click("bt_biahao");
        for (const QChar c : text) {
            int key = 1;
            while (key <= PlateKeyboard::KeyCount && PlateKeyboard::caption(key) != QString(c))
                ++key;
            QVERIFY2(key <= PlateKeyboard::KeyCount, qPrintable(QString(c)));
            click(qPrintable(QStringLiteral("spt_%1").arg(key)));
        }
        if (ok)
            click("SpeedButton1");
        QCOMPARE(shown("db_biahao"), text);
    }
    // The plate chosen from the plate box's drop-down list: the box clicked, its list opened with F4, the
    // plate's item reached with the arrow keys and taken with Enter (which the list keeps to itself).
    void pickPlate(const QString &plate)
    {
        QComboBox *box = R::plate(f());
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), box);
        const int item = box->findText(plate);
        QVERIFY2(item >= 0, qPrintable(plate));
        pressInFocus(Qt::Key_F4);
        QVERIFY(box->view()->isVisible());
        for (int row = box->view()->currentIndex().row(); row != item; row += row < item ? 1 : -1)
            QTest::keyClick(QApplication::focusWidget(), row < item ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!box->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(shown("db_biahao"), plate);
    }
    // The indicator shows `weight` and the operator presses 取重量.
    void take(const QString &weight)
    {
        R::edit(f(), "Edit14")->setText(weight);
        click("rb_qzl");
    }
    void pickPlan(const QString &task) { R::pickPlan(f(), task); }
    // 保存, 打印 or 确认 (是否打印 ticked).
    void start(const QString &how)
    {
        if (how == QStringLiteral("保存"))
            click("ToolButton8");
        else if (how == QStringLiteral("打印"))
            click("ToolButton9");
        else if (how == QStringLiteral("确认"))
            click("rb_qr");
        else
            QFAIL(qPrintable(how));
    }
    void addPlan(const QString &task, double quantity, double done)
    {
        m_rig->exec(QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量) "
                                   "values (?, ?, '否', ?, ?)"),
                    {QStringLiteral("JH") + task, task, quantity, done});
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    // The other station completes the first pass of `ticket` with `tare`, and credits its plan.
    QString otherCompletes(const QString &ticket, double tare)
    {
        return m_other->write(
            {{QStringLiteral(
                  "update dict_jhgl set 完成数量 = 完成数量 + (select 毛重 - ? from DICT_CZJL_first "
                  "where 磅单号 = ?) where 任务号 = (select 任务号 from DICT_CZJL_first "
                  "where 磅单号 = ?)"),
              {tare, ticket, ticket}},
             {QStringLiteral(
                  "update DICT_CZJL_first set 皮重 = ?, 净重 = 毛重 - ?, 结算重量 = 毛重 - ?, "
                  "是否完成 = '是', 司磅员2 = '李四', 秤号2 = '2#', 称重时间2 = ? where 磅单号 = ?"),
              {tare, tare, tare, today() + QStringLiteral(" 10:00:00"), ticket}}});
    }
    // "磅单号 车号 毛重 皮重 净重 是否完成 任务号 司磅员2" for each record, in ticket order.
    static QStringList records()
    {
        QSqlQuery q(DM().mainConnect());
        q.exec(QStringLiteral("select 磅单号, 车号, 毛重, 皮重, 净重, 是否完成, 任务号, 司磅员2 "
                              "from DICT_CZJL_first order by 磅单号"));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 8; ++c) {
                const QVariant v = q.value(c);
                bool isNumber = false;
                const double number = v.toString().toDouble(&isNumber);
                cells << (v.isNull()                     ? QString()
                          : isNumber && c >= 2 && c <= 4 ? QString::number(number, 'g', 15)
                                                         : v.toString().trimmed());
            }
            rows << cells.join(QLatin1Char(' ')).simplified();
        }
        return rows;
    }
    static QString planRow(const QString &task)
    {
        return QString::number(
                   R::first(QStringLiteral("select 完成数量 from dict_jhgl where 任务号=?"), {task})
                       .toDouble(),
                   'g', 15) +
               QLatin1Char(' ') +
               R::first(QStringLiteral("select 是否完成 from dict_jhgl where 任务号=?"), {task});
    }
    QStringList entryShown()
    {
        QStringList texts;
        for (const char *name : {"db_biahao", "db_maozhong", "db_pizhong", "db_jinzhong", "Edit42", "Edit41",
                                 "db_ranwuhao", "ed_rwh"})
            texts << QString::fromLatin1(name) + QLatin1Char('=') + shown(name);
        return texts;
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<WeighingStation>();
        m_other = std::make_unique<SecondStation>(m_rig->folder().databasePath());
        m_printed.clear();
    }
    void cleanup()
    {
        ModalRunner::setRunner({});
        m_form.reset();
        setEdition(Edition::Full);
        m_other.reset();
        m_rig.reset();
    }

    // 京A11111's first pass is loaded by Enter; the operator sees that the truck is 京B22222, corrects the
    // plate and saves at once. The loaded record keeps its plate and weights, column by column; nothing
    // is stored under 京B22222 and no ticket mixing the two is printed. Saved again, 京B22222 gets a first
    // pass of its own.
    void correctedPlateIsLookedUpBeforeTheSave_data()
    {
        QTest::addColumn<QString>("correction"); // typed (no Enter), keys (no OK), keys OK, keys OK Enter
        QTest::addColumn<bool>("tareTaken");     // a tare was taken for 京A11111 before the correction
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        const QString lookedUp =
            QStringLiteral("车号已改为“京B22222”，录入区已按此车号重新调入，本次没有保存。请核对后再保存！");
        // Leaving the plate field looks it up as well; the save then finds no weight of 京B22222.
        const QString noWeight = QStringLiteral("毛重、皮重都没有重量，请先取重量!");
        QTest::newRow("typed, 保存") << "typed" << false << "保存" << lookedUp;
        QTest::newRow("typed, tare, 保存") << "typed" << true << "保存" << lookedUp;
        QTest::newRow("typed, tare, 打印") << "typed" << true << "打印" << lookedUp;
        QTest::newRow("typed, tare, 确认") << "typed" << true << "确认" << noWeight;
        QTest::newRow("keys, tare, 保存") << "keys" << true << "保存" << lookedUp;
        QTest::newRow("keys, tare, 打印") << "keys" << true << "打印" << lookedUp;
        QTest::newRow("keys, tare, 确认") << "keys" << true << "确认" << lookedUp;
        QTest::newRow("keys OK, 保存") << "keys OK" << false << "保存" << lookedUp;
        QTest::newRow("keys OK, tare, 打印") << "keys OK" << true << "打印" << lookedUp;
        QTest::newRow("keys OK, tare, 确认") << "keys OK" << true << "确认" << noWeight;
        QTest::newRow("keys OK Enter, tare, 打印") << "keys OK Enter" << true << "打印" << noWeight;
        // The plain screen has no plate keyboard; its tool buttons take no focus either.
        QTest::newRow("plain, typed, tare, 保存") << "plain typed" << true << "保存" << lookedUp;
        QTest::newRow("plain, typed, tare, 打印") << "plain typed" << true << "打印" << lookedUp;
        QTest::newRow("plain, typed, tare, 确认") << "plain typed" << true << "确认" << noWeight;
    }
    void correctedPlateIsLookedUpBeforeTheSave()
    {
        QFETCH(QString, correction);
        QFETCH(bool, tareTaken);
        QFETCH(QString, how);
        QFETCH(QString, message);
        const bool plain = correction.startsWith(QLatin1String("plain "));
        if (plain) {
            setEdition(Edition::Plain);
            correction.remove(0, 6);
        }
        // The plain screen's first pass names no second weigher.
        const QString weigher = plain ? QString() : QStringLiteral(" 张三");
        open();
        typePlate(QStringLiteral("京A11111"), true);
        take(QStringLiteral("30000"));
        start(QStringLiteral("保存"));
        QCOMPARE(records(), QStringList{QStringLiteral("10057 京A11111 30000 0 0 否") + weigher});
        const QStringList loaded = storedColumns(QStringLiteral("DICT_CZJL_first"), QString());
        m_printed.clear();

        typePlate(QStringLiteral("京A11111"), true);
        QCOMPARE(shown("Edit42"), QStringLiteral("10057"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("db_maozhong"));
        if (tareTaken) {
            take(QStringLiteral("12000"));
            QCOMPARE(shown("db_jinzhong"), QStringLiteral("18000"));
        }
        if (correction == QLatin1String("typed")) {
            typePlate(QStringLiteral("京B22222"), false);
        } else {
            keyPlate(QStringLiteral("京B22222"), correction != QLatin1String("keys"));
            if (correction.endsWith(QLatin1String("Enter")))
                pressInFocus(Qt::Key_Return);
        }
        MessageLayer::clearShown();
        start(how);
        QCOMPARE(storedColumns(QStringLiteral("DICT_CZJL_first"), QString()), loaded);
        QVERIFY2(m_printed.isEmpty(), qPrintable(m_printed.join('\n')));
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        // The entry is 京B22222's now: no record of its own, none of 京A11111's weights.
        QCOMPARE(shown("db_biahao"), QStringLiteral("京B22222"));
        QCOMPARE(shown("Edit42"), QString());
        QCOMPARE(shown("Edit41"), QString());
        QCOMPARE(shown("db_maozhong"), QString());

        MessageLayer::clearShown();
        take(QStringLiteral("25000"));
        start(how);
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(records(), (QStringList{QStringLiteral("10057 京A11111 30000 0 0 否") + weigher,
                                         QStringLiteral("10058 京B22222 25000 0 0 否") + weigher}));
        QCOMPARE(storedColumns(QStringLiteral("DICT_CZJL_first"), QStringLiteral("where 磅单号 = '10057'")),
                 loaded);
        if (how == QStringLiteral("保存")) {
            QVERIFY(m_printed.isEmpty());
        } else {
            QCOMPARE(m_printed.size(), 1);
            QVERIFY(m_printed.first().contains(QStringLiteral("京B22222")));
            QVERIFY(!m_printed.first().contains(QStringLiteral("京A11111")));
        }
    }

    // 京A11111 was weighed in at another station (ticket 10057, plan T1). This station loads it by Enter;
    // the other station then completes it, or a browser corrects it, or deletes it; this station takes
    // 11000 and saves. Its second pass is written only while the row is still the first pass it loaded:
    // otherwise the row and the plan stay as the other station left them, column by column, the operator
    // is told, and the entry stays as it was.
    void secondPassAfterAnotherStationsChange_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what the other station does
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message"); // empty: the second pass is saved
        const QString completed = QStringLiteral(
            "磅单号 10057 的称重记录已由其他磅站完成称重，本次称重没有保存。请在车号处按回车重新查找！");
        const QString changed = QStringLiteral(
            "磅单号 10057 的称重记录已被其他磅站改动，本次称重没有保存。请在车号处按回车重新查找！");
        QTest::newRow("nothing") << ""
                                 << "保存"
                                 << "";
        QTest::newRow("completes it, 保存") << "complete"
                                            << "保存" << completed;
        QTest::newRow("completes it, 打印") << "complete"
                                            << "打印" << completed;
        QTest::newRow("completes it, 确认") << "complete"
                                            << "确认" << completed;
        QTest::newRow("corrects the gross") << "gross"
                                            << "保存" << changed;
        QTest::newRow("corrects the plate") << "plate"
                                            << "打印" << changed;
        QTest::newRow("deletes it")
            << "delete"
            << "保存"
            << "磅单号 10057 的称重记录已不存在或已被改动，本次称重没有保存，请重新输入车号！";
    }
    void secondPassAfterAnotherStationsChange()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, how);
        QFETCH(QString, message);
        addPlan(QStringLiteral("T1"), 100000, 0);
        QCOMPARE(m_other->write(
                     QStringLiteral("insert into DICT_CZJL_first (称重日期, 称重时间1, 称重时间2, 磅单号, "
                                    "车号, 毛重, 皮重, 净重, 是否完成, 计划单号, 任务号, 计划数量, "
                                    "已完成, 司磅员1, 司磅员2, 秤号1) values (?, ?, ?, '10057', "
                                    "'京A11111', 30000, 0, 0, '否', 'JHT1', 'T1', 100000, 0, "
                                    "'李四', '李四', '1#')"),
                     {today(), today() + QStringLiteral(" 08:00:00"), today() + QStringLiteral(" 08:00:00")}),
                 QString());
        m_rig->setSetting(QStringLiteral("0416"), QStringLiteral("10058"));
        open();
        typePlate(QStringLiteral("京A11111"), true);
        QCOMPARE(shown("Edit42"), QStringLiteral("10057"));
        QCOMPARE(shown("ed_rwh"), QStringLiteral("T1"));

        QString error;
        if (meanwhile == QLatin1String("complete"))
            error = otherCompletes(QStringLiteral("10057"), 12000);
        else if (meanwhile == QLatin1String("gross"))
            error = m_other->write(
                QStringLiteral("update DICT_CZJL_first set 毛重 = 31000 where 磅单号 = '10057'"));
        else if (meanwhile == QLatin1String("plate"))
            error = m_other->write(
                QStringLiteral("update DICT_CZJL_first set 车号 = '京C33333' where 磅单号 = '10057'"));
        else if (meanwhile == QLatin1String("delete"))
            error = m_other->write(QStringLiteral("delete from DICT_CZJL_first where 磅单号 = '10057'"));
        QCOMPARE(error, QString());
        const QStringList rowBefore = storedColumns(QStringLiteral("DICT_CZJL_first"), QString());
        const QStringList planBefore = storedColumns(QStringLiteral("dict_jhgl"), QString());

        take(QStringLiteral("11000"));
        QCOMPARE(shown("db_jinzhong"), QStringLiteral("19000"));
        const QStringList entryBefore = entryShown();
        MessageLayer::clearShown();
        start(how);
        if (message.isEmpty()) {
            QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
            QCOMPARE(records(), QStringList{QStringLiteral("10057 京A11111 30000 11000 19000 是 T1 张三")});
            QCOMPARE(planRow(QStringLiteral("T1")), QStringLiteral("19000 否"));
            return;
        }
        QCOMPARE(storedColumns(QStringLiteral("DICT_CZJL_first"), QString()), rowBefore);
        QCOMPARE(storedColumns(QStringLiteral("dict_jhgl"), QString()), planBefore);
        QVERIFY(m_printed.isEmpty());
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        QCOMPARE(entryShown(), entryBefore);
    }

    // Without settings row 0417 a supervisor adds two plans on 计划单设置 and types a third plan's task
    // number over the one proposed; then one vehicle is weighed on the first plan's task number. Each
    // plan holds a task number of its own, so the weighing credits that plan alone: the other plans' rows
    // stay as they were, column by column.
    void oneWeighingCreditsOnePlan()
    {
        m_rig->exec(QStringLiteral("delete from InforCode where Code='0417'"));
        for (const char *right : {"112", "113"})
            m_rig->grant(QString::fromLatin1(right));
        {
            PlanOrderForm plans;
            plans.show();
            QApplication::setActiveWindow(&plans);
            QVERIFY(QTest::qWaitForWindowActive(&plans));
            const auto field = [&plans](const char *column) {
                return plans.field(int(PlanOrders::columns().indexOf(QString::fromUtf8(column))));
            };
            const auto type = [&](const char *column, const QString &text) {
                QTest::mouseClick(field(column), Qt::LeftButton);
                QCOMPARE(QApplication::focusWidget(), field(column));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                typeIntoFocus(text);
            };
            auto *add = plans.findChild<QToolButton *>(QStringLiteral("ToolButton4"));
            auto *save = plans.findChild<QToolButton *>(QStringLiteral("ToolButton8"));
            for (const char *task : {"JH1001-01", "JH1001-02"}) {
                QTest::mouseClick(add, Qt::LeftButton);
                QCOMPARE(field("任务号")->text(), QString::fromLatin1(task));
                type("计划数量", QStringLiteral("100000"));
                QTest::mouseClick(save, Qt::LeftButton);
                QCOMPARE(MessageLayer::shownTexts(), QStringList());
            }
            QTest::mouseClick(add, Qt::LeftButton);
            QCOMPARE(field("任务号")->text(), QStringLiteral("JH1001-03"));
            type("任务号", QStringLiteral("JH1001-01"));
            QTest::mouseClick(save, Qt::LeftButton);
            QCOMPARE(MessageLayer::shown().size(), 1);
            QVERIFY2(MessageLayer::shownTexts().first().contains(QStringLiteral("“JH1001”")),
                     qPrintable(MessageLayer::shownTexts().first()));
            MessageLayer::clearShown();
        }
        QCOMPARE(R::first(QStringLiteral("select count(*) from dict_jhgl")), QStringLiteral("2"));
        const QVariantMap first =
            storedRow(QStringLiteral("dict_jhgl"), QStringLiteral("任务号='JH1001-01'"));
        const QVariantMap second =
            storedRow(QStringLiteral("dict_jhgl"), QStringLiteral("任务号='JH1001-02'"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        open();
        typePlate(QStringLiteral("京A11111"), true);
        pickPlan(QStringLiteral("JH1001-01"));
        take(QStringLiteral("30000"));
        start(QStringLiteral("保存"));
        typePlate(QStringLiteral("京A11111"), true);
        pickPlan(QStringLiteral("JH1001-01"));
        take(QStringLiteral("12000"));
        start(QStringLiteral("保存"));
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(records(),
                 QStringList{QStringLiteral("10057 京A11111 30000 12000 18000 是 JH1001-01 张三")});
        QString why;
        QVERIFY2(rowIsAsExpected(first,
                                 storedRow(QStringLiteral("dict_jhgl"), QStringLiteral("任务号='JH1001-01'")),
                                 {{QStringLiteral("完成数量"), 18000.0}}, &why),
                 qPrintable(why));
        QVERIFY2(rowIsAsExpected(second,
                                 storedRow(QStringLiteral("dict_jhgl"), QStringLiteral("任务号='JH1001-02'")),
                                 {}, &why),
                 qPrintable(why));
    }

    // Sequences of operator actions on the screen, with a second station writing the same database,
    // and every stored record and the plan's row checked afterwards. Steps: "plate P" (typed, Enter),
    // "type P" (typed over, no Enter), "keys P" / "keys P OK" (the plate keyboard, without or with OK),
    // "pick P" (chosen from the plate box's list), "enter", "take W", "auto W" (the indicator's automatic
    // take), "plan T" (the plan picker), "new", "save", "print",
    // "confirm", "other complete TICKET TARE", "other gross TICKET W", "other delete TICKET", "other counter
    // N" (another station's save moved the ticket counter to N), and "told TEXT" / "status TEXT" (the message
    // shown, or the status line, after the step before).
    void operatorSequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QStringList>("printed"); // the plate on each printed ticket
        const auto steps = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char(';')); };
        QTest::newRow("both passes") << steps("plate 京A1;take 30000;save;plate 京A1;take 12000;print")
                                     << QStringList{"10057 京A1 30000 12000 18000 是 张三"} << "10000 否"
                                     << QStringList{"京A1"};
        QTest::newRow("corrected by typing, saved twice")
            << steps("plate 京A1;take 30000;save;plate 京A1;take 12000;type 京B2;save;told 车号已改为;take "
                     "25000;save")
            << QStringList{"10057 京A1 30000 0 0 否 张三", "10058 京B2 25000 0 0 否 张三"} << "10000 否"
            << QStringList{};
        QTest::newRow("corrected on the keyboard, printed")
            << steps("plate 京A1;take 30000;save;plate 京A1;take 12000;keys 京B2;print;told 车号已改为;take "
                     "25000;print")
            << QStringList{"10057 京A1 30000 0 0 否 张三", "10058 京B2 25000 0 0 否 张三"} << "10000 否"
            << QStringList{"京B2"};
        QTest::newRow("keyboard, OK, Enter, then weighed")
            << steps("plate 京A1;take 30000;save;plate 京A1;keys 京B2 OK;enter;take 25000;confirm")
            << QStringList{"10057 京A1 30000 0 0 否 张三", "10058 京B2 25000 0 0 否 张三"} << "10000 否"
            << QStringList{"京B2"};
        QTest::newRow("corrected to another loaded first pass")
            << steps("plate 京A1;take 30000;save;plate 京C3;take 28000;save;plate 京A1;keys 京C3;take "
                     "11000;save;told 车号已改为;take 11000;save")
            << QStringList{"10057 京A1 30000 0 0 否 张三", "10058 京C3 28000 11000 17000 是 张三"}
            << "10000 否" << QStringList{};
        QTest::newRow("same plate on the keyboard")
            << steps("plate 京A1;take 30000;save;plate 京A1;keys 京A1;take 12000;save")
            << QStringList{"10057 京A1 30000 12000 18000 是 张三"} << "10000 否" << QStringList{};
        QTest::newRow("new, keyboard plate, automatic take")
            << steps("plate 京A1;take 30000;save;new;keys 京A1;auto 12000;status 自动称重已保存")
            << QStringList{"10057 京A1 30000 12000 18000 是 张三"} << "10000 否" << QStringList{};
        QTest::newRow("loaded, keyboard correction, automatic take")
            << steps("plate 京A1;take 30000;save;plate 京A1;keys 京B2;auto 25000;status 自动称重已保存")
            << QStringList{"10057 京A1 30000 0 0 否 张三", "10058 京B2 25000 0 0 否 张三"} << "10000 否"
            << QStringList{};
        QTest::newRow("other station completes, plan credited once")
            << steps("plate 京A1;plan T1;take 30000;save;plate 京A1;other complete 10057 12000;take "
                     "11000;save;told 已由其他磅站完成")
            << QStringList{"10057 京A1 30000 12000 18000 是 T1 李四"} << "28000 否" << QStringList{};
        QTest::newRow("other station completes, then the vehicle again")
            << steps("plate 京A1;take 30000;save;plate 京A1;other complete 10057 12000;take 11000;print;told "
                     "已由其他磅站完成;plate 京A1;take 31000;print")
            << QStringList{"10057 京A1 30000 12000 18000 是 李四", "10058 京A1 31000 0 0 否 张三"}
            << "10000 否" << QStringList{"京A1"};
        QTest::newRow("other station completes, automatic take")
            << steps("plate 京A1;take 30000;save;plate 京A1;other complete 10057 12000;auto 11000;status "
                     "已由其他磅站完成")
            << QStringList{"10057 京A1 30000 12000 18000 是 李四"} << "10000 否" << QStringList{};
        QTest::newRow("gross corrected elsewhere, looked up again")
            << steps(
                   "plate 京A1;plan T1;take 30000;save;plate 京A1;other gross 10057 31000;take 11000;confirm;"
                   "told 已被其他磅站改动;plate 京A1;take 11000;confirm")
            << QStringList{"10057 京A1 31000 11000 20000 是 T1 张三"} << "30000 否" << QStringList{"京A1"};
        QTest::newRow("deleted elsewhere")
            << steps("plate 京A1;plan T1;take 30000;save;plate 京A1;other delete 10057;take 11000;save;told "
                     "已不存在")
            << QStringList{} << "10000 否" << QStringList{};
        // Without 每车称重都去皮 a new plate's look-up keeps the weights (the tare that the take showed as
        // 0 is shown empty). Another station saved meanwhile, so the ticket number previewed for the
        // corrected plate is the next one. The entry is as the operator left it, and 保存 stores it.
        QTest::newRow("corrected by typing while another station saves")
            << steps("untick CheckBox1;plate 京A1;take 30000;other counter 10060;type 京B2;save")
            << QStringList{"10060 京B2 30000 0 0 否 张三"} << "10000 否" << QStringList{};
        // The plan picked again after the plate was corrected on the keyboard: the look-up before the save
        // lets the loaded record and its plan go, as Enter does, and the corrected vehicle is weighed anew.
        QTest::newRow("plan picked after a keyboard correction")
            << steps("plate 京A1;plan T1;take 30000;save;plate 京A1;keys 京B2;plan T1;take 12000;save;told "
                     "车号已改为;take 25000;save")
            << QStringList{"10057 京A1 30000 0 0 否 T1 张三", "10058 京B2 25000 0 0 否 张三"} << "10000 否"
            << QStringList{};
        QTest::newRow("picked from the list, then 保存")
            << steps("plate 京A1;take 30000;save;plate 京C3;take 28000;save;plate 京A1;take 12000;pick 京C3;"
                     "save;told 车号已改为;take 11000;print")
            << QStringList{"10057 京A1 30000 0 0 否 张三", "10058 京C3 28000 11000 17000 是 张三"}
            << "10000 否" << QStringList{"京C3"};
        QTest::newRow("new, picked from the list, other station completes")
            << steps("plate 京A1;plan T1;take 30000;save;new;pick 京A1;take 11000;other complete 10057 12000;"
                     "save;told 已由其他磅站完成")
            << QStringList{"10057 京A1 30000 12000 18000 是 T1 李四"} << "28000 否" << QStringList{};
        QTest::newRow("new after the refusal")
            << steps("plate 京A1;take 30000;save;plate 京A1;other gross 10057 31000;take 11000;save;told "
                     "已被其他磅站改动;new;keys 京A1;take 12000;save;told 车号已改为;take 12000;save")
            << QStringList{"10057 京A1 31000 12000 19000 是 张三"} << "10000 否" << QStringList{};
    }
    void operatorSequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QFETCH(QString, plan);
        QFETCH(QStringList, printed);
        addPlan(QStringLiteral("T1"), 50000, 10000);
        open();
        for (int i = 0; i < steps.size(); ++i) {
            const QString &step = steps.at(i);
            const QStringList words = step.split(QLatin1Char(' '));
            const QString &verb = words.first();
            if (verb == QLatin1String("plate"))
                typePlate(words.at(1), true);
            else if (verb == QLatin1String("type"))
                typePlate(words.at(1), false);
            else if (verb == QLatin1String("keys"))
                keyPlate(words.at(1), words.size() > 2);
            else if (verb == QLatin1String("pick"))
                pickPlate(words.at(1));
            else if (verb == QLatin1String("enter"))
                pressInFocus(Qt::Key_Return);
            else if (verb == QLatin1String("take"))
                take(words.at(1));
            else if (verb == QLatin1String("auto"))
                emit f().indicatorLink().autoTakeRequested(1, true, words.at(1));
            else if (verb == QLatin1String("plan"))
                pickPlan(words.at(1));
            else if (verb == QLatin1String("new"))
                click("ToolButton5");
            else if (verb == QLatin1String("save"))
                start(QStringLiteral("保存"));
            else if (verb == QLatin1String("print"))
                start(QStringLiteral("打印"));
            else if (verb == QLatin1String("confirm"))
                start(QStringLiteral("确认"));
            else if (verb == QLatin1String("other") && words.at(1) == QLatin1String("complete"))
                QCOMPARE(otherCompletes(words.at(2), words.at(3).toDouble()), QString());
            else if (verb == QLatin1String("other") && words.at(1) == QLatin1String("gross"))
                QCOMPARE(
                    m_other->write(QStringLiteral("update DICT_CZJL_first set 毛重 = ? where 磅单号 = ?"),
                                   {words.at(3).toDouble(), words.at(2)}),
                    QString());
            else if (verb == QLatin1String("untick")) {
                auto *box = f().findChild<QCheckBox *>(words.at(1));
                QVERIFY(box && box->isChecked());
                QTest::mouseClick(box, Qt::LeftButton);
                QVERIFY(!box->isChecked());
            } else if (verb == QLatin1String("other") && words.at(1) == QLatin1String("counter"))
                QCOMPARE(m_other->write(QStringLiteral("update InforCode set Infor = ? where Code = '0416'"),
                                        {words.at(2)}),
                         QString());
            else if (verb == QLatin1String("other") && words.at(1) == QLatin1String("delete"))
                QCOMPARE(m_other->write(QStringLiteral("delete from DICT_CZJL_first where 磅单号 = ?"),
                                        {words.at(2)}),
                         QString());
            else if (verb == QLatin1String("told")) {
                QVERIFY2(MessageLayer::shownTexts().size() == 1 &&
                             MessageLayer::shownTexts().first().contains(words.at(1)),
                         qPrintable(step + QLatin1String(": ") + MessageLayer::shownTexts().join('|')));
                MessageLayer::clearShown();
            } else if (verb == QLatin1String("status")) {
                QVERIFY2(f().statusText().contains(words.at(1)),
                         qPrintable(step + QLatin1String(": ") + f().statusText()));
            } else {
                QFAIL(qPrintable(step));
            }
            const bool toldNext = i + 1 < steps.size() && steps.at(i + 1).startsWith(QLatin1String("told"));
            if (!toldNext)
                QVERIFY2(MessageLayer::shown().isEmpty(),
                         qPrintable(step + QLatin1String(": ") + MessageLayer::shownTexts().join('|')));
        }
        QCOMPARE(records(), expected);
        QCOMPARE(planRow(QStringLiteral("T1")), plan);
        QCOMPARE(m_printed.size(), printed.size());
        for (int i = 0; i < printed.size(); ++i)
            QVERIFY2(m_printed.at(i).contains(printed.at(i)), qPrintable(m_printed.at(i)));
    }
};

QTEST_MAIN(TestSaveChecks)
#include "test_savechecks.moc"
