/*
 * Describes the system-settings controls and reads the InforCode settings and the ZY_SYSINFO cycle
 * row. It checks typed values and turns the differences between loaded and current Values into
 * statements that runWrites executes in one transaction. untouchedAsStored, changedCodes and
 * changedWrites each compare a loaded set of Values with a current one. changedWrites orders its
 * statements by saveOrder, placing the cycle update at CycleStep. Field and menu captions are
 * renamed through the same transactional runWrites, together with their linked dict_sz and
 * t_meun_t rows.
 */
#include "frame/systemsettings.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "platform/apperror.h"
#include "platform/programfolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace SystemSettings {

namespace {

// A text control has one control name, no button values and the given initial text.
SettingControl text(const QString &code, const char *control, const char *initial, const char *caption)
{
    return {code,
            Kind::Text,
            {QString::fromUtf8(control)},
            {},
            QString::fromUtf8(initial),
            QString::fromUtf8(caption)};
}

// Tick controls start as "1"; makeControls changes this for the two serial ports.
SettingControl tick(const QString &code, Kind kind, const char *control, const char *caption)
{
    return {code, kind, {QString::fromUtf8(control)}, {}, QStringLiteral("1"), QString::fromUtf8(caption)};
}

SettingControl choice(const QString &code, std::initializer_list<const char *> buttons, const char *initial,
                      const char *caption)
{
    SettingControl c{code, Kind::Choice, {}, {}, QString::fromUtf8(initial), QString::fromUtf8(caption)};
    // Buttons are numbered from 1 in the order given, so rb_kg and rb_t store "1" and "2".
    int value = 1;
    for (const char *b : buttons) {
        c.controls << QString::fromUtf8(b);
        c.values << QString::number(value++);
    }
    return c;
}

QVector<SettingControl> makeControls()
{
    // The serial-port ticks are built first so their initial value can be changed before they go
    // into the list.
    SettingControl serial1 = tick(SettingCode::SerialPort1, Kind::Tick10, "Cbck1", "串口1");
    SettingControl serial2 = tick(SettingCode::SerialPort2, Kind::Tick10, "Cbck2", "串口2");
    // The serial ports are the only ticks that start at "0".
    serial1.initial = serial2.initial = QStringLiteral("0");
    // Listed in the form's order, not the save order. TicketNumberMode is the only choice whose
    // initial value is empty.
    return {
        text(SettingCode::TicketTemplate, "ed_bdlj", "过称单", "磅单类型及名称"),
        text(SettingCode::WeighPointNo, "ed_jld", "01", "本机计量点号"),
        choice(SettingCode::WeightUnit, {"rb_kg", "rb_t"}, "1", "结算重量单位"),
        choice(SettingCode::PieceWeightUnit, {"srb_kg", "srb_t"}, "1", "单件重量单位"),
        text(SettingCode::WeightDecimals, "cm_xs", "2", "小数位数"),
        text(SettingCode::ScaleNo, "ed_ph", "1#", "本机秤号"),
        text(SettingCode::PassCount, "cm_cs", "2", "完整称重操作的称重次数"),
        text(SettingCode::MaxPrintCount, "sd_cs", "5", "最大打印次数"),
        tick(SettingCode::TareEveryVehicle, Kind::Tick12, "ck_qp", "每车称重都去皮"),
        tick(SettingCode::KeepScreenEntries, Kind::Tick12, "ck_cz", "界面信息驻留"),
        choice(SettingCode::AmountBasis, {"rb_sg", "rb_jz", "rb_mz", "rb_js", "rb_hw", "rb_hwjs"}, "1",
               "结算方式"),
        text(SettingCode::UnitPriceDecimals, "cm_djxs", "2", "单价小数位数"),
        tick(SettingCode::RoundAmounts, Kind::Tick12, "ck_sswr", "是否四舍五入"),
        choice(SettingCode::AmountRounding, {"rb_y", "rb_j", "rb_f"}, "1", "四舍五入"),
        choice(SettingCode::InnerNumberMode, {"rb_wdh", "rb_sglr", "rb_zdcs"}, "3", "系统磅单内号处理方式"),
        choice(SettingCode::TicketNumberMode, {"rb_nyr", "rb_jhdz"}, "", "磅单号产生方式"),
        text(SettingCode::TicketBaseNumber, "ed_jh", "1001", "基号"),
        serial1,
        serial2,
        choice(SettingCode::PickingBox, {"RBqy1", "RBqy2", "RBqy3"}, "1", "捡货箱设置"),
        choice(SettingCode::CheckMode, {"Rbwc1", "Rbwc2", "Rbwc3"}, "1", "验货模式"),
        text(SettingCode::BoxLabelPrefix, "Ed_bqqz", "", "标准箱标签公司前缀"),
        text(SettingCode::ProductsPerExtra, "Ed_z", "", "每超过几种产品"),
        text(SettingCode::ExtraGrams, "Ed_k", "", "增加克数"),
        choice(SettingCode::FixedExtraWeight, {"Rbtqy1", "Rbtqy2"}, "1", "某箱可增加固定重量"),
        choice(SettingCode::BoxWeighingMethod, {"Rbfs1", "Rbfs2"}, "1", "称重方式"),
        text(SettingCode::StartWeight, "sp_qbd", "1", "起磅点"),
        text(SettingCode::AutoStableSeconds, "sp_wdsj", "5", "自动稳定时间"),
        choice(SettingCode::DeductionChoice, {"rb_sykl", "rb_sykz", "rb_qbsy"}, "1", "扣杂选择"),
        text(SettingCode::PresetDeduction, "sp_ykz", "10", "预置扣重"),
        text(SettingCode::PresetDeductionRate, "sp_ykl", "2", "预置扣率"),
        choice(SettingCode::WeighingMode, {"srb_ptms", "srb_zdms", "srb_zlms"}, "1", "称重模式设置"),
        tick(SettingCode::TypeAheadCodes, Kind::Tick10, "ck_kjm", "输入快捷码有效"),
        tick(SettingCode::DropDownSearch, Kind::Tick10, "ck_xllb", "下拉列表检索"),
        tick(SettingCode::StoredTareHint, Kind::Tick10, "ck_lspzts", "历史皮重提示"),
        tick(SettingCode::PrintTicket, Kind::Tick12, "chk_print", "是否打印"),
        text(SettingCode::PricePerTon, "Edit1", "2", "每吨单价（元）"),
        text(SettingCode::MinimumCharge, "Edit2", "8", "收费最小金额（元）"),
    };
}

// Runs a read of the settings form: on the shared read query, the query released afterwards so
// that no read lock outlives the form's statement.
template <typename Fn> void readOnAdqRead(const QString &sql, const QVariantList &binds, Fn &&takeRow)
{
    QSqlQuery q(DM().mainConnect());
    if (!OpenQueryOrTell(q, sql, binds))
        return;
    if (q.next())
        takeRow(q);
    q.finish();
}

} // namespace

