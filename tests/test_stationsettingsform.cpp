/*
 * Tests StationSettingsForm against a new program folder for each test. init builds a fixture with
 * no station number, connects it, clears SoftComm and SoftName in the station file and rereads
 * that file into shared state; cleanup drops the fixture. The helpers find the form's combo boxes
 * by object name, pick a station and a port, read a station's IsUsing and IPAddress from
 * SoftSystem, and read a [ThisSoft] key back from LocPara.ini on disk. The tests cover which
 * stations are listed, how a chosen entry is split into its numbers, the checks saveStation makes
 * before claiming a station, and what a claim writes to the database, the station file, shared
 * state and the operate log.
 */
#include "frame/datamodule.h"
#include "frame/forms/stationsettingsform.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "frame/stationinfo.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"

#include "programfolderfixture.h"
#include "stationfile.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// The station form: the free stations, the choice, and the save that claims a station.
class TestStationSettingsForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    static QComboBox *list(StationSettingsForm &form, const char *name)
    {
        return form.findChild<QComboBox *>(QLatin1String(name));
    }

    // Selects the station by its visible text and the port by its position in the list. When
    // findText does not find the text it gives -1, which clears the choice.
    static void choose(StationSettingsForm &form, const QString &station, int portIndex)
    {
        QComboBox *soft = list(form, "cmbSoft");
        soft->setCurrentIndex(soft->findText(station));
        list(form, "cmbComm")->setCurrentIndex(portIndex);
    }

    // Returns {IsUsing, IPAddress} for the station number, or {-1, empty} when the query fails or
    // finds no row. This lets a test tell a missing row from a free one.
    QPair<int, QString> station(int softNo)
    {
        QSqlQuery *q =
            SelectInfo(QStringLiteral("select IsUsing, IPAddress from SoftSystem where SoftNo=?"), {softNo});
        if (!q || !q->next())
            return {-1, QString()};
        return {q->value(0).toInt(), q->value(1).toString()};
    }

    // Reads the file on disk rather than shared state, so the test sees what saveStation actually
    // wrote.
    QString thisSoft(const QString &key) const
    {
        return IniFile(fx->filePath(QStringLiteral("LocPara.ini")))
            .readString(QStringLiteral("ThisSoft"), key);
    }

