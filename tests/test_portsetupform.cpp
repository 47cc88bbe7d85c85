/*
 * Tests PortSetupForm, the detailed port set-up screen for two indicators, over a fresh program
 * folder whose ConfigFile.ini init fills with distinct settings for both. Opening the form fills
 * its named controls from IndicatorSettingsModule. importParameters loads the .Pam file named in
 * ComboBox1 into indicator 1's settings in memory. saveParameters checks every field, then stores
 * the module and writes ConfigFile.ini, or writes nothing. toggleReceive1 and toggleReceive2 save
 * first and then open or close that indicator's SerialTransport, whose bytes pass through
 * ReceiveMonitor into the monitor box and value field. CommSetupFiles, ReceiveMonitor and the
 * shipped parameter files are also tested alone, and the live-line tests skip when socat is
 * missing.
 */
#include "controls.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/portsetup/portsetupfiles.h"
#include "weighing/portsetup/portsetupform.h"
#include "weighing/portsetup/portsetupmonitor.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTabWidget>
#include <QTest>

#include <memory>

// The detailed port set-up: opening, parameter files, saving and the receive test over a socat pair.
class TestPortSetupForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    static QByteArray completeConfig()
    {
        // Each key has a value distinct enough to trace to one control, and the 1# port name
        // contains backslashes that must reach the form unchanged.
        return "[SysPort]\r\ngybbh1=\r\ngybbh2=\r\nPort=\\\\.\\COM3\r\nProtocl=9600,None,8,1\r\nTimeOut="
               "50\r\n"
               "ReadNum=5\r\n"
               "Port2=COM4\r\nProtocl2=4800,Even,7,2\r\nTimeOut2=60\r\nReadNum2=6\r\n"
               "[DataFormat]\r\nReceiveNumber=12\r\nStartTag=2\r\nSpaceNumber=0\r\nValidNumber="
               "7\r\nStoreFormat=0\r\n"
               "Serial=1\r\nintime=210\r\noutime=220\r\n"
               "ReceiveNumber2=5\r\nStartTag2=2\r\nSpaceNumber2=0\r\nValidNumber2=3\r\nStoreFormat2="
               "1\r\nSerial2=0\r\n"
               "intime2=250\r\noutime2=260\r\n";
    }

    // Reads the file as text so a test can compare it before and after an action.
    QString configText() const
    {
        return QString::fromUtf8(m_folder->readFile(QStringLiteral("ConfigFile.ini")));
    }

    template <typename T> static T *control(QWidget &form, const char *name)
    {
        return requireControl<T>(form, name);
    }
    // A combo box gives its current text; any other name is read as a QLineEdit, so one helper
    // reads both kinds of field.
    static QString text(QWidget &form, const char *name)
    {
        if (auto *box = form.findChild<QComboBox *>(QLatin1String(name)))
            return box->currentText();
        return control<QLineEdit>(form, name)->text();
    }
    static bool ticked(QWidget &form, const char *name)
    {
        return control<QRadioButton>(form, name)->isChecked();
    }

    void writePam(const QString &name, const QByteArray &text) const
    {
        // Creates PortParams first so the file has a folder to go into.
        QDir(m_folder->path()).mkpath(QStringLiteral("PortParams"));
        m_folder->writeFile(QStringLiteral("PortParams/") + name, text);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        // Removes any second data module before the file is written, so the form reads the
        // settings written here.
        destroySecondDataModule();
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"), completeConfig());
        // Starts each test with no recorded messages, so the counts below cover only its own
        // actions.
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        destroySecondDataModule();
        m_folder.reset();
    }

    void openingShowsTheStoredSettings()
    {
        PortSetupForm form;
        // Complete settings open without any message.
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(form.windowTitle(), QStringLiteral("通迅端口设置（详细）"));
        QCOMPARE(text(form, "PortComboBox"), QStringLiteral("\\\\.\\COM3"));
        QCOMPARE(text(form, "BaudRateComboBox"), QStringLiteral("9600"));
        QCOMPARE(text(form, "ParityComboBox"), QStringLiteral("None"));
        QCOMPARE(text(form, "DataBitsComboBox"), QStringLiteral("8"));
        QCOMPARE(text(form, "StopBitsComboBox"), QStringLiteral("1"));
        // Tab 1 fields: Edit21 is TimeOut, Edit18 intime, Edit4 ReceiveNumber, Edit10 StartTag,
        // Edit11 SpaceNumber, Edit12 ValidNumber and Edit3 ReadNum.
        QCOMPARE(text(form, "Edit21"), QStringLiteral("50"));
        QCOMPARE(text(form, "Edit18"), QStringLiteral("210"));
        QCOMPARE(text(form, "Edit4"), QStringLiteral("12"));
        QCOMPARE(text(form, "Edit10"), QStringLiteral("2"));
        QCOMPARE(text(form, "Edit11"), QStringLiteral("0"));
        QCOMPARE(text(form, "Edit12"), QStringLiteral("7"));
        QCOMPARE(text(form, "Edit3"), QStringLiteral("5"));
        // StoreFormat 0 ticks rb_ascii and Serial 1 ticks rb_zx; rb_hex is ticked as well.
        QVERIFY(ticked(form, "rb_ascii") && ticked(form, "rb_zx") && ticked(form, "rb_hex"));

        QCOMPARE(text(form, "PortComboBox2"), QStringLiteral("COM4"));
        QCOMPARE(text(form, "ParityComboBox2"), QStringLiteral("Even"));
        QCOMPARE(text(form, "DataBitsComboBox2"), QStringLiteral("7"));
        QCOMPARE(text(form, "StopBitsComboBox2"), QStringLiteral("2"));
        // Tab 2 fields: Edit15 is TimeOut2, Edit16 intime2, Edit17 outime2, Edit6 ReceiveNumber2,
        // Edit9 ValidNumber2 and Edit5 ReadNum2.
        QCOMPARE(text(form, "Edit15"), QStringLiteral("60"));
        QCOMPARE(text(form, "Edit16"), QStringLiteral("250"));
        QCOMPARE(text(form, "Edit17"), QStringLiteral("260"));
        QCOMPARE(text(form, "Edit6"), QStringLiteral("5"));
        QCOMPARE(text(form, "Edit9"), QStringLiteral("3"));
        QCOMPARE(text(form, "Edit5"), QStringLiteral("6"));
        // StoreFormat2 1 ticks rb_bcd2 and Serial2 0 ticks rb_fx2.
        QVERIFY(ticked(form, "rb_bcd2") && ticked(form, "rb_fx2") && ticked(form, "rb_hex2"));
        QCOMPARE(text(form, "cb_ybmc2"), QString());
    }

    void protocolFieldsThatAreNoItems()
    {
        // Replaces only Protocl with a baud outside the accepted range and parity, data bits and
        // stop bits that none of the lists offer.
        IniFile::writeValue(IndicatorSettingsModule::configFilePath(), QStringLiteral("SysPort"),
                            QStringLiteral("Protocl"), QStringLiteral("9601,Parity,9,3"));
        PortSetupForm form;
        // The baud box takes any text; the three lists show nothing they do not offer.
        QCOMPARE(text(form, "BaudRateComboBox"), QStringLiteral("9601"));
        QCOMPARE(text(form, "ParityComboBox"), QString());
        QCOMPARE(text(form, "DataBitsComboBox"), QString());
        QCOMPARE(text(form, "StopBitsComboBox"), QString());
    }

    void secondTabFollowsTheIndicatorCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("visible");
        // One indicator hides TabSheet2; two, or blank text, shows it.
        QTest::newRow("one") << "1" << false;
        QTest::newRow("two") << "2" << true;
        QTest::newRow("unset") << "  " << true;
    }
    void secondTabFollowsTheIndicatorCount()
    {
        QFETCH(QString, count);
        QFETCH(bool, visible);
        // The count is set in the shared state before the form is built, because the form reads it
        // when it opens.
        Shared().Weighing.scaleCount = WeighingSettings::scaleCountOf(count);
        PortSetupForm form;
        auto *tabs = control<QTabWidget>(form, "PageControl1");
        QCOMPARE(tabs->isTabVisible(tabs->indexOf(control<QWidget>(form, "TabSheet2"))), visible);
        // TabSheet1 is visible in every case.
        QVERIFY(tabs->isTabVisible(tabs->indexOf(control<QWidget>(form, "TabSheet1"))));
    }

    void modelListInOrder()
    {
        PortSetupForm form;
        auto *box = control<QComboBox>(form, "ComboBox1");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // The box lists exactly CommSetupFiles::detailedModelFiles in its order: 17 names, from
        // the first model file to the last.
        QCOMPARE(items, CommSetupFiles::detailedModelFiles());
        QCOMPARE(items.size(), 17);
        QCOMPARE(items.first(), QStringLiteral("耀华3190A1A9D9.Pam"));
        QCOMPARE(items.last(), QStringLiteral("托利多8142.Pam"));
        // The box is editable, so the tests below can set names such as x.Pam that are not in the
        // list.
        QVERIFY(box->isEditable());
    }

    void missingParameterFileGivesDefaultsOnTab1()
    {
        PortSetupForm form;
        // This listed model has no file in the fixture's PortParams, yet the import succeeds
        // silently with every default.
        control<QComboBox>(form, "ComboBox1")->setCurrentText(QStringLiteral("托利多8142.Pam"));
        QVERIFY(form.importParameters());
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        // The defaults are TimeOut 1, ReceiveNumber 4, StartTag 27, SpaceNumber 3, ValidNumber 8,
        // ASCII, rb_fx, and 4800, Even, 7, 1.
        QCOMPARE(text(form, "Edit21"), QStringLiteral("1"));
        QCOMPARE(text(form, "Edit4"), QStringLiteral("4"));
        QCOMPARE(text(form, "Edit10"), QStringLiteral("27"));
        QCOMPARE(text(form, "Edit11"), QStringLiteral("3"));
        QCOMPARE(text(form, "Edit12"), QStringLiteral("8"));
        QVERIFY(ticked(form, "rb_ascii") && ticked(form, "rb_fx"));
        QCOMPARE(text(form, "BaudRateComboBox"), QStringLiteral("4800"));
        QCOMPARE(text(form, "ParityComboBox"), QStringLiteral("Even"));
        QCOMPARE(text(form, "DataBitsComboBox"), QStringLiteral("7"));
        QCOMPARE(text(form, "StopBitsComboBox"), QStringLiteral("1"));
        // The port, the input and output times and 2# are not the file's business.
        QCOMPARE(text(form, "PortComboBox"), QStringLiteral("\\\\.\\COM3"));
        QCOMPARE(text(form, "Edit18"), QStringLiteral("210"));
        QCOMPARE(text(form, "Edit6"), QStringLiteral("5"));
        // The import changes the module's 1# settings in memory at once; only a save writes them
        // to the file.
        QCOMPARE(indicatorSettingsModule().ScalePort1.Protocl, QStringLiteral("4800,Even,7,1"));
    }

    void parameterFileKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("protocl");
        QTest::addColumn<QString>("timeOut");
        QTest::addColumn<QList<int>>(
            "frame"); // ReceiveNumber, StartTag, SpaceNumber, ValidNumber, StoreFormat, Serial
        QTest::newRow("all keys")
            << QByteArray("[PortParams]\r\nProtocl=9600,None,8,1\r\nTimeOut=100\r\n"
                          "ReceiveNumber=12\r\nStartTag=2\r\nSpaceNumber=0\r\nValidNumber=7\r\n"
                          "StoreFormat=0\r\nSerial=1\r\n")
            << "9600,None,8,1"
            << "100" << QList<int>{12, 2, 0, 7, 0, 1};
        // Keys missing from the file take the defaults: TimeOut 1 and the frame 4, 27, 3, 8, 0, 0.
        QTest::newRow("only a protocol")
            << QByteArray("[PortParams]\r\nProtocl=1200,Odd,8,2\r\n") << "1200,Odd,8,2"
            << "1" << QList<int>{4, 27, 3, 8, 0, 0};
        // Without Protocl the default 4800,Even,7,1 is used, and Serial=5 counts as true, like any
        // non-zero.
        QTest::newRow("frame without protocol")
            << QByteArray("[PortParams]\r\nStartTag=61\r\nSerial=5\r\n") << "4800,Even,7,1"
            << "1" << QList<int>{4, 61, 3, 8, 0, 1};
        // Keys outside [PortParams] are ignored.
        QTest::newRow("other section")
            << QByteArray("[SysPort]\r\nProtocl=9600,None,8,1\r\nStartTag=2\r\n") << "4800,Even,7,1"
            << "1" << QList<int>{4, 27, 3, 8, 0, 0};
        // Section and key names match in any case.
        QTest::newRow("names in any case")
            << QByteArray("[portparams]\r\nstarttag=3\r\nSTOREFORMAT=1\r\n") << "4800,Even,7,1"
            << "1" << QList<int>{4, 3, 3, 8, 1, 0};
        // ValidNumber 263 becomes 263 − 256 = 7.
        QTest::newRow("byte keeps its low bits")
            << QByteArray("[PortParams]\r\nValidNumber=263\r\n") << "4800,Even,7,1"
            << "1" << QList<int>{4, 27, 3, 7, 0, 0};
    }
    void parameterFileKeys()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, protocl);
        QFETCH(QString, timeOut);
        QFETCH(QList<int>, frame);
        writePam(QStringLiteral("x.Pam"), file);
        ScalePortSettings port;
        // Port and intime are not parameter-file keys and must come through the load untouched.
        port.Port = QStringLiteral("COM7");
        port.intime = QStringLiteral("333");
        QVERIFY(CommSetupFiles::loadParameterFile(
            nullptr, CommSetupFiles::parameterFilePath(QStringLiteral("x.Pam")), port));
        QCOMPARE(port.Protocl, protocl);
        QCOMPARE(port.TimeOut, timeOut);
        QCOMPARE((QList<int>{port.ReceiveNumber, port.StartTag, port.SpaceNumber, port.ValidNumber,
                             port.StoreFormat, int(port.Serial)}),
                 frame);
        QCOMPARE(port.Port, QStringLiteral("COM7"));
        QCOMPARE(port.intime, QStringLiteral("333"));
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
    }

    void brokenNumberInAParameterFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("line");
        // Each row adds one key whose text is no integer; an empty value counts as broken too.
        QTest::newRow("StartTag") << QByteArray("StartTag=STX");
        QTest::newRow("ValidNumber") << QByteArray("ValidNumber=7.5");
        QTest::newRow("Serial") << QByteArray("Serial=yes");
        QTest::newRow("TimeOut") << QByteArray("TimeOut=100ms");
        QTest::newRow("empty ReceiveNumber") << QByteArray("ReceiveNumber=");
    }
    void brokenNumberInAParameterFileChangesNothing()
    {
        QFETCH(QByteArray, line);
        // A valid Protocl comes before the broken key, so the test shows that none of the file is
        // applied, not even the keys read before the error.
        writePam(QStringLiteral("broken.Pam"), "[PortParams]\r\nProtocl=1200,None,8,1\r\n" + line + "\r\n");
        PortSetupForm form;
        const QString before = configText();
        const ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
        control<QComboBox>(form, "ComboBox1")->setCurrentText(QStringLiteral("broken.Pam"));
        // The whole import fails with one message naming both the key and the file, and the
        // module, the form fields and the file on disk keep what they held.
        QVERIFY(!form.importParameters());
        QCOMPARE(MessageLayer::shown().size(), 1);
        const QString key = QString::fromLatin1(line.left(line.indexOf('=')));
        QVERIFY2(MessageLayer::shownTexts().first().contains(key),
                 qPrintable(MessageLayer::shownTexts().first()));
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("broken.Pam")));
        QCOMPARE(indicatorSettingsModule().ScalePort1.Protocl, port1.Protocl);
        QCOMPARE(indicatorSettingsModule().ScalePort1.StartTag, port1.StartTag);
        QCOMPARE(text(form, "BaudRateComboBox"), QStringLiteral("9600"));
        QCOMPARE(text(form, "Edit10"), QStringLiteral("2"));
        QCOMPARE(configText(), before);
    }

    // The import changes the form and the module, but closing without saving leaves
    // ConfigFile.ini's text as it was.
    void fileThenExitWritesNothing()
    {
        writePam(QStringLiteral("m.Pam"), "[PortParams]\r\nProtocl=1200,Odd,8,2\r\nStartTag=61\r\n");
        const QString before = configText();
        {
            PortSetupForm form;
            control<QComboBox>(form, "ComboBox1")->setCurrentText(QStringLiteral("m.Pam"));
            QVERIFY(form.importParameters());
            form.closeForm();
        }
        QCOMPARE(configText(), before);
    }

    void fileThenSaveWritesTheFileFor1AndKeeps2()
    {
        writePam(QStringLiteral("m.Pam"),
                 "[PortParams]\r\nProtocl=1200,Odd,8,2\r\nTimeOut=300\r\nStartTag=61\r\n"
                 "SpaceNumber=1\r\nValidNumber=6\r\nReceiveNumber=9\r\nStoreFormat=1\r\n"
                 "Serial=1\r\n");
        PortSetupForm form;
        control<QComboBox>(form, "ComboBox1")->setCurrentText(QStringLiteral("m.Pam"));
        QVERIFY(form.importParameters());
        // The save reports success once, with the 提示 caption.
        QVERIFY(form.saveParameters());
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("参数保存成功!")});
        QCOMPARE(MessageLayer::shown().first().caption, QStringLiteral("提示"));
        const IniFile ini(IndicatorSettingsModule::configFilePath());
        auto value = [&ini](const char *section, const char *key) {
            return ini.readString(QLatin1String(section), QLatin1String(key));
        };
        QCOMPARE(value("SysPort", "Protocl"), QStringLiteral("1200,Odd,8,2"));
        QCOMPARE(value("SysPort", "TimeOut"), QStringLiteral("300"));
        // Port and ReadNum come from the form, not the file, and intime comes from Edit18.
        QCOMPARE(value("SysPort", "Port"), QStringLiteral("\\\\.\\COM3"));
        QCOMPARE(value("SysPort", "ReadNum"), QStringLiteral("5"));
        QCOMPARE(value("DataFormat", "StartTag"), QStringLiteral("61"));
        QCOMPARE(value("DataFormat", "SpaceNumber"), QStringLiteral("1"));
        QCOMPARE(value("DataFormat", "ValidNumber"), QStringLiteral("6"));
        QCOMPARE(value("DataFormat", "ReceiveNumber"), QStringLiteral("9"));
        QCOMPARE(value("DataFormat", "StoreFormat"), QStringLiteral("1"));
        QCOMPARE(value("DataFormat", "Serial"), QStringLiteral("1"));
        QCOMPARE(value("DataFormat", "intime"), QStringLiteral("210"));
        // 2#'s keys are written back with the values the form opened with, because the file
        // touches only tab 1.
        QCOMPARE(value("SysPort", "Port2"), QStringLiteral("COM4"));
        QCOMPARE(value("SysPort", "Protocl2"), QStringLiteral("4800,Even,7,2"));
        QCOMPARE(value("SysPort", "TimeOut2"), QStringLiteral("60"));
        QCOMPARE(value("DataFormat", "StoreFormat2"), QStringLiteral("1"));
        QCOMPARE(value("DataFormat", "Serial2"), QStringLiteral("0"));
        QCOMPARE(value("DataFormat", "intime2"), QStringLiteral("250"));
    }

    void savingANewFileInKeyOrderWithEmptyMeterNumbers()
    {
        // With the file gone, ReadPortSettings sets the #### markers and records messages; these,
        // and any the opening form records, are cleared so that only the save's effects remain.
        QFile::remove(IndicatorSettingsModule::configFilePath());
        indicatorSettingsModule().ReadPortSettings();
        MessageLayer::clearShown();
        PortSetupForm form;
        MessageLayer::clearShown();
        // The port text is saved trimmed, as COM1.
        control<QComboBox>(form, "PortComboBox")->setCurrentText(QStringLiteral(" COM1 "));
        control<QComboBox>(form, "BaudRateComboBox")->setCurrentText(QStringLiteral("9600"));
        // Parity index 0 is None, data-bits index 3 is 8 and stop-bits index 0 is 1, as the
        // written Protocl shows.
        control<QComboBox>(form, "ParityComboBox")->setCurrentIndex(0);
        control<QComboBox>(form, "DataBitsComboBox")->setCurrentIndex(3);
        control<QComboBox>(form, "StopBitsComboBox")->setCurrentIndex(0);
        control<QLineEdit>(form, "Edit21")->setText(QStringLiteral("100"));
        // Edit18, intime, is set to 999, yet the file keeps intime=200.
        control<QLineEdit>(form, "Edit18")->setText(QStringLiteral("999"));
        QVERIFY(form.saveParameters());
        // An unset 2# keeps its marker in the baud box; 内部读入时间 is taken only by the receive test.
        QCOMPARE(
            configText(),
            QStringLiteral(
                "[SysPort]\r\ngybbh1=\r\ngybbh2=\r\nPort=COM1\r\nProtocl=9600,None,8,1\r\nTimeOut=100\r\n"
                "ReadNum=1\r\nPort2=####\r\nProtocl2=####,,,\r\nTimeOut2=####\r\nReadNum2=1\r\n\r\n"
                "[DataFormat]\r\nReceiveNumber=8\r\nStartTag=27\r\nSpaceNumber=0\r\nValidNumber=7\r\n"
                "StoreFormat=0\r\nSerial=1\r\nintime=200\r\noutime=200\r\nReceiveNumber2=8\r\n"
                "StartTag2=27\r\nSpaceNumber2=0\r\nValidNumber2=7\r\nStoreFormat2=0\r\nSerial2=1\r\n"
                "intime2=200\r\noutime2=200\r\n"));
    }

    void fieldThatIsNoIntegerStopsTheSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Each row puts text that is no integer into one number field: a name in place of a start
        // tag, an empty ReadNum field, and 7a.
        QTest::newRow("1# start tag") << "Edit10"
                                      << "STX";
        QTest::newRow("1# hidden stable readings") << "Edit3"
                                                   << "";
        QTest::newRow("2# valid number") << "Edit9"
                                         << "7a";
    }
    void fieldThatIsNoIntegerStopsTheSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        PortSetupForm form;
        const QString before = configText();
        // Edit21 is changed as well, so a partial save would show as a changed TimeOut.
        control<QLineEdit>(form, "Edit21")->setText(QStringLiteral("999"));
        control<QLineEdit>(form, qPrintable(field))->setText(typed);
        QVERIFY(!form.saveParameters());
        // The message quotes the typed text, even when it is empty.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("“%1”不是有效的整数").arg(typed)});
        QCOMPARE(configText(), before);
        // The module still holds the opening TimeOut, 50.
        QCOMPARE(indicatorSettingsModule().ScalePort1.TimeOut, QStringLiteral("50"));
    }

    // A port name or read interval that ConfigFile.ini cannot hold (a pasted control character or line
    // break) is refused saying which key and why; the file keeps every byte and memory what it held.
    void aValueTheFileCannotHoldIsRefusedSayingWhy_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why");
        // Characters 0x01 and 0x7f are refused as control characters.
        QTest::newRow("1# port") << "PortComboBox"
                                 << "COM\x01"
                                 << "[SysPort] Port 的值不能含有控制字符";
        // CR LF gets its own line-break message; in the file, the [DB] after it would read as a
        // new section.
        QTest::newRow("2# port") << "PortComboBox2"
                                 << "COM4\r\n[DB]"
                                 << "[SysPort] Port2 的值不能含有换行";
        QTest::newRow("1# read interval") << "Edit21"
                                          << "5\x7f"
                                          << "[SysPort] TimeOut 的值不能含有控制字符";
    }
    void aValueTheFileCannotHoldIsRefusedSayingWhy()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, why);
        PortSetupForm form;
        const QByteArray before = m_folder->readFile(QStringLiteral("ConfigFile.ini"));
        // The port names are combo boxes and Edit21 is a line edit, so the value is typed into
        // whichever kind of control the name finds.
        if (auto *box = form.findChild<QComboBox *>(field))
            box->setCurrentText(typed);
        else
            control<QLineEdit>(form, qPrintable(field))->setText(typed);
        QVERIFY(!form.saveParameters());
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(why),
                 qPrintable(MessageLayer::shownTexts().first()));
        // The file is compared byte for byte, and all three values in memory keep what was loaded.
        QCOMPARE(m_folder->readFile(QStringLiteral("ConfigFile.ini")), before);
        QCOMPARE(indicatorSettingsModule().ScalePort1.Port, QStringLiteral("\\\\.\\COM3"));
        QCOMPARE(indicatorSettingsModule().ScalePort2.Port, QStringLiteral("COM4"));
        QCOMPARE(indicatorSettingsModule().ScalePort1.TimeOut, QStringLiteral("50"));
    }

    void meterBoxesAreCoupledByIndex()
    {
        PortSetupForm form;
        auto *ybmc = control<QComboBox>(form, "cb_ybmc");
        auto *ybbh = control<QComboBox>(form, "cb_ybbh");
        auto *ybmc2 = control<QComboBox>(form, "cb_ybmc2");
        auto *ybbh2 = control<QComboBox>(form, "cb_ybbh2");
        // All four boxes get the same three items, so an index means the same text in each.
        for (QComboBox *box : {ybmc, ybbh, ybmc2, ybbh2})
            box->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        ybmc->setCurrentIndex(2);
        // matchMeterNumber1 gives cb_ybbh the index of cb_ybmc, 2; matchMeterNumber2 does the same
        // for tab 2.
        form.matchMeterNumber1();
        QCOMPARE(ybbh->currentIndex(), 2);
        ybmc2->setCurrentIndex(1);
        form.matchMeterNumber2();
        QCOMPARE(ybbh2->currentIndex(), 1);
        ybbh->setCurrentIndex(0);
        // rematchMeterNumber1 overrides a manual change to cb_ybbh by copying cb_ybmc's index
        // again.
        form.rematchMeterNumber1();
        QCOMPARE(ybbh->currentIndex(), 2);
        // gybbh is saved from the cb_ybbh boxes' texts: index 2 gives c and index 1 gives b.
        QVERIFY(form.saveParameters());
        QCOMPARE(indicatorSettingsModule().ScalePort1.gybbh, QStringLiteral("c"));
        QCOMPARE(indicatorSettingsModule().ScalePort2.gybbh, QStringLiteral("b"));
    }

    void monitorLines_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("value");
        // An STX-signed frame for 12000 with no decimals, 12 bytes long.
        const QByteArray stx = IndicatorFrames::encode(IndicatorFrames::Format::StxSign, 12000, 0);
        // Hex text runs seven bytes to a line, each byte after a blank, and each decoded value
        // adds its own line after the hex.
        QTest::newRow("one STX frame in hex")
            << stx << true << QStringList{" 02 2B 30 31 32 30 30", " 30 30 31 38 03", "+012000"} << "12000";
        QTest::newRow("two frames") << stx + stx << true
                                    << QStringList{" 02 2B 30 31 32 30 30", " 30 30 31 38 03 02 2B",
                                                   " 30 31 32 30 30 30 30", "+012000", "+012000"}
                                    << "12000";
        // Four bytes of a second frame follow the first frame; the value still comes only from the
        // whole frame, and the last bytes of the rest are held back from the box.
        QTest::newRow("a short rest is not shown")
            << stx + QByteArray("\x02+01", 4) << true
            << QStringList{" 02 2B 30 31 32 30 30", " 30 30 31 38 03 02 2B", "+012000"} << "12000";
        // In character mode the chunk is one line of plain text and gives no value.
        QTest::newRow("characters") << QByteArray("AB12345678CD") << false << QStringList{"AB12345678CD"}
                                    << "";
        // One byte short of the 12-byte frame: nothing is shown and no value results.
        QTest::newRow("too short for ReceiveNumber") << stx.left(11) << true << QStringList() << "";
    }
    void monitorLines()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(bool, hex);
        QFETCH(QStringList, lines);
        QFETCH(QString, value);
        ReceiveMonitor monitor;
        const ReceiveMonitor::Result r =
            monitor.receive(chunk, IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign), hex, 0);
        QCOMPARE(monitor.lines(), lines);
        QCOMPARE(r.value.value_or(QString()), value);
        // cleared stays false because the box never reached its line limit.
        QVERIFY(!r.cleared);
    }

    void monitorLongLinesAndAFullBox()
    {
        ReceiveMonitor monitor;
        FrameFormat f;
        // A ReceiveNumber of 1 lets any chunk be shown.
        f.ReceiveNumber = 1;
        // 300 characters split into lines of 129: 129 + 129 + 42.
        monitor.receive(QByteArray(300, 'x'), f, false, 3);
        QCOMPARE(monitor.lines().size(), 3);
        QCOMPARE(monitor.lines().at(0).size(), 129);
        QCOMPARE(monitor.lines().at(2).size(), 300 - 2 * 129);
        bool cleared = false;
        // 49-byte hex chunks fill the box until it passes its limit and is cleared; 40 rounds only
        // bound the wait.
        for (int i = 0; i < 40 && !cleared; ++i)
            cleared = monitor.receive(QByteArray(7 * 7, '\x01'), f, true, 3).cleared;
        QVERIFY(cleared);
        // After clearing, the box holds no more than MaximumLines.
        QVERIFY(monitor.lines().size() <= ReceiveMonitor::MaximumLines);
    }

    void reversedAndPackedValuesAsCollected()
    {
        ReceiveMonitor monitor;
        const auto eq = IndicatorFrames::Format::EqualsReversed;
        ReceiveMonitor::Result r = monitor.receive(IndicatorFrames::encode(eq, 1234.5, 1),
                                                   IndicatorFrames::frameFormat(eq), true, 1);
        // The reversed frame with one decimal is shown as 001234.5 and gives the value 1234.5.
        QCOMPARE(monitor.lines().last(), QStringLiteral("001234.5"));
        QCOMPARE(r.value.value_or(QString()), QStringLiteral("1234.5"));
        const auto packed = IndicatorFrames::Format::Packed;
        r = monitor.receive(IndicatorFrames::encode(packed, 12000, 0), IndicatorFrames::frameFormat(packed),
                            true, 0);
        // The packed frame is shown as 012000, but its value drops the leading zero.
        QCOMPARE(monitor.lines().last(), QStringLiteral("012000"));
        QCOMPARE(r.value.value_or(QString()), QStringLiteral("12000"));
    }

    void decimalDisplayKeepsTheLastValue()
    {
        PortSetupForm form;
        const QByteArray stx = IndicatorFrames::encode(IndicatorFrames::Format::StxSign, 12000, 0);
        // No decimals, so the value box shows whole numbers.
        indicatorSettingsModule().SysSetDecimal = 0;
        form.receivePort1Data(stx);
        QCOMPARE(text(form, "Edit14"), QStringLiteral("12000"));
        // With rb_dec ticked, the value box keeps 12000 after the 800 frame, while the monitor box
        // gets the raw frame text ending in the 0x03 byte.
        control<QRadioButton>(form, "rb_dec")->setChecked(true);
        form.receivePort1Data(IndicatorFrames::encode(IndicatorFrames::Format::StxSign, 800, 0));
        QCOMPARE(text(form, "Edit14"), QStringLiteral("12000"));
        QVERIFY(control<QPlainTextEdit>(form, "IncomingRichEdit")
                    ->toPlainText()
                    .endsWith(QStringLiteral("\x03")));
        // 2# has its own box and frame settings (packed decimal, reversed).
        form.receivePort2Data(IndicatorFrames::encode(IndicatorFrames::Format::Packed, 300, 0));
        QCOMPARE(text(form, "Edit13"), QStringLiteral("300"));
        // Tab 2's packed-decimal setting shows 300 as 000300 on the box's last line.
        QCOMPARE(control<QPlainTextEdit>(form, "RichEdit2")->toPlainText().split(QLatin1Char('\n')).last(),
                 QStringLiteral("000300"));
    }

    void shippedParameterFilesReadTheSimulatorsFrames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("STX") << "耀华3190A1A9D9.Pam"
                             << "stx";
        QTest::newRow("STX, second name") << "耀华3190A9（D9）.Pam"
                                          << "stx";
        QTest::newRow("STX, simple form's model") << "耀华3190.Pam"
                                                  << "stx";
        QTest::newRow("equals reversed") << "耀华3190D2+.Pam"
                                         << "equals";
        QTest::newRow("equals reversed, D6") << "耀华3190D6（DB15，7（T），8（G））.Pam"
                                             << "equals";
        QTest::newRow("packed decimal") << "远东XK3130A4(1200bps).Pam"
                                        << "packed";
        QTest::newRow("toledo") << "托利多8142.Pam"
                                << "toledo";
        QTest::newRow("toledo, wiring note") << "托利多8142（仪表F5.1设成2连续；232接法：2，7，DB25针）.Pam"
                                             << "toledo";
    }
    void shippedParameterFilesReadTheSimulatorsFrames()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        // The shipped files are read from the source tree, not from the fixture folder.
        const QString path = QStringLiteral(PONDERIX_SOURCE_DIR "/data/PortParams/") + file;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        ScalePortSettings port;
        QVERIFY(CommSetupFiles::loadParameterFile(nullptr, path, port));
        // Each shipped Protocl must parse into serial settings.
        QVERIFY(PortParameters::parseProtocl(port.Protocl).has_value());
        const IndicatorFrames::Format f = *IndicatorFrames::formatByName(format);
        // Three frames of 12340 in the named format must parse into three values with the file's
        // frame settings.
        const QByteArray frames = IndicatorFrames::encode(f, 12340, 0).repeated(3);
        QCOMPARE(FrameParser::parseChunk(frames, FrameFormat::fromSettings(port), 0),
                 (QStringList{"12340", "12340", "12340"}));
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
    }

    void everyShippedFileIsListed()
    {
        // Every file in data/PortParams must be a detailed model file or a simple model name plus
        // .Pam.
        QStringList listed = CommSetupFiles::detailedModelFiles();
        for (const QString &model : CommSetupFiles::simpleModels())
            listed << model + QStringLiteral(".Pam");
        const QDir dir(QStringLiteral(PONDERIX_SOURCE_DIR "/data/PortParams"));
        for (const QString &name : dir.entryList(QDir::Files))
            QVERIFY2(listed.contains(name), qPrintable(name));
    }

    // --- the receive test ---

    void receiveRefusals_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        // A blank port or a bad baud is refused in the English Error box before any open; a path
        // that is no device fails at open, under the 错误信息 caption.
        QTest::newRow("1# no port") << 1 << "  "
                                    << "9600"
                                    << "Error"
                                    << "Please, enter a valid port name.";
        QTest::newRow("2# no port") << 2 << ""
                                    << "9600"
                                    << "Error"
                                    << "Please, enter a valid port name.";
        QTest::newRow("1# baud not a number") << 1 << "COM1"
                                              << "96OO"
                                              << "Error"
                                              << "Please, enter a valid baud rate.";
        // 100 is below the accepted baud range.
        QTest::newRow("2# baud too low") << 2 << "COM1"
                                         << "100"
                                         << "Error"
                                         << "Please, enter a valid baud rate.";
        QTest::newRow("1# no such device") << 1 << "/nonexistent/tty"
                                           << "9600"
                                           << "错误信息"
                                           << "串口连接失败\n请检查串口通讯参数设置是否正确...";
        QTest::newRow("2# no such device") << 2 << "/nonexistent/tty"
                                           << "9600"
                                           << "错误信息"
                                           << "串口连接失败\n请检查串口通讯参数设置是否正确...";
    }
    void receiveRefusals()
    {
        QFETCH(int, indicator);
        QFETCH(QString, port);
        QFETCH(QString, baud);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        PortSetupForm form;
        const char *suffix = indicator == 2 ? "2" : "";
        control<QComboBox>(form, qPrintable(QStringLiteral("PortComboBox") + QLatin1String(suffix)))
            ->setCurrentText(port);
        control<QComboBox>(form, qPrintable(QStringLiteral("BaudRateComboBox") + QLatin1String(suffix)))
            ->setCurrentText(baud);
        auto *button = control<QPushButton>(form, indicator == 2 ? "BitBtn2" : "BitBtn1");
        indicator == 2 ? form.toggleReceive2() : form.toggleReceive1();
        const QVector<MessageLayer::Shown> shown = MessageLayer::shown();
        // Two boxes: the save that each press does first, then the refusal with a critical icon.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).text, QStringLiteral("参数保存成功!"));
        QCOMPARE(shown.at(1).caption, caption);
        QVERIFY2(shown.at(1).text.startsWith(message), qPrintable(shown.at(1).text));
        QCOMPARE(shown.at(1).icon, MessageLayer::Icon::Critical);
        // The port stays closed, yet the button reads 停止, so the next press is the stop press.
        QVERIFY(!(indicator == 2 ? form.transport2() : form.transport1()).isOpen());
        QCOMPARE(button->text(), QStringLiteral("停止"));
        // The next press only sets the caption back, after saving once more.
        MessageLayer::clearShown();
        indicator == 2 ? form.toggleReceive2() : form.toggleReceive1();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("参数保存成功!")});
        QCOMPARE(button->text(), QStringLiteral("接收"));
    }

    void unopenablePortNamesTheReason()
    {
        PortSetupForm form;
        control<QComboBox>(form, "PortComboBox")->setCurrentText(QStringLiteral("/nonexistent/tty"));
        // The failure message for a port that cannot be opened includes the port name.
        form.toggleReceive1();
        QVERIFY2(MessageLayer::shownTexts().last().contains(QStringLiteral("/nonexistent/tty")),
                 qPrintable(MessageLayer::shownTexts().last()));
    }

    void receiveStopsWhenTheSaveFails()
    {
        PortSetupForm form;
        // Edit11 fails the integer check, so the save stops and the receive never starts: the
        // button keeps 接收, and intime keeps 210 although Edit18 changed.
        control<QLineEdit>(form, "Edit11")->setText(QStringLiteral("x"));
        control<QLineEdit>(form, "Edit18")->setText(QStringLiteral("777"));
        form.toggleReceive1();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("“x”不是有效的整数")});
        QCOMPARE(control<QPushButton>(form, "BitBtn1")->text(), QStringLiteral("接收"));
        QCOMPARE(indicatorSettingsModule().ScalePort1.intime, QStringLiteral("210"));
    }

    void liveFramesOverASerialLine_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("cmmtype");
        QTest::addColumn<bool>("wakeUp");
        // With cmmtype 1, only indicator 1 sends the wake-up command when it opens; indicator 2
        // never does.
        QTest::newRow("1#") << 1 << "0" << false;
        QTest::newRow("1# wakes the indicator") << 1 << "1" << true;
        QTest::newRow("2# never wakes it") << 2 << "1" << false;
    }
    void liveFramesOverASerialLine()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        QFETCH(int, indicator);
        QFETCH(QString, cmmtype);
        QFETCH(bool, wakeUp);
        // The pseudo-terminal pair's files live in the fixture folder.
        PtyPair pair(m_folder->path());
        QVERIFY(pair.start());
        indicatorSettingsModule().SysSetDecimal = 0;
        // cmmtype is set before the form opens the line.
        indicatorSettingsModule().UserLoginInfo.cmmtype = cmmtype;
        PortSetupForm form;
        const char *suffix = indicator == 2 ? "2" : "";
        auto field = [&](const char *name) {
            return qPrintable(QLatin1String(name) + QLatin1String(suffix));
        };
        control<QComboBox>(form, field("PortComboBox"))->setCurrentText(pair.programEnd());
        // The parity in lower case and the STX frame on either tab.
        control<QComboBox>(form, field("BaudRateComboBox"))->setCurrentText(QStringLiteral("9600"));
        control<QComboBox>(form, field("ParityComboBox"))->setCurrentIndex(0);
        control<QComboBox>(form, field("DataBitsComboBox"))->setCurrentIndex(3);
        control<QComboBox>(form, field("StopBitsComboBox"))->setCurrentIndex(0);
        const FrameFormat stx = IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign);
        // The frame fields take the STX format's numbers; tab 2's are Edit6, Edit7, Edit8 and
        // Edit9.
        control<QLineEdit>(form, indicator == 2 ? "Edit6" : "Edit4")
            ->setText(QString::number(stx.ReceiveNumber));
        control<QLineEdit>(form, indicator == 2 ? "Edit7" : "Edit10")->setText(QString::number(stx.StartTag));
        control<QLineEdit>(form, indicator == 2 ? "Edit8" : "Edit11")
            ->setText(QString::number(stx.SpaceNumber));
        control<QLineEdit>(form, indicator == 2 ? "Edit9" : "Edit12")
            ->setText(QString::number(stx.ValidNumber));
        control<QRadioButton>(form, field("rb_ascii"))->setChecked(true);
        control<QRadioButton>(form, field("rb_zx"))->setChecked(true);
        // A read interval of 20 becomes the transport's poll interval.
        control<QLineEdit>(form, indicator == 2 ? "Edit15" : "Edit21")->setText(QStringLiteral("20"));

        QSerialPort peer;
        peer.setPortName(pair.peerEnd());
        // The peer end is opened before the press so it can read the wake-up bytes and send
        // frames.
        QVERIFY(peer.open(QIODevice::ReadWrite));
        indicator == 2 ? form.toggleReceive2() : form.toggleReceive1();
        SerialTransport &port = indicator == 2 ? form.transport2() : form.transport1();
        QVERIFY2(port.isOpen(), qPrintable(port.errorText()));
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("参数保存成功!")});
        QCOMPARE(port.pollInterval(), 20);
        // Parity index 0 opens the line with no parity.
        QCOMPARE(port.lineSettings().parity, std::optional<QSerialPort::Parity>(QSerialPort::NoParity));

        QByteArray received;
        if (wakeUp) {
            // Collects bytes until seven have come, within 5 seconds; they must be exactly the
            // wake-up command.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    received += peer.readAll();
                    return received.size() >= 7;
                },
                5000));
            QCOMPARE(received, PortParameters::wakeUpCommand());
        }
        // Three frames are sent at once; the value field must show 12000 within 5 seconds.
        peer.write(IndicatorFrames::encode(IndicatorFrames::Format::StxSign, 12000, 0).repeated(3));
        peer.flush();
        auto *value = control<QLineEdit>(form, indicator == 2 ? "Edit13" : "Edit14");
        QVERIFY(QTest::qWaitFor([&] { return value->text() == QLatin1String("12000"); }, 5000));
        auto *box = control<QPlainTextEdit>(form, indicator == 2 ? "RichEdit2" : "IncomingRichEdit");
        QVERIFY(box->toPlainText().contains(QStringLiteral(" 02 2B 30 31 32 30 30")));
        QVERIFY(box->toPlainText().contains(QStringLiteral("+012000")));
        // Without wake-up, the peer must receive nothing in a further 50 ms.
        if (!wakeUp) {
            QTest::qWait(50);
            QCOMPARE(peer.readAll(), QByteArray());
        }

        // 停止 saves once more and closes the port.
        indicator == 2 ? form.toggleReceive2() : form.toggleReceive1();
        QCOMPARE(MessageLayer::shownTexts(), (QStringList{"参数保存成功!", "参数保存成功!"}));
        QVERIFY(!port.isOpen());
        QCOMPARE(control<QPushButton>(form, indicator == 2 ? "BitBtn2" : "BitBtn1")->text(),
                 QStringLiteral("接收"));
        const IniFile ini(IndicatorSettingsModule::configFilePath());
        // The first save wrote the pseudo-terminal's name as this indicator's port.
        QCOMPARE(ini.readString(QStringLiteral("SysPort"),
                                indicator == 2 ? QStringLiteral("Port2") : QStringLiteral("Port")),
                 pair.programEnd());
    }

    void lostLineIsReported()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        PtyPair pair(m_folder->path());
        QVERIFY(pair.start());
        PortSetupForm form;
        control<QComboBox>(form, "PortComboBox")->setCurrentText(pair.programEnd());
        control<QLineEdit>(form, "Edit21")->setText(QStringLiteral("20"));
        form.toggleReceive1();
        QVERIFY2(form.transport1().isOpen(), qPrintable(form.transport1().errorText()));
        // Killing the pair drops the line under the open port; within 5 seconds the form must
        // close it, set the button back and record a message starting with 串口连接中断.
        pair.kill();
        QVERIFY(QTest::qWaitFor([&] { return !form.transport1().isOpen(); }, 5000));
        QCOMPARE(control<QPushButton>(form, "BitBtn1")->text(), QStringLiteral("接收"));
        QVERIFY(MessageLayer::shownTexts().last().startsWith(QStringLiteral("串口连接中断")));
    }

    void oneAndAHalfStopBitsAreAskedForAndRefusedClearly()
    {
        PortSetupForm form;
        control<QComboBox>(form, "PortComboBox")->setCurrentText(QStringLiteral("/dev/null"));
        // 1.5 stop bits are passed to the transport as OneAndHalf and saved as 1.5 in Protocl; the
        // open of /dev/null fails with a message that names 1.5.
        control<QComboBox>(form, "StopBitsComboBox")->setCurrentText(QStringLiteral("1.5"));
        form.toggleReceive1();
        QCOMPARE(form.transport1().lineSettings().stopBits,
                 std::optional<SerialLineSettings::StopBits>(SerialLineSettings::StopBits::OneAndHalf));
        QVERIFY(!form.transport1().isOpen());
        QVERIFY(MessageLayer::shownTexts().last().contains(QStringLiteral("1.5")));
        QCOMPARE(IniFile(IndicatorSettingsModule::configFilePath())
                     .readString(QStringLiteral("SysPort"), QStringLiteral("Protocl")),
                 QStringLiteral("9600,None,8,1.5"));
    }
};

QTEST_MAIN(TestPortSetupForm)
#include "test_portsetupform.moc"