const QVector<SettingControl> &controls()
{
    // Built once on first use. controlFor returns pointers into this vector, which lives for the
    // rest of the process.
    static const QVector<SettingControl> all = makeControls();
    return all;
}

const SettingControl *controlFor(const QString &code)
{
    // Linear search by code; returns nullptr for a code with no control, such as CompanyName.
    for (const SettingControl &c : controls()) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}

QStringList saveOrder()
{
    // TicketTemplate and CompanyName are missing here because changedWrites handles them before
    // this list. CycleStep marks where the ZY_SYSINFO cycle update falls among the InforCode
    // updates.
    return {SettingCode::WeighPointNo,
            SettingCode::WeightUnit,
            SettingCode::PieceWeightUnit,
            SettingCode::WeightDecimals,
            SettingCode::ScaleNo,
            SettingCode::PassCount,
            SettingCode::MaxPrintCount,
            SettingCode::TareEveryVehicle,
            SettingCode::KeepScreenEntries,
            SettingCode::AmountBasis,
            SettingCode::UnitPriceDecimals,
            SettingCode::RoundAmounts,
            SettingCode::AmountRounding,
            SettingCode::InnerNumberMode,
            SettingCode::TicketNumberMode,
            SettingCode::TicketBaseNumber,
            SettingCode::SerialPort1,
            SettingCode::SerialPort2,
            SettingCode::PickingBox,
            SettingCode::BoxLabelPrefix,
            SettingCode::CheckMode,
            SettingCode::ProductsPerExtra,
            SettingCode::ExtraGrams,
            SettingCode::FixedExtraWeight,
            SettingCode::BoxWeighingMethod,
            SettingCode::PrintTicket,
            SettingCode::PricePerTon,
            SettingCode::MinimumCharge,
            CycleStep,
            SettingCode::DeductionChoice,
            SettingCode::StartWeight,
            SettingCode::AutoStableSeconds,
            SettingCode::PresetDeduction,
            SettingCode::PresetDeductionRate,
            SettingCode::WeighingMode,
            SettingCode::TypeAheadCodes,
            SettingCode::DropDownSearch,
            SettingCode::StoredTareHint};
}