private slots:
    void init()
    {
        ProgramFolderFixture::Options options;
        // An empty softNo leaves this station unclaimed, so each form starts with no station
        // chosen.
        options.softNo = QString();
        fx = std::make_unique<ProgramFolderFixture>(options);
        QVERIFY(fx->connect());
        // SoftComm "0" and an empty SoftName mean no port and no name. ReadLocPara copies these
        // into the shared state that the form reads when it is built.
        fx->setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("SoftComm"), QStringLiteral("0"));
        fx->setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), QString());
        ReadLocPara();
    }

    // Resetting the fixture after every test gives the next test a fresh folder and database.
    void cleanup() { fx.reset(); }

    void listsTheFreeStations()
    {
        // Station 2 is marked in use, so only stations 1 and 3 are listed as free.
        QVERIFY(ExecSQLStr(QStringLiteral("update SoftSystem set IsUsing=1 where SoftNo=2")));
        StationSettingsForm form;
        QComboBox *soft = list(form, "cmbSoft");
        QCOMPARE(soft->count(), 2);
        QCOMPARE(soft->itemText(0), QStringLiteral("1号磅"));
        QCOMPARE(soft->itemText(1), QStringLiteral("3号磅"));
        // For each listed station, cmb1 holds a comma-joined text of its values; item 1 belongs to
        // station 3.
        QCOMPARE(list(form, "cmb1")->itemText(1), QStringLiteral("3,1,0003,本单位,称重系统"));
        QCOMPARE(list(form, "cmbComm")->count(), 8);
        QCOMPARE(list(form, "cmbComm")->currentIndex(), -1); // SoftComm "0": no port chosen
        QVERIFY(form.selectedSoftNo().isEmpty());
    }

    void showsThisStationsValues()
    {
        // The shared values set before the form is built decide what it shows. Port 3 appears as
        // "COMM3", and the stored type and unit numbers are shown by their names.
        Shared().CurSoftComm = 3;
        Shared().CurSoftName = QStringLiteral("老磅");
        Shared().CurSoftType = QStringLiteral("0003");
        Shared().CurSoftUnit = QStringLiteral("1");
        StationSettingsForm form;
        QCOMPARE(list(form, "cmbComm")->currentText(), QStringLiteral("COMM3"));
        QCOMPARE(list(form, "cmbSoft")->currentText(), QStringLiteral("老磅"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtType"))->text(), QStringLiteral("称重系统"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtUnit"))->text(), QStringLiteral("本单位"));
    }

    // [ThisSoft] SoftType stays the stored key: the form shows the name the Dictionary holds for exactly
    // that key, and nothing for a key it does not know.
    void storedStationTypeShown_data()
    {
        QTest::addColumn<QString>("stored"); // "-" for no key
        QTest::addColumn<QString>("name");
        QTest::newRow("weighbridge") << "0003"
                                     << "称重系统";
        QTest::newRow("missing") << "-"
                                 << "";
        QTest::newRow("blank") << ""
                               << "";
        QTest::newRow("padded") << " 0003"
                                << "";
        QTest::newRow("without zeros") << "3"
                                       << "";
        QTest::newRow("letters") << "abc"
                                 << "";
    }
    void storedStationTypeShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        if (stored != QLatin1String("-"))
            fx->setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("SoftType"), stored);
        // ReadLocPara keeps the stored text unchanged. Only the exact key "0003" has a name, so
        // padded, shortened or letter values show blank.
        ReadLocPara();
        QCOMPARE(Shared().CurSoftType, stored == QLatin1String("-") ? QString() : stored);
        StationSettingsForm form;
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtType"))->text(), name);
    }

    void choosingAStationSplitsItsValues()
    {
        StationSettingsForm form;
        // Choosing station 2 fills the selected station, unit and type numbers from that station's
        // listed values.
        choose(form, QStringLiteral("2号磅"), 0);
        QCOMPARE(form.selectedSoftNo(), QStringLiteral("2"));
        QCOMPARE(form.selectedUnitNo(), QStringLiteral("1"));
        QCOMPARE(form.selectedTypeNo(), QStringLiteral("0003"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtType"))->text(), QStringLiteral("称重系统"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtUnit"))->text(), QStringLiteral("本单位"));
    }

    void saveNeedsPortAndStation()
    {
        StationSettingsForm form;
        // The first save has a station but no port, and the second has a port but no station. Each
        // is refused with its own message, in that order, and nothing is claimed.
        list(form, "cmbSoft")->setCurrentIndex(0);
        form.saveStation();
        list(form, "cmbSoft")->setCurrentIndex(-1);
        list(form, "cmbComm")->setCurrentIndex(1);
        form.saveStation();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("端口号不能为空，请选择！"),
                              QStringLiteral("系统名称选择不正确，请重新选择！")}));
        QCOMPARE(station(1).first, 0);
        QVERIFY(Shared().CurSoftNo.isEmpty());
    }

    void saveClaimsTheStation()
    {
        StationSettingsForm form;
        // Port index 3 is saved as port 4, because the stored number is the index plus one.
        choose(form, QStringLiteral("2号磅"), 3);
        form.saveStation();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(station(2).first, 1);
        QVERIFY(!station(2).second.isEmpty());
        QCOMPARE(Shared().CurSoftNo, QStringLiteral("2"));
        QCOMPARE(Shared().CurSoftComm, 4);
        QCOMPARE(thisSoft(QStringLiteral("SoftNo")), QStringLiteral("2"));
        QCOMPARE(thisSoft(QStringLiteral("SoftName")), QStringLiteral("2号磅"));
        QCOMPARE(thisSoft(QStringLiteral("SoftType")), QStringLiteral("0003"));
        QCOMPARE(thisSoft(QStringLiteral("SoftUnit")), QStringLiteral("1"));
        QCOMPARE(thisSoft(QStringLiteral("SoftComm")), QStringLiteral("4"));
        // A claim also writes an operate-log row that records the station number and port.
        QSqlQuery *q = SelectInfo(QStringLiteral("select Remark, SoftNo from OperateLog where TypeNo=?"),
                                  {OperateLogType::StationSettingsSaved});
        QVERIFY(q && q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("本地系统编号：2；端口号：4"));
        QCOMPARE(q->value(1).toInt(), 2);
    }

    // A station's name of any characters goes into LocPara.ini and the whole file reads back: the next
    // start finds the station under its name, and every other value stays.
    void stationNamesOfAnyCharactersReadBackWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("GBK") << "东门磅房";
        QTest::newRow("euro") << "出货€磅";
        QTest::newRow("emoji") << "磅😀";
        QTest::newRow("GB18030 only") << "\U00020000号磅";
        QTest::newRow("short GBK name") << "毛";
    }
    void stationNamesOfAnyCharactersReadBackWhole()
    {
        QFETCH(QString, name);
        // The station's name is replaced in the database, so the form lists the station under that
        // name.
        QVERIFY(ExecSQLStr(QStringLiteral("update SoftSystem set SoftName=? where SoftNo=2"), {name}));
        const QString path = fx->filePath(QStringLiteral("LocPara.ini"));
        // Takes every value in the file before the save, then overlays the five [ThisSoft] keys
        // the save should write. Every other value must come back unchanged.
        QMap<QString, QString> expected = StationFileValues(path);
        const std::pair<const char *, QString> written[] = {{"SoftNo", QStringLiteral("2")},
                                                            {"SoftName", name},
                                                            {"SoftType", QStringLiteral("0003")},
                                                            {"SoftUnit", QStringLiteral("1")},
                                                            {"SoftComm", QStringLiteral("4")}};
        for (const auto &[key, value] : written)
            expected.insert(QStringLiteral("ThisSoft/") + QLatin1String(key), value);
        StationSettingsForm form;
        choose(form, name, 3);
        form.saveStation();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        bool readable = false;
        // StationFileValues also reports through readable whether it could read the file back; the
        // test requires true.
        QCOMPARE(StationFileValues(path, &readable), expected);
        QVERIFY(readable);
        // Rereading the file must give back the same number and the whole name.
        ReadLocPara();
        QCOMPARE(Shared().CurSoftNo, QStringLiteral("2"));
        QCOMPARE(Shared().CurSoftName, name);
    }

    // The station's name goes into LocPara.ini: a pasted name with line breaks is refused before the
    // station is claimed, and the file keeps its bytes.
    void aPastedNameWithALineBreakClaimsNothing()
    {
        StationSettingsForm form;
        // The form is shown and made active so the paste key press reaches the focused combo's
        // edit field.
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        choose(form, QStringLiteral("2号磅"), 3);
        const QByteArray before = fx->readFile(QStringLiteral("LocPara.ini"));
        QComboBox *soft = list(form, "cmbSoft");
        soft->setFocus();
        soft->lineEdit()->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("2号磅\r\n[Login]\r\nSuperUserName=x"));
        // Ctrl+V pastes the clipboard text, line breaks and all, into the editable station combo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(soft->currentText(), QStringLiteral("2号磅\r\n[Login]\r\nSuperUserName=x"));
        // Earlier messages are cleared so that only the save's refusal is compared.
        MessageLayer::clearShown();
        form.saveStation();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("系统名称不能含有换行，请重新选择！")});
        QCOMPARE(station(2).first, 0);
        QVERIFY(Shared().CurSoftNo.isEmpty());
        QCOMPARE(fx->readFile(QStringLiteral("LocPara.ini")), before);
        // After the refusal the form stays open.
        QVERIFY(form.isVisible());
    }

    void changingTheStationReleasesTheOldOne()
    {
        // Station 1 starts claimed by this station, with an address set.
        QVERIFY(ExecSQLStr(
            QStringLiteral("update SoftSystem set IsUsing=1, IPAddress='10.0.0.5' where SoftNo=1")));
        Shared().CurSoftNo = QStringLiteral("1");
        {
            StationSettingsForm form;
            choose(form, QStringLiteral("3号磅"), 0);
            // Answering No to the change question leaves station 3 free and this station still on
            // 1.
            MessageLayer::queueAnswer(QMessageBox::No);
            form.saveStation();
            QCOMPARE(station(3).first, 0);
            QCOMPARE(Shared().CurSoftNo, QStringLiteral("1"));
        }
        StationSettingsForm form;
        choose(form, QStringLiteral("3号磅"), 0);
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.saveStation();
        QVERIFY(MessageLayer::shownTexts().contains(QStringLiteral("您确定更改系统吗？")));
        // Answering Yes releases station 1, clearing its in-use flag and its address, and then
        // claims station 3.
        QCOMPARE(station(1), qMakePair(0, QString()));
        QCOMPARE(station(3).first, 1);
        QCOMPARE(Shared().CurSoftNo, QStringLiteral("3"));
    }

    void aClaimThatDoesNotTakeChangesNothing()
    {
        QVERIFY(ExecSQLStr(
            QStringLiteral("update SoftSystem set IsUsing=1, IPAddress='10.0.0.5' where SoftNo=1")));
        Shared().CurSoftNo = QStringLiteral("1");
        StationSettingsForm form;
        choose(form, QStringLiteral("3号磅"), 0);
        // Another station claims it while the form is open.
        QVERIFY(ExecSQLStr(
            QStringLiteral("update SoftSystem set IsUsing=1, IPAddress='10.0.0.9' where SoftNo=3")));
        // The claim fails because station 3 is already taken. Station 1 keeps its claim, the
        // station file gets no number, and the failed statement goes to the error log.
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.saveStation();
        QCOMPARE(station(1), qMakePair(1, QStringLiteral("10.0.0.5")));
        QCOMPARE(station(3), qMakePair(1, QStringLiteral("10.0.0.9")));
        QCOMPARE(Shared().CurSoftNo, QStringLiteral("1"));
        QVERIFY(thisSoft(QStringLiteral("SoftNo")).isEmpty());
        QVERIFY(fx->readFile(QStringLiteral("ErrorLog.txt")).contains("mdPublic=>ExecSQLStr"));
    }

    void typeAndUnitNames_data()
    {
        QTest::addColumn<QString>("typeNo");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("unitNo");
        QTest::addColumn<QString>("unitName");
        // GetTypeName matches only the exact type key. GetUnitName also finds unit 1 from "01", so
        // unit numbers are matched as numbers.
        QTest::newRow("known") << "0003"
                               << "称重系统"
                               << "1"
                               << "本单位";
        QTest::newRow("unit as number") << "3"
                                        << ""
                                        << "01"
                                        << "本单位";
        QTest::newRow("unknown") << "0099"
                                 << ""
                                 << "7"
                                 << "";
        QTest::newRow("no number") << ""
                                   << ""
                                   << "x"
                                   << "";
    }

    void typeAndUnitNames()
    {
        QFETCH(QString, typeNo);
        QFETCH(QString, typeName);
        QFETCH(QString, unitNo);
        QFETCH(QString, unitName);
        QCOMPARE(GetTypeName(typeNo), typeName);
        QCOMPARE(GetUnitName(unitNo), unitName);
    }
};

QTEST_MAIN(TestStationSettingsForm)
#include "test_stationsettingsform.moc"
