/*
 * Tests WeighingActions against a database prepared by ProgramFolderFixture, with FakeScreen
 * standing in for the weighing screen. FakeScreen's hooks read and write a map of control texts,
 * collect status lines and count completed saves. Each test fills controls and calls take, save,
 * autoTake, autoSaveAgain, takeForCounting or deleteSelected. It then checks the map, the
 * DICT_CZJL_first and InforCode tables, ErrorLog.txt and the messages MessageLayer recorded. QTest
 * runs init before each test function and cleanup after it, so every test gets its own fixture and
 * code settings.
 */
#include "frame/datamodule.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "weighing/screen/weighingactions.h"

#include <QMap>
#include <QSqlQuery>
#include <QTest>

#include <optional>

namespace {

// The entry's controls as plain texts, and what the screen would have done around them.
struct FakeScreen
{
    // Control texts keyed by control name; a control never written reads back as an empty string,
    // because QMap::value returns a default.
    QMap<QString, QString> controls;
    // Status texts in the order the actions reported them; tests compare the whole list or its
    // first or last entry.
    QStringList statusLines;
    // Incremented by afterSave, so it counts saves that reached the screen's after-save step;
    // failed saves leave it unchanged.
    int saves = 0;
    // Optional test code run inside afterSave before the entry is cleared, so a test can look at
    // the held take or re-enter the actions mid-save.
    std::function<void()> duringAfterSave;
    // Built from hooks() whose lambdas capture this, so a FakeScreen must not be copied or moved;
    // the members above are declared first and are therefore constructed before the hooks can
    // reach them.
    WeighingActions actions{hooks()};

    WeighingActions::Hooks hooks()
    {
        WeighingActions::Hooks h;
        h.read = [this](const QString &c) { return controls.value(c); };
        h.write = [this](const QString &c, const QString &t) { controls[c] = t; };
        // The focused control's name is kept under the pseudo-key "focus", so it shares the map
        // with real controls.
        h.focus = [this](const QString &c) { controls[QStringLiteral("focus")] = c; };
        h.status = [this](const QString &t) { statusLines << t; };
        // Every right is granted, so no test here runs into a permission refusal.
        h.hasRight = [](const QString &) { return true; };
        h.afterSave = [this](const SaveOutcome &) {
            ++saves;
            if (duringAfterSave)
                duringAfterSave();
            // 新增 keeping the descriptions (code 0409 "1"): the plate and the weights go, the rest stays.
            for (const char *c : {"db_biahao", "db_maozhong", "db_pizhong", "db_jinzhong", "db_jgzl",
                                  "db_jine", "Edit41", "Edit42"})
                controls.remove(QString::fromUtf8(c));
        };
        return h;
    }

    // What the plate look-up of a second pass loads.
    void loadOpenRecord(const QString &plate)
    {
        controls[QStringLiteral("db_biahao")] = plate;
        QSqlQuery q(DM().mainConnect());
        q.prepare(QStringLiteral(
            "select 磅单号, 流水号, 毛重, 皮重 from DICT_CZJL_first where 车号 = ? order by 流水号 desc"));
        q.addBindValue(plate);
        QVERIFY(q.exec() && q.next());
        // Edit42 receives 磅单号 and Edit41 receives 流水号, the same controls afterSave clears.
        controls[QStringLiteral("Edit42")] = q.value(0).toString();
        controls[QStringLiteral("Edit41")] = q.value(1).toString();
        controls[QStringLiteral("db_maozhong")] = q.value(2).toString();
        controls[QStringLiteral("db_pizhong")] = q.value(3).toString();
        // Hands the actions the loaded record's plate, gross and tare, as the screen's look-up
        // would before a second take.
        actions.rememberLoadedRecord({{QStringLiteral("车号"), plate},
                                      {QStringLiteral("毛重"), q.value(2)},
                                      {QStringLiteral("皮重"), q.value(3)}});
    }
};

} // namespace

class TestWeighingActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoPassesThroughTakeAndSave();
    void automaticTakeSavesWithoutDialogs();
    void refusedAutomaticTakeGoesToStatusAndLog();
    void failedManualSaveKeepsTheEntry();
    void noSecondSaveWhileOneRuns();
    void failedAutomaticSaveIsSavedAgain();
    void automaticTakeTellsTheIndicatorTaken();
    void twoIndicatorsGrossIsRecalculatedBeforeTheSave();
    void takeForCounting();
    void deleteTellsWhatHappened();