std::optional<QString> readCode(const QString &code)
{
    std::optional<QString> value;
    // Stays nullopt both when no row is found and when OpenQueryOrTell reports failure; a row with
    // a null Infor yields an empty string.
    readOnAdqRead(QStringLiteral("select Infor from InforCode where Code=?"), {code},
                  [&](QSqlQuery &q) { value = q.value(0).toString(); });
    return value;
}

std::optional<Cycle> readCycle()
{
    std::optional<Cycle> cycle;
    // The cycle is the VIEWKEY "5" row, whose beg, en and KEYVALUES become beg, en and now.
    readOnAdqRead(QStringLiteral("select beg, en, KEYVALUES from ZY_SYSINFO where VIEWKEY=?"),
                  {QStringLiteral("5")}, [&](QSqlQuery &q) {
                      cycle = Cycle{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
                  });
    return cycle;
}

bool insertCompanyRow()
{
    QSqlQuery q(DM().mainConnect());
    // Inserts the company-name row with its caption and a fixed starting name, without checking
    // for an existing row first.
    return ExecQueryOrTell(
        q, QStringLiteral("insert into InforCode (Code, Caption, Infor) values (?, ?, ?)"),
        {SettingCode::CompanyName, QStringLiteral("用户名称"), QStringLiteral("Larkfield")});
}

bool isCompanyPrefix(const QString &text)
{
    // Exactly eight ASCII digits: "12345678" passes, while "1234567" and "1234567A" fail.
    if (text.size() != 8)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QStringList invalidNumbers(const CodeValues &codes)
{
    // Each rule states whether the value must be an integer and whether it may be left blank.
    struct Rule
    {
        // A reference to a SettingCode constant, which outlives this static table.
        const QString &code;
        bool wholeNumber;
        bool blankAllowed;
    };
    // The weighing screen computes with these; a stray letter would reach its formats and sums.
    static const Rule rules[] = {
        {SettingCode::WeightDecimals, true, false},    {SettingCode::PassCount, true, false},
        {SettingCode::UnitPriceDecimals, true, false}, {SettingCode::ProductsPerExtra, true, true},
        {SettingCode::ExtraGrams, true, true},         {SettingCode::PricePerTon, false, true},
        {SettingCode::MinimumCharge, false, true}};
    QStringList problems;
    for (const Rule &r : rules) {
        const QString &code = r.code;
        if (!codes.contains(code))
            continue;
        const QString value = codes.value(code).trimmed();
        // Only the box and charge settings may be blank. A blank decimals or pass count fails the
        // parse and is reported.
        if (value.isEmpty() && r.blankAllowed)
            continue;
        bool ok = false;
        if (r.wholeNumber)
            value.toInt(&ok);
        else
            value.toDouble(&ok);
        if (!ok) {
            // The message shows the value as typed, untrimmed, although the check used the trimmed
            // value.
            problems << QStringLiteral("“%1”的值“%2”不是%3。")
                            .arg(controlFor(code)->caption, codes.value(code),
                                 r.wholeNumber ? QStringLiteral("整数") : QStringLiteral("数字"));
        }
    }
    const QString prefixCode = SettingCode::BoxLabelPrefix;
    if (codes.contains(prefixCode)) {
        const QString prefix = codes.value(prefixCode).trimmed();
        // The prefix is checked trimmed and only when not blank, so spaces around eight digits
        // pass.
        if (!prefix.isEmpty() && !isCompanyPrefix(prefix))
            problems
                << QStringLiteral("“%1”的值“%2”不是8位数字。").arg(controlFor(prefixCode)->caption, prefix);
    }
    return problems;
}

Values untouchedAsStored(const Values &loaded, const Values &shown, const Values &now)
{
    // Starts from the current values and restores the stored text for each code whose current
    // value still equals what the form first showed. For example, stored " 5", shown "5" and left
    // at "5" yields " 5", so changedWrites sees no change.
    Values kept = now;
    for (auto it = now.codes.cbegin(); it != now.codes.cend(); ++it) {
        const auto stored = loaded.codes.constFind(it.key());
        if (stored != loaded.codes.cend() && shown.codes.contains(it.key()) &&
            shown.codes.value(it.key()) == it.value())
            kept.codes.insert(it.key(), stored.value());
    }
    const auto sameCycle = [](const Cycle &a, const Cycle &b) {
        return a.beg == b.beg && a.en == b.en && a.now == b.now;
    };
    // The cycle is restored only as a whole, when all three of its fields still match what was
    // shown.
    if (loaded.cycle && shown.cycle && now.cycle && sameCycle(*shown.cycle, *now.cycle))
        kept.cycle = loaded.cycle;
    return kept;
}

CodeValues changedCodes(const Values &loaded, const Values &now)
{
    CodeValues changed;
    for (auto it = now.codes.cbegin(); it != now.codes.cend(); ++it) {
        // A code missing from the loaded values counts as changed.
        if (!loaded.codes.contains(it.key()) || loaded.codes.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

QVector<Write> changedWrites(const Values &loaded, const Values &now)
{
    const QString update = QStringLiteral("update InforCode set Infor=? where Code=?");
    QVector<Write> writes;
    // Each call appends at most one write, so the batch follows the order of the calls below.
    auto code = [&](const QString &c) {
        // The box-label prefix came after the first databases: a station that lacks its row gets it
        // when a prefix is typed. Other missing rows stay missing: their update would change nothing.
        if (c == SettingCode::BoxLabelPrefix && !loaded.codes.contains(c) &&
            !now.codes.value(c).trimmed().isEmpty()) {
            writes.push_back({QStringLiteral("insert into InforCode (Code, Caption, Infor) values (?, ?, ?)"),
                              {c, controlFor(c)->caption, now.codes.value(c).trimmed()},
                              c});
            return;
        }
        if (!now.codes.contains(c) || !loaded.codes.contains(c))
            return;
        const QString value = now.codes.value(c);
        if (value != loaded.codes.value(c))
            writes.push_back({update, {value, c}, c});
    };
    // The company name is compared untrimmed and, when changed, is written before the ticket
    // template and the saveOrder codes.
    if (now.companyName != loaded.companyName)
        writes.push_back({update, {now.companyName, SettingCode::CompanyName}, SettingCode::CompanyName});
    code(SettingCode::TicketTemplate);
    for (const QString &c : saveOrder()) {
        if (c != CycleStep) {
            code(c);
            continue;
        }
        // The cycle is updated only when both sides have one. Its fields are compared and written
        // trimmed, so " 1 " against "1" is no change.
        if (!loaded.cycle || !now.cycle)
            continue;
        const Cycle was = *loaded.cycle;
        const Cycle is{now.cycle->beg.trimmed(), now.cycle->en.trimmed(), now.cycle->now.trimmed()};
        if (is.beg != was.beg.trimmed() || is.en != was.en.trimmed() || is.now != was.now.trimmed()) {
            writes.push_back(
                {QStringLiteral("update ZY_SYSINFO set en=?, beg=?, KEYVALUES=? where VIEWKEY=?"),
                 {is.en, is.beg, is.now, QStringLiteral("5")},
                 QStringLiteral("ZY_SYSINFO")});
        }
    }
    return writes;
}

Outcome runWrites(const QVector<Write> &writes)
{
    // An empty batch succeeds without opening a transaction.
    if (writes.isEmpty())
        return {};
    QSqlDatabase db = DM().mainConnect();
    // Without a main connection, no statement is attempted.
    if (!DM().isMainConnected())
        return {false, QStringLiteral("中心数据库没有连接。")};
    if (!db.transaction())
        return {false, db.lastError().text()};
    try {
        QSqlQuery q(db);
        for (const Write &w : writes) {
            // Any failed statement rolls back the whole batch, so settings are saved all or
            // nothing; w.what names the code or table in the message.
            if (!ExecQueryOrTell(q, w.sql, w.binds)) {
                db.rollback();
                return {false, QStringLiteral("%1：数据库连接没有打开。").arg(w.what)};
            }
        }
    } catch (const DbError &e) {
        db.rollback();
        return {false, e.message()};
    }
    // The driver's error text is taken before the rollback that follows a failed commit.
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        return {false, why};
    }
    return {};
}

QString ticketTemplatePath(const QString &templateName)
{
    // The template file is the name plus .rmf in the Report folder.
    return ProgramFolder::fileInFolder(QStringLiteral("Report"), templateName, QStringLiteral(".rmf"));
}

QString ticketTemplateNameProblem(const QString &templateName)
{
    // A blank name raises no problem here; only a non-blank name is checked as a plain file name.
    if (templateName.trimmed().isEmpty())
        return {};
    const QString why = ProgramFolder::plainFileNameProblem(templateName);
    return why.isEmpty() ? QString() : QStringLiteral("磅单类型及名称不能用作磅单格式文件的文件名：") + why;
}

bool isReservedCaption(const QString &trimmedCaption)
{
    static const QStringList reserved{QStringLiteral("称重日期"), QStringLiteral("称重时间2"),
                                      QStringLiteral("称重时间1"), QStringLiteral("流水号"),
                                      QStringLiteral("磅单号")};
    // These captions are reserved only in editions whose traits protect them; elsewhere any
    // caption may be used.
    return editionTraits().protectsReservedCaptions && reserved.contains(trimmedCaption);
}

std::optional<LinkedCaption> linkedCaptionFor(const QString &item)
{
    struct Link
    {
        const char *item;
        const char *table;
        const char *column;
        const char *menu;
    };
    // Maps each field item to the dictionary table and column whose caption follows it, and to the
    // menu item that shows the same name.
    static const Link links[] = {
        {"供货单位", "Dict_DWName", "供货单位", "供货单位信息"},
        {"运货单位", "Dict_WHName", "运货单位", "货运单位信息"},
        {"钢号", "Dict_DLSName", "单位名称", "代理单位信息"},
        {"提货单位", "Dict_THName", "提货单位", "收货单位信息"},
        {"品名", "Dict_HWName", "品名", "货物名称设置"},
        {"业务类别", "DICT_YWLX", "业务类别", "业务类别设置"},
        {"货位", "Dict_CWName", "货位", "货位信息"},
        {"船名", "Dict_CMName", "原皮重", "船名信息"},
        {"驾驶员", "Dict_Car", "驾驶员", "驾驶员信息"},
        {"发货员", "Dict_FHRY", "发货员", "发货员信息"},
        {"收货员", "Dict_shry", "执行标准", "收货员信息"},
    };
    // Items are matched exactly, without trimming; any item not listed gives nullopt.
    for (const Link &l : links) {
        if (item == QString::fromUtf8(l.item))
            return LinkedCaption{QString::fromUtf8(l.table), QString::fromUtf8(l.column),
                                 QString::fromUtf8(l.menu)};
    }
    return std::nullopt;
}

RenameResult renameFieldCaption(const QString &table, const QString &item, const QString &caption,
                                const QString &jumpName, QString *error)
{
    const QString newCaption = caption.trimmed();
    // A reserved caption, a blank item or an empty table returns Ignored without an error, while a
    // blank caption is a Failed result with a message.
    if (isReservedCaption(newCaption) || item.trimmed().isEmpty() || table.isEmpty())
        return RenameResult::Ignored;
    if (newCaption.isEmpty()) {
        if (error)
            *error = QStringLiteral("现用名称不能为空，请输入！");
        return RenameResult::Failed;
    }
    // The jump name is stored trimmed with the caption. For a linked item, renaming 品名 also
    // updates the Dict_HWName 品名 caption and the 货物名称设置 menu in the same transaction.
    QVector<Write> writes{{QStringLiteral("update dict_sz set jdzwmc=?, tzm=? where jdywmc=? and bm=?"),
                           {newCaption, jumpName.trimmed(), item, table},
                           QStringLiteral("dict_sz")}};
    if (const auto link = linkedCaptionFor(item)) {
        writes.push_back({QStringLiteral("update dict_sz set jdzwmc=? where jdywmc=? and bm=?"),
                          {newCaption, link->column, link->table},
                          QStringLiteral("dict_sz")});
        writes.push_back({QStringLiteral("update t_meun_t set 现用名称=? where 菜单名称=?"),
                          {newCaption, link->menuCaption},
                          QStringLiteral("t_meun_t")});
    }
    const Outcome outcome = runWrites(writes);
    if (!outcome.ok) {
        if (error)
            *error = outcome.failure;
        return RenameResult::Failed;
    }
    return RenameResult::Renamed;
}

bool renameMenuCaption(const QString &menuCaption, const QString &caption, QString *error)
{
    if (caption.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("现用名称不能为空，请输入！");
        return false;
    }
    // The caption is stored trimmed. A menuCaption that matches no row still succeeds, because
    // runWrites does not check affected counts.
    const Outcome outcome = runWrites({{QStringLiteral("update t_meun_t set 现用名称=? where 菜单名称=?"),
                                        {caption.trimmed(), menuCaption},
                                        QStringLiteral("t_meun_t")}});
    if (!outcome.ok && error)
        *error = outcome.failure;
    return outcome.ok;
}

} // namespace SystemSettings
