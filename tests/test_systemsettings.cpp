/*
 * Drives SystemSettingsForm over a fresh database for each test and checks what it shows, what a
 * save writes and what it leaves alone. openForm builds the form with hooks that count menu
 * relabels and capture the shown company name, loads the settings and clears messages so only a
 * save's messages are checked. shown and change read and set a control in its setting's stored
 * encoding, chosen by SettingControl::kind, so one table in everyCodeRoundTrips covers every code.
 * Results are checked in InforCode, ZY_SYSINFO, dict_sz, t_meun_t and Dict_BanCi, in
 * ConfigFile.ini and LocPara.ini, and in Shared(). Control lookups go by object name.
 */
#include "controls.h"
#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/sharedstate.h"
#include "frame/systemsettings.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "shell/systemsettingsform.h"
#include "sqlkit.h"
#include "stationfile.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace SystemSettings;

// The settings form over a fresh database: what it shows, what "确定" writes and what it leaves alone.
class TestSystemSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Held as a member so child, shown and change can reach it; cleanup resets it before the
    // folder, so the form goes before its database.
    std::unique_ptr<SystemSettingsForm> m_form;
    // Counts calls to the relabelMenu hook: a caption save that changes menus expects 1, a refused
    // one 0.
    int m_relabels = 0;
    QString m_shownCompany;

    // Reads one settings value from InforCode by its code.
    QString code(const QString &c)
    {
        return SqlKit::text(QStringLiteral("select Infor from InforCode where Code=?"), {c});
    }
    // An update only: a code with no row gets no new row.
    void setCode(const QString &c, const QString &v)
    {
        SqlKit::exec(QStringLiteral("update InforCode set Infor=? where Code=?"), {v, c});
    }
    // Message clearing comes after loadSettings so load-time messages do not count against the
    // save checks that follow.
    SystemSettingsForm &openForm()
    {
        SystemSetHooks hooks;
        hooks.relabelMenu = [this] { ++m_relabels; };
        hooks.showCompanyName = [this](const QString &name) { m_shownCompany = name; };
        m_form = std::make_unique<SystemSettingsForm>(nullptr, hooks);
        m_form->loadSettings();
        MessageLayer::clearShown();
        return *m_form;
    }
    // Looks a control up by object name through requireControl.
    template <typename T> T *child(const char *name) { return requireControl<T>(*m_form, name); }
    // What a control shows, in the setting's own values.
    QString shown(const SettingControl &c)
    {
        // The first named control; a Choice setting has one radio button per entry in values.
        QWidget *w = m_form->findChild<QWidget *>(c.controls.first());
        switch (c.kind) {
        // A Text setting may sit in a line edit, combo box, double spin box or spin box; whichever
        // the widget is decides how its text is read.
        case Kind::Text:
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return e->text();
            if (auto *b = qobject_cast<QComboBox *>(w))
                return b->currentText();
            // Printed with up to 15 significant digits and no trailing zeros, so 0.75 reads 0.75
            // and 1500.0 reads 1500, matching the stored text.
            if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
                return QString::number(d->value(), 'g', 15);
            return QString::number(qobject_cast<QSpinBox *>(w)->value());
        // Tick12 stores 1 for ticked and 2 for unticked; Tick10 stores 1 and 0.
        case Kind::Tick12:
            return qobject_cast<QCheckBox *>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
        case Kind::Tick10:
            return qobject_cast<QCheckBox *>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        case Kind::Choice:
            // A Choice reads back the value at the index of the checked radio; with none checked
            // it gives an empty text, which emptySettingsTable expects for 0415.
            for (int i = 0; i < c.controls.size(); ++i) {
                if (m_form->findChild<QRadioButton *>(c.controls.at(i))->isChecked())
                    return c.values.at(i);
            }
            return QString();
        }
        return QString();
    }
    // Changes a control as the supervisor would.
    void change(const SettingControl &c, const QString &v)
    {
        // The inverse of shown: writes v into the control so the form's own handlers run as for a
        // typed or clicked change.
        QWidget *w = m_form->findChild<QWidget *>(c.controls.first());
        switch (c.kind) {
        case Kind::Text:
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(v);
            else if (auto *b = qobject_cast<QComboBox *>(w))
                b->setCurrentText(v);
            else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
                d->setValue(v.toDouble());
            else
                qobject_cast<QSpinBox *>(w)->setValue(v.toInt());
            // A spin box gets v.toInt(), so a fraction typed here would lose its part after the
            // point.
            return;
        case Kind::Tick12:
        case Kind::Tick10: {
            auto *box = qobject_cast<QCheckBox *>(w);
            // Both tick kinds treat 1 as ticked; clicking only when the state differs fires the
            // box's handlers as a person's click would.
            if (box->isChecked() != (v == QLatin1String("1")))
                box->click();
            return;
        }
        case Kind::Choice:
            // Clicks the radio whose position in values matches v; indexOf gives -1 for a value no
            // choice stands for.
            m_form->findChild<QRadioButton *>(c.controls.at(c.values.indexOf(v)))->click();
            return;
        }
    }
    // Hidden by the form itself, not merely by being on a tab that is not in front.
    static bool hiddenOnItsPage(QWidget *w)
    {
        // Walks up to the enclosing TabSheet page and checks each widget's own hidden flag;
        // isVisible would also be false for a control on a tab that is merely behind another.
        for (; w && !w->objectName().startsWith(QLatin1String("TabSheet")); w = w->parentWidget()) {
            if (w->isHidden())
                return true;
        }
        return false;
    }
    // The grid row whose first column holds `text`, or -1.
    static int rowOf(const QAbstractItemModel *model, const QString &text)
    {
        // Compares column 0 only, as the caption grids list names there.
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == text)
                return i;
        }
        return -1;
    }
    // Clears messages first so a test sees only what this save reports.
    void ok()
    {
        MessageLayer::clearShown();
        m_form->saveSettings();
    }

