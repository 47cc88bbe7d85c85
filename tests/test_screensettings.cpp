/*
 * Tests how the weighing screen's reader turns single InforCode rows into fields of
 * ScreenSettings() and of Shared().Weighing. `values()` flattens all of those into a name-to-text
 * map, and the cases compare such maps taken before and after a read. In the main case, an
 * optional earlier value is applied first, then the row is stored or deleted, then
 * ReadScreenSetting reads that one code. The case checks the named value and requires every other
 * entry to be unchanged. `init` and `cleanup` reset both kinds of global state around a fresh
 * program folder, so no case sees another's values.
 */
#include "weighing/records/screensettings.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"

#include "programfolderfixture.h"

#include <QTest>

#include <memory>

// The weighing screen's settings rows read into their types: odd, blank and missing rows give what the
// screen has always made of them, and a row sets only its own value.
class TestScreenSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // An unset optional shows as "none", so a missing start weight or dwell time is never confused
    // with 0.
    static QString orNone(const std::optional<double> &v)
    {
        return v ? QString::number(*v) : QStringLiteral("none");
    }

    // Every value the settings hold, as text, so that a case can name the one it expects and check that
    // the others stayed as they were.
    static QMap<QString, QString> values()
    {
        // The map mixes the screen settings with Shared().Weighing, because the start weight, the
        // dwell time and the mode land in shared state.
        const WeighingScreenSettings &w = ScreenSettings();
        // These name arrays are indexed by each enum's integer value, so they must list names in
        // the enum's order from 0; index 0 of passes and modes reads "unknown".
        const char *const passes[] = {"unknown", "one", "two"};
        const char *const modes[] = {"unknown", "normal", "automatic", "command"};
        // The basis by the code that stands for it.
        const char *const bases[] = {"1", "2", "3", "4", "5", "6", "other"};
        // An unset minimum shows as empty text, and the three yes/no flags as "yes" or "no".
        return {
            {QStringLiteral("company"), w.ticketCompanyName},
            {QStringLiteral("unit"), w.weightUnitText()},
            {QStringLiteral("weightDecimals"), QString::number(w.weightDecimals)},
            {QStringLiteral("basis"), QLatin1String(bases[static_cast<int>(w.amountBasis)])},
            {QStringLiteral("amountDecimals"), QString::number(w.amountDecimals)},
            {QStringLiteral("price"), w.unitPrice.toPlainText()},
            {QStringLiteral("minimum"), w.minimumAmount ? w.minimumAmount->toPlainText() : QString()},
            {QStringLiteral("keep"), w.keepDescriptions ? QStringLiteral("yes") : QStringLiteral("no")},
            {QStringLiteral("print"), w.printTicket ? QStringLiteral("yes") : QStringLiteral("no")},
            {QStringLiteral("typeAhead"), w.typeAhead ? QStringLiteral("yes") : QStringLiteral("no")},
            {QStringLiteral("passes"), QLatin1String(passes[static_cast<int>(w.passes)])},
            {QStringLiteral("start"), orNone(Shared().Weighing.startWeight)},
            {QStringLiteral("stableMs"), orNone(Shared().Weighing.dwellMs)},
            {QStringLiteral("mode"), QLatin1String(modes[static_cast<int>(Shared().Weighing.mode)])},
        };
    }