private:
    // Created in init and deleted in cleanup, so it lives for exactly one test function.
    ProgramFolderFixture *m_fx = nullptr;
};

void TestWeighingActions::init()
{
    m_fx = new ProgramFolderFixture;
    QVERIFY(m_fx->connect());
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '2' where Code = '0415'"));
    // The first save's ticket number comes out as this value (checked at 112 and 121); a failed
    // save leaves it unchanged (165).
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '10057' where Code = '0416'"));
}

void TestWeighingActions::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

void TestWeighingActions::twoPassesThroughTakeAndSave()
{
    // First pass puts the 30000 reading into gross; the second pass reads 12000, giving a net of
    // 30000 − 12000 = 18000 on the same row.
    FakeScreen s;
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京A1");
    s.controls[QStringLiteral("Edit14")] = QStringLiteral("30000");
    QVERIFY(s.actions.take(TakeKind::Decide, QStringLiteral("1")));
    QCOMPARE(s.controls.value(QStringLiteral("db_maozhong")).trimmed(), QStringLiteral("30000.00"));
    QVERIFY(s.actions.save());
    QCOMPARE(s.actions.LastSavedTicketNo, QStringLiteral("10057"));
    // Kept so the second save can be shown to update the first-pass row rather than insert a new
    // one.
    const QString time1 = SqlKit::text(QStringLiteral("select 称重时间1 from DICT_CZJL_first"));

    // afterSave emptied the plate and weights, so the second pass reloads them from the stored
    // row.
    s.loadOpenRecord(QStringLiteral("京A1"));
    s.controls[QStringLiteral("Edit14")] = QStringLiteral("12000");
    QVERIFY(s.actions.take(TakeKind::Decide, QStringLiteral("1")));
    QCOMPARE(s.controls.value(QStringLiteral("db_jinzhong")).trimmed(), QStringLiteral("18000.00"));
    QVERIFY(s.actions.save());
    QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
    QCOMPARE(SqlKit::text(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("10057"));
    QCOMPARE(SqlKit::text(QStringLiteral("select 称重时间1 from DICT_CZJL_first")), time1);
    QCOMPARE(SqlKit::text(QStringLiteral("select 秤号2 from DICT_CZJL_first")), QStringLiteral("2#"));
    QCOMPARE(SqlKit::text(QStringLiteral("select 是否完成 from DICT_CZJL_first")), QStringLiteral("是"));
    QCOMPARE(SqlKit::text(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 18000.0);
    // Neither pass opened a dialog.
    QVERIFY(MessageLayer::shown().isEmpty());
}

void TestWeighingActions::automaticTakeSavesWithoutDialogs()
{
    FakeScreen s;
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京A1");
    // Plate present: the automatic take stores without any dialog and reports the ticket number
    // through the status hook.
    s.actions.autoTake(1, QStringLiteral("12000"));
    QCOMPARE(s.saves, 1);
    QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 12000.0);
    QVERIFY(MessageLayer::shown().isEmpty());
    QVERIFY(s.statusLines.last().contains(QStringLiteral("10057")));
}

void TestWeighingActions::refusedAutomaticTakeGoesToStatusAndLog()
{
    FakeScreen s;
    // No plate: the refusal goes only to status and the error log; no save and no row.
    s.actions.autoTake(1, QStringLiteral("12000"));
    QCOMPARE(s.saves, 0);
    QVERIFY(MessageLayer::shown().isEmpty());
    QCOMPARE(s.statusLines, QStringList{QStringLiteral("车号不能为空，请输入!")});
    QVERIFY(m_fx->readFile(QStringLiteral("ErrorLog.txt")).size() > 0);
    QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("0"));
}

