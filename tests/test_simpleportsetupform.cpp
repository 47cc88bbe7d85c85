/*
 * Drives the simple port set-up form against a new program folder for each test, whose
 * ConfigFile.ini starts with two ports, their timings and a decimal setting. Tests fill the form
 * with loadSettings or show, change its combo boxes by object name, then call confirmSetup or
 * importParameters. They read the results back from ConfigFile.ini through IniFile and from
 * ScalePort1/ScalePort2 of indicatorSettingsModule. Model parameters come from
 * PortParams/<model>.Pam files that each test writes for itself. The last test logs in through a
 * scripted ModalRunner and records which dialog class each main-window item opens.
 */
#include "controls.h"
#include "frame/edition.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/locpara.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"
#include "weighing/portsetup/portsetupfiles.h"
#include "weighing/portsetup/simpleportsetupform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

// The simple port set-up: the [DB] record, the model files, the ports; and how the main window opens both
// forms.
class TestSimplePortSetupForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Baseline that later asserts rely on: Port=COM3, ReadNum=5, intime=210 and Decimal=2 must
    // survive a confirm, and Protocl2 must stay 2400,Odd,8,1 wherever no second model supplies
    // one. The lines end in CRLF, the same ending keysOfANewFileInOrder expects in the file the
    // form writes.
    static QByteArray portsConfig()
    {
        return "[SysPort]\r\nPort=COM3\r\nProtocl=9600,None,8,1\r\nTimeOut=50\r\nReadNum=5\r\n"
               "Port2=COM4\r\nProtocl2=2400,Odd,8,1\r\nTimeOut2=60\r\nReadNum2=6\r\n"
               "[DataFormat]\r\nintime=210\r\noutime=220\r\nintime2=250\r\noutime2=260\r\n"
               "[SysSet]\r\nDecimal=2\r\n";
    }

    void writePam(const QString &model, const QByteArray &text) const
    {
        // Makes sure the PortParams folder exists before the model file is written into it.
        QDir(m_folder->path()).mkpath(QStringLiteral("PortParams"));
        // The file name is the model plus ".Pam", so a model typed as "耀华3190A1A9D9.Pam" looks for
        // a file that ends in ".Pam.Pam", which no test writes.
        m_folder->writeFile(QStringLiteral("PortParams/") + model + QStringLiteral(".Pam"), text);
    }
    QString configText() const
    {
        // Returns the whole file as text, so a refused or cancelled action can be checked to have
        // left every byte as it was.
        return QString::fromUtf8(m_folder->readFile(QStringLiteral("ConfigFile.ini")));
    }
    static QString config(const char *section, const char *key)
    {
        return IniFile(IndicatorSettingsModule::configFilePath())
            .readString(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }

    template <typename T> static T *control(QWidget &form, const char *name)
    {
        // Looks the child up by object name with requireControl, so the tests reach the form's
        // widgets the same way the form names them.
        return requireControl<T>(form, name);
    }
    static QComboBox *box(QWidget &form, const char *name) { return control<QComboBox>(form, name); }

    static QList<int> frameOf(const ScalePortSettings &p)
    {
        // Packs the six framing fields into one list so that one QCOMPARE checks them all. Serial
        // is cast to int to fit the list. For example, {4, 27, 3, 8, 0, 0} is the frame
        // firstUseWithoutModel expects when no model file supplies one.
        return {p.ReceiveNumber, p.StartTag, p.SpaceNumber, p.ValidNumber, p.StoreFormat, int(p.Serial)};
    }

private slots:
    void init()
    {
        // Each test gets its own folder, holding only the baseline ConfigFile.ini.
        m_folder = std::make_unique<ProgramFolderFixture>();
        destroySecondDataModule();
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"), portsConfig());
        // Clears the message log so that MessageLayer::shown() counts only the messages raised by
        // the current test.
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        // Undoes what menuItemsOpenTheirForms sets, namely the modal runner and the Plain edition,
        // so that later tests start from the defaults. The folder is released last.
        ModalRunner::setRunner({});
        setEdition(Edition::Full);
        destroySecondDataModule();
        m_folder.reset();
    }

    void showingFillsThePanelAndThePageBeneath()
    {
        // Stores type 2 and both meters so that the load has a second indicator to show.
        IniFile ini(IndicatorSettingsModule::configFilePath());
        ini.writeString(QStringLiteral("DB"), QStringLiteral("type"), QStringLiteral("2"));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("meter1"), QStringLiteral("耀华3190D2+"));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("meter2"), QStringLiteral("耀华3190"));
        QVERIFY(ini.save());
        SimplePortSetupForm form;
        form.loadSettings();
        // The ports and bauds that follow come from the baseline: Protocl's "9600,None,8,1" gives
        // 9600 for the first port and Protocl2 gives 2400 for the second.
        QCOMPARE(form.windowTitle(), QStringLiteral("串口通迅设置（简单）"));
        QCOMPARE(box(form, "cmb_zsb")->currentText(), QStringLiteral("COM3"));
        QCOMPARE(box(form, "cmb_fsb")->currentText(), QStringLiteral("COM4"));
        QCOMPARE(box(form, "cmb_zbtlsz")->currentText(), QStringLiteral("9600"));
        QCOMPARE(box(form, "cmb_fbtlsz")->currentText(), QStringLiteral("2400"));
        QCOMPARE(box(form, "cmb_zyblx")->currentText(), QStringLiteral("耀华3190D2+"));
        QCOMPARE(box(form, "cmb_fyblx")->currentText(), QStringLiteral("耀华3190"));
        QVERIFY(control<QCheckBox>(form, "chk_zc")->isChecked());
        QVERIFY(control<QCheckBox>(form, "chk_fc")->isChecked());
        // The detailed page beneath is filled too, but out of reach.
        QCOMPARE(box(form, "PortComboBox")->currentText(), QStringLiteral("COM3"));
        // 250 is the baseline's intime2, so the hidden detailed page was loaded with the second
        // port's timings as well.
        QCOMPARE(control<QLineEdit>(form, "Edit16")->text(), QStringLiteral("250"));
        // isVisibleTo checks visibility relative to the form, which works here because the form
        // itself is never shown.
        QVERIFY(!control<QWidget>(form, "PagePanel")->isVisibleTo(&form));
        QVERIFY(!control<QWidget>(form, "FuRow")->isVisibleTo(&form));
        QCOMPARE(control<QToolButton>(form, "ForwardBtn")->text(), QStringLiteral("选择并导入仪表参数"));
        QStringList models;
        for (int i = 0; i < box(form, "cmb_zyblx")->count(); ++i)
            models << box(form, "cmb_zyblx")->itemText(i);
        // The meter box must offer exactly CommSetupFiles::simpleModels(), in the same order.
        QCOMPARE(models, CommSetupFiles::simpleModels());
    }

    // The second indicator's box is ticked for a stored type of exactly "2", as the start-up reads it.
    void storedTypeTicksTheSecondIndicator_data()
    {
        // "-" marks the row that writes no key, because an empty string is a case of its own
        // ("blank").
        QTest::addColumn<QString>("type"); // "-" for no key
        QTest::addColumn<bool>("second");
        QTest::newRow("two") << "2" << true;
        QTest::newRow("one") << "1" << false;
        QTest::newRow("missing") << "-" << false;
        QTest::newRow("blank") << "" << false;
        QTest::newRow("padded") << " 2" << false;
        QTest::newRow("letters") << "two" << false;
        QTest::newRow("three") << "3" << false;
    }
    // Only the exact text "2" ticks chk_fc. " 2", "two", "3", blank and an absent key all leave it
    // unticked, while chk_zc is always ticked.
    void storedTypeTicksTheSecondIndicator()
    {
        QFETCH(QString, type);
        QFETCH(bool, second);
        // For the "-" row the key is never written, so [DB] has no type at all.
        if (type != QLatin1String("-"))
            IniFile::writeValue(IndicatorSettingsModule::configFilePath(), QStringLiteral("DB"),
                                QStringLiteral("type"), type);
        // Starting from One shows that loading does not copy the stored type into scaleCount, even
        // when the type is "2".
        Shared().Weighing.scaleCount = IndicatorCount::One;
        SimplePortSetupForm form;
        form.loadSettings();
        QVERIFY(control<QCheckBox>(form, "chk_zc")->isChecked());
        QCOMPARE(control<QCheckBox>(form, "chk_fc")->isChecked(), second);
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::One); // only 确认 changes it
    }

    // Showing reads the stored type for the boxes only; 取消 leaves the station as it was.
    void showingAndCancelChangeNothing()
    {
        // Type 1 in the file is set against Two in memory on purpose, so any sync from one to the
        // other would show.
        IniFile::writeValue(IndicatorSettingsModule::configFilePath(), QStringLiteral("DB"),
                            QStringLiteral("type"), QStringLiteral("1"));
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        // Takes a byte snapshot of the file before the form exists, for comparison after the
        // cancel.
        const QByteArray before = [] {
            QFile f(IndicatorSettingsModule::configFilePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        SimplePortSetupForm form;
        // Showing the form fills it: chk_fc comes up unticked because the stored type is 1.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::Two);
        QVERIFY(!control<QCheckBox>(form, "chk_fc")->isChecked());
        // Clicking Button2 must hide the form and leave both scaleCount and the file bytes as they
        // were.
        QTest::mouseClick(control<QPushButton>(form, "Button2"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::Two);
        QFile f(IndicatorSettingsModule::configFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // The baseline has no [DB] section, so the form loads with no stored type or meter.
    void firstUseWithoutModel()
    {
        SimplePortSetupForm form;
        form.loadSettings();
        // With no stored meter the box shows two spaces, and confirming writes those two spaces
        // back as meter1.
        QCOMPARE(box(form, "cmb_zyblx")->currentText(), QStringLiteral("  "));
        QVERIFY(!control<QCheckBox>(form, "chk_fc")->isChecked());
        // Confirming with no model file still succeeds and shows exactly one message, with caption
        // "提示".
        QVERIFY(form.confirmSetup());
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("参数保存成功!")});
        QCOMPARE(MessageLayer::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(config("DB", "type"), QStringLiteral("1"));
        QCOMPARE(config("DB", "meter1"), QStringLiteral("  "));
        QCOMPARE(config("DB", "meter2"), QString());
        // The saved type 1 sets scaleCount to One.
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::One);
        const ScalePortSettings &p1 = indicatorSettingsModule().ScalePort1;
        // With no .Pam file for port 1, it gets the frame {4, 27, 3, 8, 0, 0}. It also gets
        // Protocl 4800,None,8,1 and TimeOut 1, which replace the baseline's 9600 setting and 50
        // both in memory and in the file.
        QCOMPARE(frameOf(p1), (QList<int>{4, 27, 3, 8, 0, 0}));
        QCOMPARE(p1.Protocl, QStringLiteral("4800,None,8,1"));
        QCOMPARE(p1.TimeOut, QStringLiteral("1"));
        QCOMPARE(config("SysPort", "Protocl"), QStringLiteral("4800,None,8,1"));
        QCOMPARE(config("SysPort", "TimeOut"), QStringLiteral("1"));
        QCOMPARE(config("DataFormat", "StartTag"), QStringLiteral("27"));
        // Everything the models do not give stays as it was.
        QCOMPARE(config("SysPort", "Port"), QStringLiteral("COM3"));
        QCOMPARE(config("SysPort", "ReadNum"), QStringLiteral("5"));
        QCOMPARE(config("DataFormat", "intime"), QStringLiteral("210"));
        QCOMPARE(config("DataFormat", "outime"), QStringLiteral("220"));
        QCOMPARE(config("SysSet", "Decimal"), QStringLiteral("2"));
        // The second indicator is unticked, so port 2's protocol keeps its baseline value.
        QCOMPARE(config("SysPort", "Protocl2"), QStringLiteral("2400,Odd,8,1"));
        QCOMPARE(config("SysPort", "gybbh1"), QString());
        QCOMPARE(config("SysPort", "gybbh2"), QString());
    }

    void keysOfANewFileInOrder()
    {
        // With no file at all, the confirm creates one, so its section and key order are the
        // form's own.
        QFile::remove(IndicatorSettingsModule::configFilePath());
        SimplePortSetupForm form;
        form.loadSettings();
        box(form, "cmb_zsb")->setCurrentText(QStringLiteral("COM1"));
        box(form, "cmb_fsb")->setCurrentText(QStringLiteral("COM2"));
        QVERIFY(form.confirmSetup());
        const IniFile ini(IndicatorSettingsModule::configFilePath());
        // Sections come out in the order DB, SysPort, DataFormat, and keys in the listed order:
        // the gybbh keys come first, then the settings of port 1, then those of port 2.
        QCOMPARE(ini.sections(), (QStringList{"DB", "SysPort", "DataFormat"}));
        QCOMPARE(ini.keys(QStringLiteral("DB")), (QStringList{"type", "meter1", "meter2"}));
        QCOMPARE(ini.keys(QStringLiteral("SysPort")),
                 (QStringList{"gybbh1", "gybbh2", "Port", "Protocl", "TimeOut", "ReadNum", "Port2",
                              "Protocl2", "TimeOut2", "ReadNum2"}));
        // Checks the exact bytes: CRLF endings, meter1 written as two spaces, and an empty line
        // before the next section.
        QVERIFY(configText().startsWith(
            QStringLiteral("[DB]\r\ntype=1\r\nmeter1=  \r\nmeter2=\r\n\r\n[SysPort]\r\n")));
    }

    // Each row gives the stored type, the two models chosen, and the expected saved type, meter2,
    // both protocols and both frames.
    void modelsOfTheStation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("model1");
        QTest::addColumn<QString>("model2");
        QTest::addColumn<QString>("savedType");
        QTest::addColumn<QString>("meter2");
        QTest::addColumn<QString>("protocl1");
        QTest::addColumn<QString>("protocl2");
        QTest::addColumn<QList<int>>("frame1");
        QTest::addColumn<QList<int>>("frame2");
        // stx is the frame from stxFile. eq is the frame from the 耀华3190D2+ file, whose absent
        // StoreFormat shows as 0. unknown is the frame used when no file is read. stored is the
        // frame port 2 keeps when type 1 leaves it alone.
        const QList<int> stx{12, 2, 0, 7, 0, 1};
        const QList<int> eq{9, 61, 0, 8, 0, 0};
        const QList<int> unknown{4, 27, 3, 8, 0, 0};
        const QList<int> stored{8, 27, 0, 7, 0, 1};
        // With one indicator, meter2 is saved blank even though a second model was chosen, and
        // port 2 keeps its baseline protocol and the stored frame.
        QTest::newRow("one indicator") << "1"
                                       << "耀华3190A1A9D9"
                                       << "耀华3190D2+"
                                       << "1"
                                       << ""
                                       << "9600,None,8,1"
                                       << "2400,Odd,8,1" << stx << stored;
        // With two indicators, the 耀华3190D2+ file sets port 2 to 1200,Odd,7,1 and the eq frame.
        QTest::newRow("two indicators") << "2"
                                        << "耀华3190A1A9D9"
                                        << "耀华3190D2+"
                                        << "2"
                                        << "耀华3190D2+"
                                        << "9600,None,8,1"
                                        << "1200,Odd,7,1" << stx << eq;
        // An empty second model with one indicator changes nothing for port 2.
        QTest::newRow("model only the simple form lists") << "1"
                                                          << "耀华3190"
                                                          << ""
                                                          << "1"
                                                          << ""
                                                          << "9600,None,8,1"
                                                          << "2400,Odd,8,1" << stx << stored;
        // The second model has no .Pam file, so port 2 gets 4800,Even,7,1 and the unknown frame.
        // That protocol differs from the 4800,None,8,1 port 1 gets without a file.
        QTest::newRow("second model without a protocol") << "2"
                                                         << "耀华3190D2+"
                                                         << "耀华3190D6（DB15，7（T），8（G））"
                                                         << "2"
                                                         << "耀华3190D6（DB15，7（T），8（G））"
                                                         << "1200,Odd,7,1"
                                                         << "4800,Even,7,1" << eq << unknown;
        // A file named XK3190 exists, yet the row expects the unknown frame and default protocols
        // for both ports, just as for the ".Pam" name that has no file.
        QTest::newRow("typed model names no file") << "2"
                                                   << "耀华3190A1A9D9.Pam"
                                                   << "XK3190"
                                                   << "2"
                                                   << "XK3190"
                                                   << "4800,None,8,1"
                                                   << "4800,Even,7,1" << unknown << unknown;
    }
    void modelsOfTheStation()
    {
        QFETCH(QString, type);
        QFETCH(QString, model1);
        QFETCH(QString, model2);
        QFETCH(QString, savedType);
        QFETCH(QString, meter2);
        QFETCH(QString, protocl1);
        QFETCH(QString, protocl2);
        QFETCH(QList<int>, frame1);
        QFETCH(QList<int>, frame2);
        const QByteArray stxFile =
            "[PortParams]\r\nProtocl=9600,None,8,1\r\nTimeOut=100\r\nReceiveNumber=12\r\n"
            "StartTag=2\r\nSpaceNumber=0\r\nValidNumber=7\r\nStoreFormat=0\r\nSerial=1\r\n";
        writePam(QStringLiteral("耀华3190A1A9D9"), stxFile);
        writePam(QStringLiteral("耀华3190"), stxFile);
        writePam(QStringLiteral("耀华3190D2+"),
                 "[PortParams]\r\nProtocl=1200,Odd,7,1\r\nReceiveNumber=9\r\nStartTag=61\r\n"
                 "SpaceNumber=0\r\nValidNumber=8\r\nSerial=0\r\n");
        // Written so that the last row has a real file under the typed name XK3190.
        writePam(QStringLiteral("XK3190"), stxFile);
        IniFile::writeValue(IndicatorSettingsModule::configFilePath(), QStringLiteral("DB"),
                            QStringLiteral("type"), type);
        SimplePortSetupForm form;
        form.loadSettings();
        box(form, "cmb_zyblx")->setCurrentText(model1);
        box(form, "cmb_fyblx")->setCurrentText(model2);
        // The baud box plays no part.
        box(form, "cmb_zbtlsz")->setCurrentText(QStringLiteral("115200"));
        QVERIFY(form.confirmSetup());
        QCOMPARE(config("DB", "type"), savedType);
        QCOMPARE(config("DB", "meter1"), model1);
        QCOMPARE(config("DB", "meter2"), meter2);
        // scaleCount follows the saved type through WeighingSettings::scaleCountOf.
        QCOMPARE(Shared().Weighing.scaleCount, WeighingSettings::scaleCountOf(savedType));
        QCOMPARE(config("SysPort", "Protocl"), protocl1);
        QCOMPARE(config("SysPort", "Protocl2"), protocl2);
        QCOMPARE(frameOf(indicatorSettingsModule().ScalePort1), frame1);
        QCOMPARE(frameOf(indicatorSettingsModule().ScalePort2), frame2);
        // Reading the ports back from the file must give the same frames, so the file and memory
        // agree.
        indicatorSettingsModule().ReadPortSettings();
        QCOMPARE(frameOf(indicatorSettingsModule().ScalePort1), frame1);
        QCOMPARE(frameOf(indicatorSettingsModule().ScalePort2), frame2);
    }

    void samePortForBothIndicatorsIsAccepted()
    {
        IniFile::writeValue(IndicatorSettingsModule::configFilePath(), QStringLiteral("DB"),
                            QStringLiteral("type"), QStringLiteral("2"));
        SimplePortSetupForm form;
        form.loadSettings();
        // The C++ text is " \\.\COM2 " with padding, and it is stored trimmed. The same port for
        // both indicators is accepted.
        box(form, "cmb_zsb")->setCurrentText(QStringLiteral(" \\\\.\\COM2 "));
        box(form, "cmb_fsb")->setCurrentText(QStringLiteral("\\\\.\\COM2"));
        QVERIFY(form.confirmSetup());
        QCOMPARE(config("SysPort", "Port"), QStringLiteral("\\\\.\\COM2"));
        QCOMPARE(config("SysPort", "Port2"), QStringLiteral("\\\\.\\COM2"));
    }

    void refusalsWriteNothing_data()
    {
        // The rows are: a blank port, the placeholder "####", and a second model whose ValidNumber
        // is not a number, which must yield a message that names the key.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("model2File");
        QTest::addColumn<QString>("message");
        QTest::newRow("no port") << "  " << QByteArray() << "请选择主设备的串口!";
        QTest::newRow("unset port") << "####" << QByteArray() << "请选择主设备的串口!";
        QTest::newRow("broken second model")
            << "COM1" << QByteArray("[PortParams]\r\nValidNumber=eight\r\n") << "ValidNumber";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, port);
        QFETCH(QByteArray, model2File);
        QFETCH(QString, message);
        // For the port rows the second model gets a file with only a section header, so the port
        // check alone causes the refusal.
        writePam(QStringLiteral("耀华3190"),
                 model2File.isEmpty() ? QByteArray("[PortParams]\r\n") : model2File);
        IniFile::writeValue(IndicatorSettingsModule::configFilePath(), QStringLiteral("DB"),
                            QStringLiteral("type"), QStringLiteral("2"));
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        SimplePortSetupForm form;
        form.loadSettings();
        // The snapshot is taken after loadSettings, so only the refused confirm is judged.
        const QString before = configText();
        const ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
        box(form, "cmb_zsb")->setCurrentText(port);
        box(form, "cmb_fyblx")->setCurrentText(QStringLiteral("耀华3190"));
        // A refusal returns false and shows exactly one message. It leaves the file bytes, port
        // 1's protocol in memory and scaleCount Two untouched.
        QVERIFY(!form.confirmSetup());
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(message),
                 qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(configText(), before);
        QCOMPARE(indicatorSettingsModule().ScalePort1.Protocl, port1.Protocl);
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::Two);
    }

    // A model typed into the editable box that the configuration file cannot hold: the operator is
    // told which field and why, with the focus on it; the file and the memory keep what they held.
    void modelTheFileCannotHold_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("why");
        // Rows pair a model holding a control character, or a line break, with the word the
        // message must contain.
        QTest::newRow("a control character") << QStringLiteral("耀华\x01") << "控制字符";
        QTest::newRow("a line break") << QStringLiteral("耀华\n3190") << "换行";
    }
    void modelTheFileCannotHold()
    {
        QFETCH(QString, model);
        QFETCH(QString, why);
        SimplePortSetupForm form;
        form.show();
        // Waits until the window is active, because focusWidget reports focus only inside the
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QString before = configText();
        const ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
        box(form, "cmb_zsb")->setCurrentText(QStringLiteral("COM1"));
        box(form, "cmb_zyblx")->setCurrentText(model);
        // Clicks bt_save instead of calling confirmSetup, so that the focus move the form makes on
        // refusal can be observed.
        QTest::mouseClick(control<QPushButton>(form, "bt_save"), Qt::LeftButton);
        QCOMPARE(MessageLayer::shown().size(), 1);
        const QString shown = MessageLayer::shownTexts().first();
        QVERIFY2(shown.startsWith(QStringLiteral("主设备的议表类型")) && shown.contains(why) &&
                     shown.contains(QStringLiteral("设置没有保存")),
                 qPrintable(shown));
        // Focus must land on the meter box that holds the bad text.
        QCOMPARE(QApplication::focusWidget(), box(form, "cmb_zyblx"));
        QCOMPARE(configText(), before);
        QCOMPARE(indicatorSettingsModule().ScalePort1.Port, port1.Port);
    }

    void importAloneChangesOnlyMemory()
    {
        // The file holds only StartTag, so the import shows how the keys it lacks are treated.
        writePam(QStringLiteral("耀华3190A1A9D9"), "[PortParams]\r\nStartTag=2\r\n");
        SimplePortSetupForm form;
        form.loadSettings();
        box(form, "cmb_zyblx")->setCurrentText(QStringLiteral("耀华3190A1A9D9"));
        const QString before = configText();
        // importParameters changes memory only. StartTag becomes 2, and the absent Protocl gives
        // 4800,None,8,1 rather than the baseline's 9600 setting.
        QVERIFY(form.importParameters());
        QCOMPARE(int(indicatorSettingsModule().ScalePort1.StartTag), 2);
        QCOMPARE(indicatorSettingsModule().ScalePort1.Protocl, QStringLiteral("4800,None,8,1"));
        // The covered fields keep what they showed.
        QCOMPARE(control<QLineEdit>(form, "Edit10")->text(), QStringLiteral("27"));
        QCOMPARE(configText(), before);
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
    }

    // --- the main window's items ---

    void menuItemsOpenTheirForms_data()
    {
        // plain selects Edition::Plain; item names the main-window action; form is the dialog
        // class expected; and pending is expected empty in every row.
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("pending");
        // In the Full edition D2 opens the simple form, while D3 and u3 open the detailed
        // PortSetupForm.
        QTest::newRow("full D2") << false << "D2"
                                 << "SimplePortSetupForm"
                                 << "";
        QTest::newRow("full D3") << false << "D3"
                                 << "PortSetupForm"
                                 << "";
        QTest::newRow("full u3") << false << "u3"
                                 << "PortSetupForm"
                                 << "";
        // In the Plain edition D2 and u3 open PortSetupForm, and D3 opens ProtocolAnalyserForm.
        QTest::newRow("second D2") << true << "D2"
                                   << "PortSetupForm"
                                   << "";
        QTest::newRow("second D3") << true << "D3"
                                   << "ProtocolAnalyserForm"
                                   << "";
        QTest::newRow("second u3") << true << "u3"
                                   << "PortSetupForm"
                                   << "";
    }
    void menuItemsOpenTheirForms()
    {
        QFETCH(bool, plain);
        QFETCH(QString, item);
        QFETCH(QString, form);
        QFETCH(QString, pending);
        // The main window needs the fixture's database, which loggedIn's operator look-up and
        // password check use.
        QVERIFY(m_folder->connect());
        ReadLocPara();
        setEdition(plain ? Edition::Plain : Edition::Full);
        // The first modal dialog the main window runs is cast to LoginForm and filled with
        // operator 0001 and the admin password. Its result is then returned as the dialog result.
        ModalRunner::setRunner([](QDialog &d) {
            auto &login = static_cast<LoginForm &>(d);
            login.setCode(QStringLiteral("0001"));
            login.lookUpOperator();
            login.setPassword(ProgramFolderFixture::AdminPassword);
            login.logIn();
            return d.result();
        });
        // Constructing the window runs the login through the runner above, so loggedIn must
        // already be true.
        MainWindow main;
        QVERIFY(main.loggedIn());
        QString opened;
        // The second runner records the class of every dialog the item opens and rejects it at
        // once, so nothing waits for input.
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        if (item == QLatin1String("D2"))
            main.openSimplePortSetup();
        else if (item == QLatin1String("D3"))
            main.openDetailedPortSetup();
        else
            main.openPortSetup();
        QCOMPARE(opened, form);
        // After the dialog is rejected, the window holds no pending form.
        QCOMPARE(main.lastPendingForm(), pending);
    }
};

// QTEST_MAIN rather than the GUI-less variant, because these tests create and show widgets.
QTEST_MAIN(TestSimplePortSetupForm)
#include "test_simpleportsetupform.moc"