private slots:
    // A fresh folder per test; the 0302 row and CompanyName give the form a user name, and
    // SqlServerCentral is reset because some tests set it.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        SqlKit::exec(QStringLiteral(
            "insert into InforCode (Code, Caption, Infor) values ('0302', '用户名称', 'Acme')"));
        Shared().CompanyName = QStringLiteral("Acme");
        Shared().SqlServerCentral = false;
        m_relabels = 0;
        m_shownCompany.clear();
    }
    void cleanup()
    {
        m_form.reset();
        m_folder.reset();
    }

    void everyCodeRoundTrips_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // Each row: a code, a value stored before the form opens, and what is typed over it and
        // must be stored exactly.
        const char *rows[][3] = {{"0401", "过称单(竖式三联)", "过称单(横条式)"},
                                 {"0402", "07", "08"},
                                 {"0403", "2", "1"},
                                 {"0810", "2", "1"},
                                 {"0404", "3", "4"},
                                 {"0405", "2#", "3#"},
                                 {"0406", "1", "2"},
                                 {"0407", "7", "9"},
                                 {"0408", "2", "1"},
                                 {"0409", "2", "1"},
                                 {"0410", "5", "6"},
                                 {"0411", "1", "3"},
                                 {"0413", "3", "2"},
                                 {"0415", "2", "1"},
                                 {"0416", "1500", "1600"},
                                 {"0417", "1", "0"},
                                 {"0418", "0", "1"},
                                 {"5002", "3", "2"},
                                 {"5005", "2", "3"},
                                 {"5007", "4", "5"},
                                 {"5008", "250", "300"},
                                 {"5009", "2", "1"},
                                 {"5010", "2", "1"},
                                 {"5100", "3", "2"},
                                 {"5101", "20", "30"},
                                 {"5102", "8", "9"},
                                 {"5103", "12", "15"},
                                 {"5104", "3", "4"},
                                 {"5105", "2", "1"},
                                 {"5106", "0", "1"},
                                 {"5107", "0", "1"},
                                 {"5108", "1", "0"},
                                 {"5110", "2", "1"},
                                 {"6001", "2.5", "3.5"},
                                 {"6002", "10", "12"}};
        // Row names are the codes, so a failing code is named in the test output.
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1])
                                << QString::fromUtf8(r[2]);
        // The start weight and the preset deductions hold fractions.
        QTest::newRow("5101 fraction")
            << QStringLiteral("5101") << QStringLiteral("0.5") << QStringLiteral("0.75");
        QTest::newRow("5103 fraction")
            << QStringLiteral("5103") << QStringLiteral("2.5") << QStringLiteral("12.25");
        QTest::newRow("5104 fraction")
            << QStringLiteral("5104") << QStringLiteral("1.5") << QStringLiteral("0.5");
    }
    // Each code must have a control, show its stored value, take the typed one and store it as
    // text, with only the completion message shown.
    void everyCodeRoundTrips()
    {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        const SettingControl *c = controlFor(code);
        QVERIFY(c);
        setCode(code, stored);
        openForm();
        QCOMPARE(shown(*c), stored);
        change(*c, typed);
        ok();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存完毕！")});
        QCOMPARE(this->code(code), typed);
    }

    // Controls the form hides itself versus controls that must stay reachable, judged by
    // hiddenOnItsPage so tab order does not matter.
    void hiddenControlsStayHidden()
    {
        openForm();
        for (const char *name : {"ed_jld",   "ed_ph",  "sd_cs",  "Cbck1",   "Cbck2",   "srb_kg", "rb_wdh",
                                 "srb_zlms", "sp_ykz", "sp_ykl", "rb_sykl", "ck_xllb", "RBqy1",  "Rbwc1",
                                 "Ed_z",     "Rbtqy1", "Rbfs1",  "edi_now", "cmb2",    "rb_sql"})
            QVERIFY2(hiddenOnItsPage(child<QWidget>(name)), name);
        for (const char *name :
             {"edtUser", "ed_bdlj", "cm_xs", "rb_zdcs", "ck_kjm", "sp_qbd", "chk_print", "chk_zkj"})
            QVERIFY2(!hiddenOnItsPage(child<QWidget>(name)), name);
    }

    // With 0415 at 2, clicking rb_sglr disables rb_nyr, clears both choices and empties ed_jh. The
    // save writes 0414 as 2 and 0416 as empty but leaves 0415 as stored, since no choice is
    // checked; clicking rb_zdcs then enables and checks rb_nyr again.
    void manualNumberingEmptiesTheBaseNumber()
    {
        setCode(QStringLiteral("0415"), QStringLiteral("2"));
        openForm();
        QVERIFY(child<QRadioButton>("rb_jhdz")->isChecked());
        child<QRadioButton>("rb_sglr")->click();
        QVERIFY(!child<QRadioButton>("rb_nyr")->isEnabled());
        QVERIFY(!child<QRadioButton>("rb_nyr")->isChecked());
        QVERIFY(!child<QRadioButton>("rb_jhdz")->isChecked());
        QVERIFY(child<QLineEdit>("ed_jh")->text().isEmpty());
        ok();
        QCOMPARE(code(QStringLiteral("0414")), QStringLiteral("2"));
        QCOMPARE(code(QStringLiteral("0416")), QString());
        QCOMPARE(code(QStringLiteral("0415")), QStringLiteral("2")); // no choice selected: not written

        child<QRadioButton>("rb_zdcs")->click();
        QVERIFY(child<QRadioButton>("rb_nyr")->isEnabled());
        QVERIFY(child<QRadioButton>("rb_nyr")->isChecked());
        QVERIFY(child<QLineEdit>("ed_jh")->isEnabled());
    }

    // A stored 0414 of 2 loads rb_sglr with rb_nyr checked but disabled and ed_jh showing 1005 but
    // disabled.
    void storedManualNumberingLoadsDisabled()
    {
        setCode(QStringLiteral("0414"), QStringLiteral("2"));
        setCode(QStringLiteral("0415"), QStringLiteral("1"));
        setCode(QStringLiteral("0416"), QStringLiteral("1005"));
        openForm();
        QVERIFY(child<QRadioButton>("rb_sglr")->isChecked());
        QVERIFY(child<QRadioButton>("rb_nyr")->isChecked());
        QVERIFY(!child<QRadioButton>("rb_nyr")->isEnabled());
        QCOMPARE(child<QLineEdit>("ed_jh")->text(), QStringLiteral("1005"));
        QVERIFY(!child<QLineEdit>("ed_jh")->isEnabled());
        // Untouched, the numbering keeps what is stored; only a click on 手工录入 empties the base number.
        ok();
        QCOMPARE(code(QStringLiteral("0415")), QStringLiteral("1"));
        QCOMPARE(code(QStringLiteral("0416")), QStringLiteral("1005"));
    }

    // Unticking ck_sswr disables and clears all three choices; the save writes 0412 as 2 but keeps
    // 0413 at 3 because no choice is checked. Ticking again checks rb_j, not the stored choice.
    void roundingUntickedKeepsItsPlace()
    {
        setCode(QStringLiteral("0413"), QStringLiteral("3"));
        openForm();
        child<QCheckBox>("ck_sswr")->click();
        for (const char *name : {"rb_y", "rb_j", "rb_f"}) {
            QVERIFY(!child<QRadioButton>(name)->isEnabled());
            QVERIFY(!child<QRadioButton>(name)->isChecked());
        }
        ok();
        QCOMPARE(code(QStringLiteral("0412")), QStringLiteral("2"));
        QCOMPARE(code(QStringLiteral("0413")), QStringLiteral("3"));

        child<QCheckBox>("ck_sswr")->click();
        QVERIFY(child<QRadioButton>("rb_j")->isChecked());
    }

    // 0412 at 2 disables the choices, yet the stored 0413 of 3 still loads rb_f as checked.
    void storedNoRoundingDisablesTheChoicesBeforeLoadingThem()
    {
        setCode(QStringLiteral("0412"), QStringLiteral("2"));
        setCode(QStringLiteral("0413"), QStringLiteral("3"));
        openForm();
        QVERIFY(!child<QCheckBox>("ck_sswr")->isChecked());
        QVERIFY(child<QRadioButton>("rb_f")->isChecked());
        QVERIFY(!child<QRadioButton>("rb_f")->isEnabled());
    }

    // 5105 at 2 enables the gb_zdqz frame; srb_ptms disables it while sp_qbd stays enabled, and
    // the save sets Shared's weighing mode to Normal.
    void automaticModeEnablesItsFrame()
    {
        setCode(QStringLiteral("5105"), QStringLiteral("2"));
        openForm();
        QVERIFY(child<QWidget>("gb_zdqz")->isEnabled());
        child<QRadioButton>("srb_ptms")->click();
        QVERIFY(!child<QWidget>("gb_zdqz")->isEnabled());
        QVERIFY(child<QWidget>("sp_qbd")->isEnabled());
        ok();
        QCOMPARE(Shared().Weighing.mode, WeighingMode::Normal);
    }

    // A weighing saved at another station while the form is open is not rolled back.
    void onlyChangedValuesAreWritten()
    {
        openForm();
        // A second named connection to the same file stands for another station writing after this
        // form loaded.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
        other.setDatabaseName(m_folder->databasePath());
        QVERIFY(other.open());
        {
            // The query lives in its own scope so it is destroyed before the connection is closed.
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("update InforCode set Infor='1002' where Code='0416'")));
            QVERIFY(q.exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES='77' where VIEWKEY='5'")));
            QVERIFY(q.exec(QStringLiteral("update InforCode set Infor='1' where Code='0406'")));
        }
        other.close();
        // The handle is dropped before removeDatabase, as Qt requires no live copy of a connection
        // being removed.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));

        // Only the decimals combo changes, so only 0404 may be written; 0416, 0406 and the
        // ZY_SYSINFO row must keep the other station's values.
        child<QComboBox>("cm_xs")->setCurrentText(QStringLiteral("3"));
        ok();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存完毕！")});
        QCOMPARE(code(QStringLiteral("0404")), QStringLiteral("3"));
        QCOMPARE(code(QStringLiteral("0416")), QStringLiteral("1002"));
        QCOMPARE(code(QStringLiteral("0406")), QStringLiteral("1"));
        QCOMPARE(SqlKit::text(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='5'")),
                 QStringLiteral("77"));

        // The supervisor's own change of the base number is written.
        child<QLineEdit>("ed_jh")->setText(QStringLiteral("2000"));
        ok();
        QCOMPARE(code(QStringLiteral("0416")), QStringLiteral("2000"));
    }

    // Values as a station's database may hold them: fractions and empty texts in whole-number boxes,
    // values no choice or tick stands for, blanks around a number, a number where none belongs.
    void untouchedOkLeavesEveryRowAsItWas()
    {
        // Odd stored values; the untouched save must keep every one byte for byte, blanks and
        // empty texts included.
        const char *rows[][2] = {{"5101", "0.5"}, {"5102", "2.5"},    {"5103", "2.5"},    {"5104", "1.5"},
                                 {"0407", ""},    {"0404", "7"},      {"0403", "9"},      {"0408", "0"},
                                 {"5106", "2"},   {"6001", " 2.50 "}, {"0416", "001001"}, {"0402", " 01"},
                                 {"5007", "x"},   {"0410", ""},       {"0401", "过称单 "}};
        for (const auto &r : rows)
            setCode(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]));
        // The ZY_SYSINFO row gets blanks around its numbers too.
        SqlKit::exec(
            QStringLiteral("update ZY_SYSINFO set beg=' 1', en='1000 ', KEYVALUES='0502' where VIEWKEY='5'"));
        // Dumps every column of both tables as hex of its UTF-8 text plus a null flag, so a
        // changed blank, an empty text turned NULL or a reformatted number shows as a difference.
        const auto everyRow = [this] {
            QStringList all;
            for (const char *table : {"InforCode order by Code", "ZY_SYSINFO order by VIEWKEY"}) {
                QSqlQuery q(DM().mainConnect());
                q.exec(QStringLiteral("select * from ") + QLatin1String(table));
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << QString::fromLatin1(q.value(i).toString().toUtf8().toHex()) +
                                   QLatin1Char('/') + QString::number(q.value(i).isNull());
                    all << row.join(QLatin1Char('|'));
                }
            }
            return all;
        };
        const QStringList before = everyRow();
        openForm().show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // BitBtn2 is the 确定 button, clicked as a person would.
        QTest::mouseClick(child<QPushButton>("BitBtn2"), Qt::LeftButton);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存完毕！")});
        QCOMPARE(everyRow(), before);

        // A fraction typed into the start weight is stored as typed, and nothing else changes.
        QWidget *startWeight = child<QDoubleSpinBox>("sp_qbd");
        // Brings TabSheet1 to the front so sp_qbd is visible and can take focus.
        child<QTabWidget>("PageControl1")->setCurrentWidget(child<QWidget>("TabSheet1"));
        startWeight->setFocus();
        // Ctrl+A selects the shown value so 0.75 replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0.75"));
        QTest::mouseClick(child<QPushButton>("BitBtn2"), Qt::LeftButton);
        QCOMPARE(code(QStringLiteral("5101")), QStringLiteral("0.75"));
        const QStringList after = everyRow();
        QCOMPARE(after.size(), before.size());
        // Exactly one row differs: 5101, holding 0.75.
        int differing = 0;
        for (int i = 0; i < after.size(); ++i)
            differing += after.at(i) != before.at(i) ? 1 : 0;
        QCOMPARE(differing, 1);
    }

    // Each row puts text the form must refuse into one decimals or unit-price control.
    void badDecimalsChangeNothing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("小数位数") << QStringLiteral("cm_xs") << QStringLiteral("x");
        QTest::newRow("单价小数位数") << QStringLiteral("cm_djxs") << QStringLiteral("2.5");
        QTest::newRow("每吨单价") << QStringLiteral("Edit1") << QStringLiteral("abc");
    }
    void badDecimalsChangeNothing()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        // Known bytes in ConfigFile.ini and a copy of LocPara.ini let the test prove the refusal
        // left both files untouched.
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"), "[SysSet]\r\nDecimal=3\r\n");
        const QByteArray locPara = m_folder->readFile(QStringLiteral("LocPara.ini"));
        openForm();
        // Valid changes made alongside the bad one: none of them may be written, so the check runs
        // before any write.
        child<QLineEdit>("edtUser")->setText(QStringLiteral("Other"));
        child<QCheckBox>("chk_zkj")->setChecked(true);
        QWidget *w = m_form->findChild<QWidget *>(control);
        if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setCurrentText(text);
        else
            qobject_cast<QLineEdit *>(w)->setText(text);
        // One message naming the bad text, no completion message, both files byte-identical, and
        // 0302 and 0404 unchanged.
        ok();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(text));
        QVERIFY(!MessageLayer::shownTexts().contains(QStringLiteral("保存完毕！")));
        QCOMPARE(m_folder->readFile(QStringLiteral("ConfigFile.ini")),
                 QByteArray("[SysSet]\r\nDecimal=3\r\n"));
        QCOMPARE(m_folder->readFile(QStringLiteral("LocPara.ini")), locPara);
        QCOMPARE(code(QStringLiteral("0302")), QStringLiteral("Acme"));
        QCOMPARE(code(QStringLiteral("0404")), QStringLiteral("0"));
    }

    void aFailedWriteIsReportedAndUndone()
    {
        // The trigger aborts any update of 0406, failing the save partway.
        SqlKit::exec(
            QStringLiteral("create trigger refuse0406 before update on InforCode when new.Code='0406' "
                           "begin select raise(abort, 'refused'); end"));
        openForm();
        // Two changes: 0404 from cm_xs and 0406 from cm_cs, whose update the trigger refuses.
        child<QComboBox>("cm_xs")->setCurrentText(QStringLiteral("4"));
        child<QComboBox>("cm_cs")->setCurrentText(QStringLiteral("3"));
        ok();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().startsWith(QStringLiteral("保存失败！")));
        QCOMPARE(code(QStringLiteral("0404")),
                 QStringLiteral("0")); // the writes of one save stand or fall together
        // 0406 keeps its stored 2 and 0404 its 0, so the 0404 write was undone with the failed
        // one.
        QCOMPARE(code(QStringLiteral("0406")), QStringLiteral("2"));
    }

    // One save writes ConfigFile.ini, LocPara.ini, Shared() and the company name hook together.
    void savingWritesIniFilesAndSharedState()
    {
        setCode(QStringLiteral("5101"), QStringLiteral("15"));
        openForm();
        // Ticking chk_zkj is what makes the station master: LocPara's 主控机 becomes 1 and Shared's
        // role Master.
        child<QCheckBox>("chk_zkj")->setChecked(true);
        child<QComboBox>("cm_xs")->setCurrentText(QStringLiteral("3"));
        child<QComboBox>("ed_bdlj")->setCurrentText(QStringLiteral("过称单(横条式)"));
        ok();
        const IniFile config(m_folder->filePath(QStringLiteral("ConfigFile.ini")));
        QCOMPARE(config.readString(QStringLiteral("SysSet"), QStringLiteral("Decimal")), QStringLiteral("3"));
        QCOMPARE(config.readString(QStringLiteral("DB"), QStringLiteral("dbtype")), QStringLiteral("2"));
        const IniFile locPara(LocPara::filePath());
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("主控机")), QStringLiteral("1"));
        const SharedState &s = Shared();
        QCOMPARE(s.Role, StationRole::Master);
        // The template name from ed_bdlj becomes Report/<name>.rmf under the program folder.
        QCOMPARE(s.TicketTemplatePath, m_folder->filePath(QStringLiteral("Report/过称单(横条式).rmf")));
        // The 5101 of 15 set before opening becomes the start weight.
        QCOMPARE(s.Weighing.startWeight, std::optional<double>(15));
        QCOMPARE(s.Weighing.dwellMs, std::optional<double>(5000));
        QCOMPARE(m_shownCompany, QStringLiteral("Acme"));
        QCOMPARE(s.CompanyName, QStringLiteral("Acme"));
    }

    // The template name becomes a file in the Report folder: a name with path parts is refused where it is
    // saved, and a stored one is never followed out of the folder where it is used.
    void aTemplateNameStaysInTheReportFolder_data()
    {
        // Names kept as a file in the Report folder are accepted; anything with separators, a
        // drive, an absolute start or a bare parent folder is refused.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("shipped name") << "过称单(竖式三联)" << true;
        QTest::newRow("name with a dot") << "过称单.v2" << true;
        QTest::newRow("up and out, Windows separators") << "..\\..\\..\\tmp\\x" << false;
        QTest::newRow("up and out, slashes") << "../../tmp/x" << false;
        QTest::newRow("absolute") << "/tmp/x" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("parent folder alone") << ".." << false;
        QTest::newRow("subfolder") << "old\\过称单" << false;
    }

    // An accepted name is stored in 0401 and maps into Report; a refused one leaves 0401 as
    // before, names the field in a message and maps to an empty path, and Shared's path is either
    // empty or inside Report.
    void aTemplateNameStaysInTheReportFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const QString before = code(QStringLiteral("0401"));
        openForm();
        child<QComboBox>("ed_bdlj")->setCurrentText(name);
        ok();
        QCOMPARE(code(QStringLiteral("0401")), accepted ? name : before);
        const QString path = SystemSettings::ticketTemplatePath(name);
        if (accepted) {
            QCOMPARE(path, m_folder->filePath(QStringLiteral("Report/") + name + QStringLiteral(".rmf")));
        } else {
            QVERIFY(
                MessageLayer::shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("磅单类型及名称")));
            QVERIFY(path.isEmpty());
            QVERIFY(Shared().TicketTemplatePath.isEmpty() ||
                    Shared().TicketTemplatePath.startsWith(m_folder->filePath(QStringLiteral("Report/"))));
        }
    }

    // A SQL Server station keeps its database type through "确定".
    void sqlServerStationKeepsItsType()
    {
        // Set after init cleared it, to show a plain save does not reset it.
        Shared().SqlServerCentral = true;
        openForm();
        ok();
        QVERIFY(Shared().SqlServerCentral);
    }

    // Built without hooks. Loading an empty table reports the missing user name and writes 0302
    // with a default name, while every control shows its initial value, except 0415 with no choice
    // checked.
    void emptySettingsTable()
    {
        SqlKit::exec(QStringLiteral("delete from InforCode"));
        Shared().CompanyName.clear();
        MessageLayer::clearShown();
        m_form = std::make_unique<SystemSettingsForm>();
        m_form->loadSettings();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("用户名称尚未录入！")});
        QCOMPARE(code(QStringLiteral("0302")), QStringLiteral("Larkfield"));
        QVERIFY(child<QLineEdit>("edtUser")->text().isEmpty());
        QCOMPARE(child<QComboBox>("ed_bdlj")->currentText(), QStringLiteral("过称单"));
        for (const SettingControl &c : controls())
            QCOMPARE(shown(c), c.code == QLatin1String("0415") ? QString() : c.initial);

        // The first save leaves only the 0302 row, so loading defaults are not written as rows;
        // the rename then updates that row rather than adding one.
        ok();
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from InforCode")), QStringLiteral("1"));
        QCOMPARE(code(QStringLiteral("0302")), QStringLiteral("Larkfield"));
        child<QLineEdit>("edtUser")->setText(QStringLiteral("东方钢铁厂"));
        ok();
        QCOMPARE(code(QStringLiteral("0302")), QStringLiteral("东方钢铁厂"));
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from InforCode")), QStringLiteral("1"));
    }

    void emptyTemplateNameShowsTheDefault()
    {
        // An empty 0401 shows the default name 过称单.
        setCode(QStringLiteral("0401"), QString());
        openForm();
        QCOMPARE(child<QComboBox>("ed_bdlj")->currentText(), QStringLiteral("过称单"));
    }

    // Renames the column named in edit4 to the trimmed Edit3 text: the dict_sz row for Dict_CMName
    // changes, every t_meun_t row for 船名信息 is renamed for at least two operators, and menus are
    // relabelled once.
    void renamingShipNameReachesItsDictionaryAndEveryMenuRow()
    {
        openForm();
        child<QLineEdit>("edit4")->setText(QStringLiteral("船名"));
        child<QLineEdit>("Edit3")->setText(QStringLiteral(" 船舶名称 "));
        m_form->saveFieldCaption();
        QCOMPARE(SqlKit::text(
                     QStringLiteral("select jdzwmc from dict_sz where bm='Dict_CMName' and jdywmc='原皮重'")),
                 QStringLiteral("船舶名称"));
        QCOMPARE(SqlKit::text(QStringLiteral(
                     "select count(*) from t_meun_t where 菜单名称='船名信息' and 现用名称<>'船舶名称'")),
                 QStringLiteral("0"));
        QVERIFY(SqlKit::text(QStringLiteral(
                                 "select count(distinct 操作员代码) from t_meun_t where 现用名称='船舶名称'"))
                    .toInt() >= 2);
        QCOMPARE(m_relabels, 1);
    }

    // The grid starts on DICT_CZJL; picking a cell loads edit4 and Edit7. Saving 货物 renames 品名 in
    // DICT_CZJL and Dict_HWName and the 货物名称设置 menu rows, leaves DICT_CZJL_first alone, and the
    // grid shows the new caption.
    void renamingFromTheGrid()
    {
        openForm();
        QCOMPARE(m_form->fieldCaptionTable(), QStringLiteral("DICT_CZJL"));
        auto *grid = child<QTableView>("suiDBGrid1");
        QAbstractItemModel *model = grid->model();
        const int row = rowOf(model, QStringLiteral("品名"));
        QVERIFY(row >= 0);
        m_form->pickFieldCaption(model->index(row, 1));
        QCOMPARE(child<QLineEdit>("edit4")->text(), QStringLiteral("品名"));
        QCOMPARE(child<QLineEdit>("Edit7")->text(), QStringLiteral("规格"));
        child<QLineEdit>("Edit3")->setText(QStringLiteral("货物"));
        m_form->saveFieldCaption();
        QCOMPARE(
            SqlKit::text(QStringLiteral("select jdzwmc from dict_sz where bm='DICT_CZJL' and jdywmc='品名'")),
            QStringLiteral("货物"));
        QCOMPARE(SqlKit::text(
                     QStringLiteral("select jdzwmc from dict_sz where bm='Dict_HWName' and jdywmc='品名'")),
                 QStringLiteral("货物"));
        QCOMPARE(SqlKit::text(QStringLiteral(
                     "select count(*) from t_meun_t where 菜单名称='货物名称设置' and 现用名称<>'货物'")),
                 QStringLiteral("0"));
        QCOMPARE(SqlKit::text(QStringLiteral(
                     "select jdzwmc from dict_sz where bm='DICT_CZJL_first' and jdywmc='品名'")),
                 QStringLiteral("品名"));
        QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("货物"));
    }

    // 流水号 and 磅单号, padded or not, are refused silently; a blank caption is refused with one
    // message.
    void reservedAndBlankCaptionsChangeNothing_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("message");
        QTest::newRow("流水号") << QStringLiteral("流水号") << false;
        QTest::newRow("磅单号 padded") << QStringLiteral(" 磅单号 ") << false;
        QTest::newRow("blank") << QStringLiteral("   ") << true;
    }
    // Whatever the reason, nothing in dict_sz or t_meun_t changes and no relabel is asked for.
    void reservedAndBlankCaptionsChangeNothing()
    {
        QFETCH(QString, caption);
        QFETCH(bool, message);
        openForm();
        child<QLineEdit>("edit4")->setText(QStringLiteral("品名"));
        child<QLineEdit>("Edit3")->setText(caption);
        m_form->saveFieldCaption();
        QCOMPARE(
            SqlKit::text(QStringLiteral("select jdzwmc from dict_sz where bm='DICT_CZJL' and jdywmc='品名'")),
            QStringLiteral("品名"));
        QCOMPARE(SqlKit::text(
                     QStringLiteral("select jdzwmc from dict_sz where bm='Dict_HWName' and jdywmc='品名'")),
                 QStringLiteral("品名"));
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from t_meun_t where 现用名称<>菜单名称")),
                 QStringLiteral("0"));
        QCOMPARE(MessageLayer::shownTexts().size(), message ? 1 : 0);
        QCOMPARE(m_relabels, 0);
    }

    // selectFieldTable takes the combo's index; the grid then lists Dict_CMName's columns, with 船名
    // in row 1.
    void choosingAnotherTableListsItsColumns()
    {
        openForm();
        auto *tables = child<QComboBox>("cmbbm");
        const int index = tables->findText(QStringLiteral("船名信息"));
        QVERIFY(index >= 0);
        m_form->selectFieldTable(index);
        QCOMPARE(m_form->fieldCaptionTable(), QStringLiteral("Dict_CMName"));
        QCOMPARE(child<QTableView>("suiDBGrid1")->model()->index(1, 1).data().toString(),
                 QStringLiteral("船名"));
    }

    // The picked menu row loads Edit5; saving Edit6 renames that menu for every operator, updates
    // the grid and relabels once.
    void renamingAMenuCaptionForEveryOperator()
    {
        openForm();
        QAbstractItemModel *model = child<QTableView>("suiDBGrid2")->model();
        const int row = rowOf(model, QStringLiteral("货位信息"));
        QVERIFY(row >= 0);
        m_form->pickMenuCaption(model->index(row, 0));
        QCOMPARE(child<QLineEdit>("Edit5")->text(), QStringLiteral("货位信息"));
        child<QLineEdit>("Edit6")->setText(QStringLiteral("库位信息"));
        m_form->saveMenuCaption();
        QCOMPARE(SqlKit::text(QStringLiteral(
                     "select count(*) from t_meun_t where 菜单名称='货位信息' and 现用名称<>'库位信息'")),
                 QStringLiteral("0"));
        QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("库位信息"));
        QCOMPARE(m_relabels, 1);
    }

    // The three seeded shifts; insert makes the new row current in DBGrid_BanCi, and post writes
    // it, cID 4, to Dict_BanCi at once.
    void shiftsArePostedByTheirNavigator()
    {
        openForm();
        QSqlTableModel *shifts = m_form->shiftsModel();
        QCOMPARE(shifts->rowCount(), 3);
        child<QPushButton>("nav1_insert")->click();
        const int row = child<QTableView>("DBGrid_BanCi")->currentIndex().row();
        shifts->setData(shifts->index(row, 0), QStringLiteral("4"));
        shifts->setData(shifts->index(row, 1), QStringLiteral("加班"));
        child<QPushButton>("nav1_post")->click();
        QCOMPARE(SqlKit::text(QStringLiteral("select cBanCi from Dict_BanCi where cID='4'")),
                 QStringLiteral("加班"));
        m_form->cancel(); // "取消" keeps what the navigator posted
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from Dict_BanCi")), QStringLiteral("4"));
    }

    void theMenuItemRunsTheFormModally()
    {
        QString seen;
        ModalRunner::setRunner([&](QDialog &dialog) {
            seen = dialog.objectName() + QLatin1Char('|') + dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        // The runner records the dialog's object name and title and rejects it, so nothing blocks.
        ShowSystemSettingsForm(nullptr);
        ModalRunner::setRunner({});
        QCOMPARE(seen, QStringLiteral("fmSystemSet|系统参数设置"));
    }

    // While the database is connected, saving the paths is refused with one message and LocPara's
    // DB/path stays empty.
    void savingThePathWhileConnectedIsRefused()
    {
        openForm();
        child<QLineEdit>("Edit8")->setText(QStringLiteral("/elsewhere.mdb"));
        m_form->saveDatabasePaths();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("请先断开数据库联结！")});
        QVERIFY(
            IniFile(LocPara::filePath()).readString(QStringLiteral("DB"), QStringLiteral("path")).isEmpty());
    }

    // Opened without a central database the form says so once, not once for every settings code.
    void offlineOpeningShowsOneMessage()
    {
        // With the main connection closed and the centre marked offline, loading shows one
        // message.
        DM().closeMain();
        Shared().IsCenterConnected = false;
        MessageLayer::clearShown();
        m_form = std::make_unique<SystemSettingsForm>(nullptr, SystemSetHooks());
        m_form->loadSettings();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("中心数据库没有连接，系统参数无法读取和保存。")});
    }

    // After a disconnect, queueFileName answers the next file dialog with the fixture's database;
    // the sync dialog gets no queued answer and counts as cancelled.
    void switchingTheCentralFile()
    {
        openForm();
        m_form->disconnectDatabase();
        QVERIFY(!DM().isMainConnected());
        Shared().IsCenterConnected = false;
        MessageLayer::queueFileName(m_folder->databasePath());
        m_form->chooseDatabaseFile();
        QCOMPARE(child<QLineEdit>("Edit8")->text(), m_folder->databasePath());
        m_form->chooseSyncDatabaseFile(); // cancelled
        QVERIFY(child<QLineEdit>("Edt_tblj")->text().isEmpty());
        // Saving writes the path to LocPara.ini and connects to it again, setting
        // IsCenterConnected.
        m_form->saveDatabasePaths();
        const IniFile locPara(LocPara::filePath());
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("path")), m_folder->databasePath());
        QCOMPARE(m_form->accessPath(), m_folder->databasePath());
        QVERIFY(DM().isMainConnected());
        QVERIFY(Shared().IsCenterConnected);
    }

    // Whatever characters a path holds (€, an emoji, a short name whose GBK bytes are also UTF-8), the
    // station file keeps it and stays readable whole: the next start reads the paths and every other value.
    void pathsOfAnyCharactersReadBackWhole_data()
    {
        // Paths mixing GBK, euro, emoji and characters only GB18030 encodes, with an empty sync
        // path in the last row.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sync");
        QTest::newRow("GBK") << QStringLiteral("D:\\磅房数据\\中心.mdb") << QStringLiteral("LocDB\\大屏.mdb");
        QTest::newRow("euro") << QStringLiteral("D:\\出货€\\central.mdb") << QStringLiteral("LocDB\\€.mdb");
        QTest::newRow("emoji") << QStringLiteral("/数据/中心😀.mdb") << QStringLiteral("LocDB\\LocDB.mdb");
        QTest::newRow("short GBK names") << QStringLiteral("/叶石/毛.mdb") << QStringLiteral("A毛.mdb");
        QTest::newRow("GB18030 only") << QStringLiteral("/\U00020000/㐀.mdb") << QString();
    }
    void pathsOfAnyCharactersReadBackWhole()
    {
        QFETCH(QString, path);
        QFETCH(QString, sync);
        openForm();
        m_form->disconnectDatabase();
        // A server central database has no file to reconnect to, so saving writes the paths and
        // stops.
        Shared().SqlServerCentral = true;
        // The expected map is the file's values before saving plus the two new paths, so any other
        // key that changes fails the last comparison.
        QMap<QString, QString> expected = StationFileValues(LocPara::filePath());
        expected.insert(QStringLiteral("DB/path"), path);
        expected.insert(QStringLiteral("DB/dptb"), sync);
        child<QLineEdit>("Edit8")->setText(path);
        child<QLineEdit>("Edt_tblj")->setText(sync);
        m_form->saveDatabasePaths();
        // Any messages are allowed except one saying a value was not saved.
        QVERIFY2(MessageLayer::shownTexts().isEmpty() ||
                     !MessageLayer::shownTexts().join(QString()).contains(QStringLiteral("未保存")),
                 qPrintable(MessageLayer::shownTexts().join('|')));
        const IniFile locPara(LocPara::filePath());
        QVERIFY2(!locPara.isUnreadable(), qPrintable(locPara.errorString()));
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("path")), path);
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("dptb")), sync);
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("ServerName")),
                 QStringLiteral("local"));
        QCOMPARE(locPara.readString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName")),
                 QStringLiteral("1号磅"));
        QCOMPARE(locPara.readString(QStringLiteral("ThisSoft"), QStringLiteral("SoftNo")),
                 QStringLiteral("1"));
        QCOMPARE(StationFileValues(LocPara::filePath()), expected);
    }

    // As the supervisor does it: 断开, a click into each path, the path typed over, a click on 保存. The
    // station file keeps the euro sign and the emoji, and the next start reads it whole.
    void pathsTypedOnTheFormReadBackWhole()
    {
        // Shown and made active so clicks and focus behave as on screen.
        openForm().show();
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto *pages = child<QTabWidget>("PageControl1");
        // Clicks the tab of the page holding Edit8 so its edits are visible and take clicks.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(child<QLineEdit>("Edit8")))
                clickAsPerson(pages->tabBar(), pages->tabBar()->tabRect(i).center());
        QVERIFY(child<QLineEdit>("Edit8")->isVisible());
        clickAsPerson(child<QPushButton>("suiButton3")); // 断开
        QVERIFY(!DM().isMainConnected());
        Shared().SqlServerCentral = true; // the central database is a server's: no file to connect to
        const QString path = QStringLiteral("D:\\出货€\\central.mdb");
        const QString sync = QStringLiteral("LocDB\\大屏😀.mdb");
        QMap<QString, QString> expected = StationFileValues(LocPara::filePath());
        expected.insert(QStringLiteral("DB/path"), path);
        expected.insert(QStringLiteral("DB/dptb"), sync);
        // Each path is clicked into, selected with Ctrl+A and typed over, as a supervisor would.
        for (const auto &[name, text] : {std::pair{"Edit8", path}, {"Edt_tblj", sync}}) {
            clickAsPerson(child<QLineEdit>(name));
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(name));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(text);
        }
        clickAsPerson(child<QPushButton>("suiButton4")); // 保存
        // No message at all: the save needs no reconnect and reports nothing.
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        const IniFile locPara(LocPara::filePath());
        QVERIFY2(!locPara.isUnreadable(), qPrintable(locPara.errorString()));
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("path")), path);
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("dptb")), sync);
        QCOMPARE(locPara.readString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName")),
                 QStringLiteral("1号磅"));
        QCOMPARE(StationFileValues(LocPara::filePath()), expected);
    }

    // A path that the station file cannot hold is refused naming its field, and the file stays as it was.
    void aPathWithAControlCharacterIsRefused()
    {
        // A control character in the central path is refused with a message naming 数据库联结路径, and
        // LocPara.ini stays byte-identical.
        openForm();
        m_form->disconnectDatabase();
        Shared().SqlServerCentral = true;
        const QByteArray before = m_folder->readFile(QStringLiteral("LocPara.ini"));
        child<QLineEdit>("Edit8")->setText(QStringLiteral("/data/a\x01b.mdb"));
        m_form->saveDatabasePaths();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY2(
            MessageLayer::shownTexts().first().startsWith(QStringLiteral("“数据库联结路径”不能含有控制字符")),
            qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(m_folder->readFile(QStringLiteral("LocPara.ini")), before);
    }

    // With a server central database the sync path reaches LocPara.ini and Shared's SyncDbPath,
    // and the main connection stays closed.
    void sqlServerStationSavesThePathsWithoutReconnecting()
    {
        openForm();
        m_form->disconnectDatabase();
        Shared().SqlServerCentral = true;
        child<QLineEdit>("Edit8")->setText(QStringLiteral("D:\\data\\central.mdb"));
        child<QLineEdit>("Edt_tblj")->setText(QStringLiteral("LocDB\\LocDB.mdb"));
        m_form->saveDatabasePaths();
        const IniFile locPara(LocPara::filePath());
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("dptb")),
                 QStringLiteral("LocDB\\LocDB.mdb"));
        QCOMPARE(Shared().SyncDbPath, QStringLiteral("LocDB\\LocDB.mdb"));
        QVERIFY(!DM().isMainConnected());
    }
};

// QTEST_MAIN runs every private slot, with init and cleanup around each test function and data
// row.
QTEST_MAIN(TestSystemSettings)
#include "test_systemsettings.moc"