void TestWeighingActions::failedManualSaveKeepsTheEntry()
{
    // Aborts every insert with 'disk full', so the save fails inside the database.
    SqlKit::exec(QStringLiteral("create trigger refuse_weighing before insert on DICT_CZJL_first "
                                "begin select raise(abort, 'disk full'); end"));
    FakeScreen s;
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京A1");
    s.controls[QStringLiteral("Edit14")] = QStringLiteral("30000");
    QVERIFY(s.actions.take(TakeKind::Decide, QStringLiteral("1")));
    // Snapshot showing that a failed save keeps the entry exactly as taken, since afterSave never
    // runs to clear it.
    const QMap<QString, QString> before = s.controls;
    QVERIFY(!s.actions.save());
    QCOMPARE(s.saves, 0);
    QCOMPARE(s.controls, before);
    QCOMPARE(MessageLayer::shown().size(), 1);
    QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("disk full")));
    QCOMPARE(SqlKit::text(QStringLiteral("select Infor from InforCode where Code = '0416'")),
             QStringLiteral("10057"));
}

void TestWeighingActions::noSecondSaveWhileOneRuns()
{
    FakeScreen s;
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京A1");
    // A frame handled while the first save is still busy (a nested event loop) asks for another: it is
    // left for a later reading, without a word, and changes nothing.
    std::optional<WeighingActions::AutoResult> nested;
    QMap<QString, QString> during;
    // Re-enters autoTake once, guarded by nested, while the outer save is still inside afterSave.
    s.duringAfterSave = [&] {
        if (nested)
            return;
        during = s.controls;
        nested = s.actions.autoTake(1, QStringLiteral("15000"));
    };
    // The outer call stores and the nested one reports Busy; only the outer 12000 reading is
    // written, and there is just one status line.
    QCOMPARE(s.actions.autoTake(1, QStringLiteral("12000")).status,
             WeighingActions::AutoResult::Status::Stored);
    QVERIFY(nested.has_value());
    QCOMPARE(nested->status, WeighingActions::AutoResult::Status::Busy);
    QCOMPARE(s.saves, 1);
    QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
    QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 12000.0);
    QCOMPARE(s.statusLines.size(), 1);
    QVERIFY(s.statusLines.first().contains(QStringLiteral("10057")));
    QCOMPARE(during.value(QStringLiteral("db_maozhong")).trimmed(), QStringLiteral("12000.00"));
    QVERIFY(!s.actions.saving());
}

// The database refuses the automatic save: the entry keeps what was taken, the automatic take says so
// once however often it is tried, and a later try stores the record.
void TestWeighingActions::failedAutomaticSaveIsSavedAgain()
{
    SqlKit::exec(QStringLiteral("create trigger refuse_weighing before insert on DICT_CZJL_first "
                                "begin select raise(abort, 'disk full'); end"));
    FakeScreen s;
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京A1");
    // The refused automatic save returns NotSaved with the database's message, and keeps the take
    // and its scale for a retry.
    const WeighingActions::AutoResult r = s.actions.autoTake(1, QStringLiteral("30000"));
    QCOMPARE(r.status, WeighingActions::AutoResult::Status::NotSaved);
    QVERIFY2(r.message.contains(QStringLiteral("disk full")), qPrintable(r.message));
    QCOMPARE(s.controls.value(QStringLiteral("db_maozhong")).trimmed(), QStringLiteral("30000.00"));
    QCOMPARE(s.actions.lastTakeScale(), 1);
    QCOMPARE(s.actions.autoSaveAgain().status, WeighingActions::AutoResult::Status::NotSaved);
    QCOMPARE(s.actions.autoSaveAgain().status, WeighingActions::AutoResult::Status::NotSaved);
    // Each write the database refused is logged by the save; the automatic take's own line once.
    const QByteArray log = m_fx->readFile(QStringLiteral("ErrorLog.txt"));
    // The log is searched for the GBK bytes of this line; it appears once across three failed
    // attempts.
    QCOMPARE(log.count(TextCodec::toGbk(QStringLiteral("自动称重保存失败"))), 1);
    // Four matches: one for each refused save (the autoTake and two autoSaveAgain calls), plus the
    // automatic take's own line.
    QCOMPARE(log.count("disk full"), 4);
    QCOMPARE(s.saves, 0);

    // With the trigger gone the retry stores the held 30000 and plate, runs afterSave once, and
    // resets lastTakeScale to 0.
    SqlKit::exec(QStringLiteral("drop trigger refuse_weighing"));
    QCOMPARE(s.actions.autoSaveAgain().status, WeighingActions::AutoResult::Status::Stored);
    QCOMPARE(s.saves, 1);
    QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
    QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 30000.0);
    QCOMPARE(SqlKit::text(QStringLiteral("select 车号 from DICT_CZJL_first")), QStringLiteral("京A1"));
    QCOMPARE(s.actions.lastTakeScale(), 0);
    QVERIFY(MessageLayer::shown().isEmpty());
}