private slots:
    // Global state is reset before the folder is made and connected, and again in cleanup after it
    // is released, so neither direction leaks.
    void init()
    {
        resetSharedState();
        resetScreenSettings();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
    }
    void cleanup()
    {
        m_folder.reset();
        resetScreenSettings();
        resetSharedState();
    }

    // `before` is applied as if an earlier opening had read it; `value` names the map entry to
    // check and `expected` is its text afterwards.
    void rowsReadIntoTheirTypes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("before"); // what an earlier opening left, "" for nothing
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // Only the exact text 1 gives kg here: a padded " 1" falls to tonnes like 2. A missing row
        // keeps the kg set by `before`.
        const QString unit = SettingCode::WeightUnit;
        QTest::newRow("unit 1 is kg") << unit << true << "1"
                                      << ""
                                      << "unit"
                                      << "kg";
        QTest::newRow("unit 2 is tonnes") << unit << true << "2"
                                          << ""
                                          << "unit"
                                          << "吨";
        QTest::newRow("unit padded is tonnes") << unit << true << " 1"
                                               << ""
                                               << "unit"
                                               << "吨";
        QTest::newRow("unit missing keeps kg") << unit << false << ""
                                               << "1"
                                               << "unit"
                                               << "kg";

        // The text is trimmed and held to 0..5, so 9 gives 5 and -1 gives 0. Letters or blank give
        // 2 even over an earlier 4, while a missing row keeps the 4.
        const QString decimals = SettingCode::WeightDecimals;
        QTest::newRow("decimals 3") << decimals << true << "3"
                                    << ""
                                    << "weightDecimals"
                                    << "3";
        QTest::newRow("decimals padded") << decimals << true << " 0 "
                                         << ""
                                         << "weightDecimals"
                                         << "0";
        QTest::newRow("decimals above 5") << decimals << true << "9"
                                          << ""
                                          << "weightDecimals"
                                          << "5";
        QTest::newRow("decimals negative") << decimals << true << "-1"
                                           << ""
                                           << "weightDecimals"
                                           << "0";
        QTest::newRow("decimals letters") << decimals << true << "two"
                                          << "4"
                                          << "weightDecimals"
                                          << "2";
        QTest::newRow("decimals blank") << decimals << true << ""
                                        << "4"
                                        << "weightDecimals"
                                        << "2";
        QTest::newRow("decimals missing keeps") << decimals << false << ""
                                                << "4"
                                                << "weightDecimals"
                                                << "4";

        // Rounding code 1 means 0 amount decimals, 2 means 1 and 3 means 2; any other text also
        // gives 2, replacing the earlier 0.
        const QString rounding = SettingCode::AmountRounding;
        QTest::newRow("rounding yuan") << rounding << true << "1"
                                       << ""
                                       << "amountDecimals"
                                       << "0";
        QTest::newRow("rounding jiao") << rounding << true << "2"
                                       << ""
                                       << "amountDecimals"
                                       << "1";
        QTest::newRow("rounding fen") << rounding << true << "3"
                                      << ""
                                      << "amountDecimals"
                                      << "2";
        QTest::newRow("rounding odd is fen") << rounding << true << "x"
                                             << "1"
                                             << "amountDecimals"
                                             << "2";

        // The basis code is trimmed, so " 3 " selects basis 3.
        const QString basis = SettingCode::AmountBasis;
        QTest::newRow("basis trimmed") << basis << true << " 3 "
                                       << ""
                                       << "basis"
                                       << "3";

        // The price is trimmed. Blank text sets 0 over an earlier 7, while a missing row keeps 7.
        const QString price = SettingCode::PricePerTon;
        QTest::newRow("price") << price << true << " 12.5 "
                               << ""
                               << "price"
                               << "12.5";
        QTest::newRow("price blank is 0") << price << true << "  "
                                          << "7"
                                          << "price"
                                          << "0";
        QTest::newRow("price missing keeps") << price << false << ""
                                             << "7"
                                             << "price"
                                             << "7";

        // The minimum charge shows its stored text unchanged.
        const QString minimum = SettingCode::MinimumCharge;
        QTest::newRow("minimum as stored") << minimum << true << "8"
                                           << ""
                                           << "minimum"
                                           << "8";

        // Only 1 turns keeping on; 2 or blank turn off an earlier yes.
        const QString keep = SettingCode::KeepScreenEntries;
        QTest::newRow("keep 1") << keep << true << "1"
                                << ""
                                << "keep"
                                << "yes";
        QTest::newRow("keep 2") << keep << true << "2"
                                << "1"
                                << "keep"
                                << "no";
        QTest::newRow("keep blank") << keep << true << ""
                                    << "1"
                                    << "keep"
                                    << "no";

        // Printing follows the same rule: 1 is yes, 2 clears an earlier yes.
        const QString print = SettingCode::PrintTicket;
        QTest::newRow("print 1") << print << true << "1"
                                 << ""
                                 << "print"
                                 << "yes";
        QTest::newRow("print 2") << print << true << "2"
                                 << "1"
                                 << "print"
                                 << "no";

        // Type-ahead is on for 1; 0 turns off an earlier yes.
        const QString typeAhead = SettingCode::TypeAheadCodes;
        QTest::newRow("type-ahead 1") << typeAhead << true << "1"
                                      << ""
                                      << "typeAhead"
                                      << "yes";
        QTest::newRow("type-ahead 0") << typeAhead << true << "0"
                                      << "1"
                                      << "typeAhead"
                                      << "no";

        // 1 and 2 map to one and two passes. 3 or blank give unknown even over an earlier two,
        // while a missing row keeps two.
        const QString passes = SettingCode::PassCount;
        QTest::newRow("passes 1") << passes << true << "1"
                                  << ""
                                  << "passes"
                                  << "one";
        QTest::newRow("passes 2") << passes << true << "2"
                                  << ""
                                  << "passes"
                                  << "two";
        QTest::newRow("passes 3") << passes << true << "3"
                                  << "2"
                                  << "passes"
                                  << "unknown";
        QTest::newRow("passes blank") << passes << true << ""
                                      << "2"
                                      << "passes"
                                      << "unknown";
        QTest::newRow("passes missing keeps") << passes << false << ""
                                              << "2"
                                              << "passes"
                                              << "two";

        // The company name is kept untrimmed, with its spaces.
        QTest::newRow("company as stored") << SettingCode::CompanyName << true << " Acme "
                                           << ""
                                           << "company"
                                           << " Acme ";
        // The start weight is trimmed and read as a number. Letters or blank clear an earlier 15
        // to none, while a missing row keeps 15.
        const QString start = SettingCode::StartWeight;
        QTest::newRow("start weight as stored") << start << true << "15"
                                                << ""
                                                << "start"
                                                << "15";
        QTest::newRow("start weight padded") << start << true << " 500 "
                                             << ""
                                             << "start"
                                             << "500";
        QTest::newRow("start weight letters is none") << start << true << "abc"
                                                      << "15"
                                                      << "start"
                                                      << "none";
        QTest::newRow("start weight blank is none") << start << true << ""
                                                    << "15"
                                                    << "start"
                                                    << "none";
        QTest::newRow("start weight missing keeps") << start << false << ""
                                                    << "15"
                                                    << "start"
                                                    << "15";

        // Seconds become milliseconds: 5 gives 5000 and " 1.5" gives 1500. 4000 stays 4000 rather
        // than being multiplied. Letters or blank give none, and a missing row keeps 5000.
        const QString stable = SettingCode::AutoStableSeconds;
        QTest::newRow("stable seconds") << stable << true << "5"
                                        << ""
                                        << "stableMs"
                                        << "5000";
        QTest::newRow("stable fraction padded") << stable << true << " 1.5"
                                                << ""
                                                << "stableMs"
                                                << "1500";
        QTest::newRow("stable above a minute is ms") << stable << true << "4000"
                                                     << ""
                                                     << "stableMs"
                                                     << "4000";
        QTest::newRow("stable letters is none") << stable << true << "five"
                                                << "5"
                                                << "stableMs"
                                                << "none";
        QTest::newRow("stable blank is none") << stable << true << ""
                                              << "5"
                                              << "stableMs"
                                              << "none";
        QTest::newRow("stable seconds missing keeps") << stable << false << ""
                                                      << "5"
                                                      << "stableMs"
                                                      << "5000";

        // 1, 2 and 3 select normal, automatic and command; blank gives unknown, and a missing row
        // keeps the earlier automatic.
        const QString mode = SettingCode::WeighingMode;
        QTest::newRow("mode 1 normal") << mode << true << "1"
                                       << ""
                                       << "mode"
                                       << "normal";
        QTest::newRow("mode as stored") << mode << true << "2"
                                        << ""
                                        << "mode"
                                        << "automatic";
        QTest::newRow("mode 3 command") << mode << true << "3"
                                        << ""
                                        << "mode"
                                        << "command";
        // Only the exact texts have ever counted: a padded 2 weighs neither automatically nor by hand.
        QTest::newRow("mode padded is unknown") << mode << true << " 2"
                                                << "1"
                                                << "mode"
                                                << "unknown";
        QTest::newRow("mode blank is unknown") << mode << true << ""
                                               << "2"
                                               << "mode"
                                               << "unknown";
        QTest::newRow("mode missing keeps") << mode << false << ""
                                            << "2"
                                            << "mode"
                                            << "automatic";
    }
    // Runs one data row: optional earlier state, snapshot, store or delete the row, read that one
    // code, then compare.
    void rowsReadIntoTheirTypes()
    {
        QFETCH(QString, code);
        QFETCH(bool, hasRow);
        QFETCH(QString, stored);
        QFETCH(QString, before);
        QFETCH(QString, value);
        QFETCH(QString, expected);

        // ApplyScreenSetting sets the value from the text directly, so `before` fixes the state
        // that a missing row must keep.
        if (!before.isEmpty())
            ApplyScreenSetting(code, before);
        // The snapshot is taken after `before`, so any difference below comes from
        // ReadScreenSetting alone.
        const QMap<QString, QString> untouched = values();
        // Deleting the row covers the case where the database holds no entry for the code at all.
        if (hasRow)
            m_folder->setSetting(code, stored);
        else
            QVERIFY(ExecSQLStr(QStringLiteral("delete from InforCode where Code=?"), {code}));

        ReadScreenSetting(code);

        // The named entry is checked, then removed from both maps, so the rest must match exactly;
        // a read that touched any other setting fails here.
        QMap<QString, QString> now = values();
        QCOMPARE(now.value(value), expected);
        now.remove(value);
        QMap<QString, QString> others = untouched;
        others.remove(value);
        QCOMPARE(now, others);
    }

    // The codes the screen reads are exactly the ones the reader knows.
    void everyReadCodeSetsAValue()
    {
        // Walks both code lists the screen reads, before and after rights are applied.
        for (const QStringList *codes :
             {&ScreenSettingCodes::beforeRights(), &ScreenSettingCodes::afterRights()}) {
            for (const QString &code : *codes) {
                // The ticket template is a path, so applying "1" to it is not a meaningful change.
                if (code == SettingCode::TicketTemplate)
                    continue; // a path, checked by the settings form's tests
                // Each code starts from reset state, so applying "1" must move at least one entry
                // of `values()` away from its reset value.
                resetScreenSettings();
                resetSharedState();
                const QMap<QString, QString> before = values();
                ApplyScreenSetting(code, QStringLiteral("1"));
                // The failing code is printed, so an unknown or ignored code is named.
                QVERIFY2(values() != before, qPrintable(code));
            }
        }
    }
};

// Creates the application object that Qt Test picks for the linked modules, then runs every
// private slot.
QTEST_MAIN(TestScreenSettings)
#include "test_screensettings.moc"