// The screen learns from the actions which indicator's weight a stored record holds, until the save.
void TestWeighingActions::automaticTakeTellsTheIndicatorTaken()
{
    FakeScreen s;
    int heldAtSave = 0;
    QString readingAtSave;
    s.duringAfterSave = [&] {
        heldAtSave = s.actions.lastTakeScale();
        readingAtSave = s.actions.lastTakeReading();
    };
    // Scale 2 with no plate: NotTaken with the plate message, and lastTakeScale stays 0.
    const WeighingActions::AutoResult refused = s.actions.autoTake(2, QStringLiteral("25000"));
    QCOMPARE(refused.status, WeighingActions::AutoResult::Status::NotTaken);
    QCOMPARE(refused.message, QStringLiteral("车号不能为空，请输入!"));
    QCOMPARE(s.actions.lastTakeScale(), 0);
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京B2");
    QCOMPARE(s.actions.autoTake(2, QStringLiteral("25000")).status,
             WeighingActions::AutoResult::Status::Stored);
    // Inside the save the actions still held scale 2 and reading 25000; both are released once the
    // save has run.
    QCOMPARE(heldAtSave, 2);
    QCOMPARE(readingAtSave, QStringLiteral("25000"));
    QCOMPARE(s.actions.lastTakeScale(), 0);
}

void TestWeighingActions::twoIndicatorsGrossIsRecalculatedBeforeTheSave()
{
    FakeScreen s;
    // Net basis, price 0.5 and 2 amount decimals: a 30000 reading over the preset 12000 tare gives
    // net 18000, settlement 18000 and amount 18000 × 0.5 = 9000.
    s.actions.rules.amountBasis = AmountBasis::Net;
    s.actions.unitPrice = *FixedPoint::fromText(QStringLiteral("0.5"), 6);
    s.actions.rules.amountDecimals = 2;
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京A1");
    s.controls[QStringLiteral("db_pizhong")] = QStringLiteral("12000");
    s.actions.autoTake(1, QStringLiteral("30000"));
    QCOMPARE(s.saves, 1);
    QCOMPARE(SqlKit::text(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 18000.0);
    QCOMPARE(SqlKit::text(QStringLiteral("select 结算重量 from DICT_CZJL_first")).toDouble(), 18000.0);
    QCOMPARE(SqlKit::text(QStringLiteral("select 金额 from DICT_CZJL_first")).toDouble(), 9000.0);
}

void TestWeighingActions::takeForCounting()
{
    FakeScreen s;
    s.actions.rules.weightDecimals = 3;
    // Edit14 is empty, so the only effect is the no-weight message.
    s.actions.takeForCounting(QStringLiteral("db_yangben"));
    QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("没有称重数据，请先称重!")});
    s.controls[QStringLiteral("Edit14")] = QStringLiteral("10.5");
    s.controls[QStringLiteral("db_ybsl")] = QStringLiteral("50");
    s.actions.takeForCounting(QStringLiteral("db_yangben"));
    // 10.5 over a count of 50 is 0.21, shown with the 3 weight decimals as 0.210.
    QCOMPARE(s.controls.value(QStringLiteral("db_djzl")).trimmed(), QStringLiteral("0.210"));
}

void TestWeighingActions::deleteTellsWhatHappened()
{
    FakeScreen s;
    // Empty selection, then an id with no row, then the stored row's 流水号: each case gives its own
    // message.
    s.actions.deleteSelected({});
    QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("请选择称重数据记录！"));
    s.actions.deleteSelected({42});
    QVERIFY(MessageLayer::shownTexts().last().startsWith(QStringLiteral("没有删除任何数据")));
    s.controls[QStringLiteral("db_biahao")] = QStringLiteral("京A1");
    s.actions.autoTake(1, QStringLiteral("12000"));
    s.actions.deleteSelected(
        {SqlKit::text(QStringLiteral("select 流水号 from DICT_CZJL_first")).toLongLong()});
    QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("数据删除成功！"));
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestWeighingActions)
#include "test_weighingactions.moc"
