// The weighing screen's handlers that take weights, recompute the entry, save, delete and store tares.
// The rules themselves are WeighingActions'; this file only joins them to the controls.
#include "weighing/screen/weighingscreen.h"

#include "frame/datamodule.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/automatictake.h"
#include "weighing/screen/entryboundary.h"
#include "weighing/screen/indicatorpanel.h"
#include "weighing/screen/todayslist.h"
#include "weighing/screen/weighingactions.h"
#include "weighing/screen/weighingentryeditor.h"
#include "weighing/screen/weighingpickers.h"

#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QTimer>

#include <tuple>

WeighingActions::Hooks WeighingScreen::weighingHooks()
{
    WeighingActions::Hooks h;
    h.read = [this](const QString &control) { return entryText(control); };
    h.write = [this](const QString &control, const QString &value) { m_controls.setText(control, value); };
    h.focus = [this](const QString &control) {
        if (QWidget *w = findChild<QWidget *>(control))
            w->setFocus();
    };
    h.setTakeState = [this](TakeState state) { m_link.takeState = state; };
    h.showSource = [this](int scale) { m_indicators->showSource(scale); };
    h.afterSave = [this](const SaveOutcome &saved) { finishSave(saved); };
    h.newEntry = [this] { newEntry(); };
    h.relist = [this] { m_list->open(); };
    h.hasRight = [](const QString &code) { return HasFunctionRight(code); };
    h.status = [this](const QString &message) { m_statusBar->showMessage(message); };
    h.parent = this;
    return h;
}

void WeighingScreen::wireWeighing()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    placeStatusBar();
    installEventFilter(this);

    // The buttons, then the popup menus' items (built with the screen) that take a weight from one indicator.
    bindHandlers<WeighingScreen>(this, {{"rb_qzl", &WeighingScreen::takeWeight},
                                        {"rb_tq", &WeighingScreen::pickTareFromRecords},
                                        {"ToolButton8", &WeighingScreen::save},
                                        {"ToolButton6", &WeighingScreen::deleteSelected},
                                        {"ToolButton3", &WeighingScreen::storeTare},
                                        {"ToolButton7", &WeighingScreen::storePieceWeight},
                                        {"bt_djzl", &WeighingScreen::pickPieceWeight},
                                        {"MenuItem14", &WeighingScreen::takeWeightFrom1},
                                        {"MenuItem16", &WeighingScreen::takeWeightFrom2},
                                        {"MenuItem11", &WeighingScreen::takeGrossFrom1},
                                        {"MenuItem13", &WeighingScreen::takeGrossFrom2},
                                        {"N11", &WeighingScreen::takeTareFrom1},
                                        {"N21", &WeighingScreen::takeTareFrom2}});
    connect(this, &WeighingScreen::captionClicked, this, [this](const QString &caption) {
        if (caption == QLatin1String("lb_maozhong"))
            takeGross();
        else if (caption == QLatin1String("lb_pizhong"))
            takeTare();
        else if (caption == QLatin1String("lb_yangben"))
            takeSampleWeight();
        else if (caption == QLatin1String("lb_hwzl"))
            takeGoodsWeight();
    });
    wireAutomaticTake();
}

void WeighingScreen::wireAutomaticTake()
{
    AutomaticTake::Hooks h;
    h.twoIndicators = [] { return Shared().Weighing.scaleCount == IndicatorCount::Two; };
    h.standing = [this](int indicator) { return m_link.autoTakeStanding(indicator); };
    h.saving = [this] { return m_weighing->saving(); };
    h.plate = [this] { return m_controls.text(QStringLiteral("db_biahao")).trimmed(); };
    h.plateLookUps = [this] { return m_entry->plateLookUps(); };
    h.plateEntered = [this] { return m_entry->plateEntered(); };
    h.weights = [this] {
        return QStringList{m_controls.text(QStringLiteral("db_maozhong")),
                           m_controls.text(QStringLiteral("db_pizhong"))};
    };
    h.take = [this](int indicator, const QString &reading) {
        releaseMirroredEntry();
        // A plate typed without Enter has not been looked up: without it a returning vehicle would be
        // stored as a new first pass with its tare as the gross. Looked up already, it is not read again.
        if (!m_controls.text(QStringLiteral("db_biahao")).trimmed().isEmpty())
            m_entry->plateLeft();
        // With two indicators 1# used to write its reading straight into 毛重, over the gross of a loaded
        // first pass; both now follow the rules of 取重量, once the operator said which one it is.
        m_list->setToWeighingRecords(true);
        return m_weighing->autoTake(indicator, reading);
    };
    h.saveAgain = [this] {
        m_list->setToWeighingRecords(true);
        return m_weighing->autoSaveAgain();
    };
    h.ask = [this](const QString &) { askWhichIndicator(); };
    h.status = [this](const QString &text) { m_statusBar->showMessage(text); };
    m_autoTake = std::make_unique<AutomaticTake>(std::move(h));

    // The question carries the items of 取重量's own.
    m_autoQuestion = new QMenu(this);
    m_autoQuestion->setObjectName(QStringLiteral("pm_zdqz"));
    const QMenu *take = popupMenu(QStringLiteral("pm_qz"));
    for (int indicator : {1, 2}) {
        const QString text = take && take->actions().size() >= indicator
                                 ? take->actions().at(indicator - 1)->text()
                                 : QStringLiteral("%1#").arg(indicator);
        connect(m_autoQuestion->addAction(text), &QAction::triggered, this, [this, indicator] {
            m_autoQuestionAnswered = true;
            m_autoTake->answered(indicator);
        });
    }
    // A choice is made before the menu's hiding is over; only a menu closed without one is dismissed.
    connect(m_autoQuestion, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_autoQuestionAnswered)
                m_autoTake->dismissed();
        });
    });
    connect(&m_link, &IndicatorLink::autoTakeRequested, this, &WeighingScreen::autoTake);
}

void WeighingScreen::askWhichIndicator()
{
    m_autoQuestionAnswered = false;
    // Under 取重量, where the operator looks for the same choice; the plate field when the layout hides it.
    QWidget *take = findChild<QWidget *>(QStringLiteral("rb_qzl"));
    QWidget *anchor =
        take->isVisible() ? take : static_cast<QWidget *>(m_controls.combo(QStringLiteral("db_biahao")));
    m_autoQuestion->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void WeighingScreen::placeStatusBar()
{
    const int height = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, this->height() - height, width(), height);
    m_statusBar->raise();
}

void WeighingScreen::applyWeighingSettings()
{
    const WeighingScreenSettings &w = m_settings;
    m_weighing->rules = w.calcRules();
    m_weighing->unitPrice = w.unitPrice;
    m_weighing->weightUnitText = w.weightUnitText();
}

WeighingActions &WeighingScreen::weighing()
{
    return *m_weighing;
}

QString WeighingScreen::statusText() const
{
    return m_statusBar->currentMessage();
}

// --- taking weights ---------------------------------------------------------------------------

void WeighingScreen::takeWeight()
{
    m_list->setToWeighingRecords();
    if (Shared().Weighing.scaleCount == IndicatorCount::Two)
        popupMenu(QStringLiteral("pm_qz"))->popup(QCursor::pos());
    else
        TakeScaleWeight(QStringLiteral("1"));
}

void WeighingScreen::takeGross()
{
    if (Shared().Weighing.scaleCount == IndicatorCount::Two)
        popupMenu(QStringLiteral("pm_mz"))->popup(QCursor::pos());
    else
        TakeAsGross(QStringLiteral("1"));
}

void WeighingScreen::takeTare()
{
    if (Shared().Weighing.scaleCount == IndicatorCount::Two)
        popupMenu(QStringLiteral("pm_pz"))->popup(QCursor::pos());
    else
        TakeAsTare(QStringLiteral("1"));
}

void WeighingScreen::takeWeightFrom1()
{
    TakeScaleWeight(QStringLiteral("1"));
}
void WeighingScreen::takeWeightFrom2()
{
    TakeScaleWeight(QStringLiteral("2"));
}
void WeighingScreen::takeGrossFrom1()
{
    TakeAsGross(QStringLiteral("1"));
}
void WeighingScreen::takeGrossFrom2()
{
    TakeAsGross(QStringLiteral("2"));
}
void WeighingScreen::takeTareFrom1()
{
    TakeAsTare(QStringLiteral("1"));
}
void WeighingScreen::takeTareFrom2()
{
    TakeAsTare(QStringLiteral("2"));
}

void WeighingScreen::TakeScaleWeight(const QString &scale)
{
    if (!m_indicators->refusesTake(scale == QLatin1String("2") ? 2 : 1))
        m_weighing->take(TakeKind::Decide, scale);
}

void WeighingScreen::TakeAsGross(const QString &scale)
{
    if (!m_indicators->refusesTake(scale == QLatin1String("2") ? 2 : 1))
        m_weighing->take(TakeKind::Gross, scale);
}

void WeighingScreen::TakeAsTare(const QString &scale)
{
    if (!m_indicators->refusesTake(scale == QLatin1String("2") ? 2 : 1))
        m_weighing->take(TakeKind::Tare, scale);
}

void WeighingScreen::takeSampleWeight()
{
    if (!m_indicators->refusesTake(1))
        m_weighing->takeForCounting(QStringLiteral("db_yangben"));
}

void WeighingScreen::takeGoodsWeight()
{
    if (!m_indicators->refusesTake(1))
        m_weighing->takeForCounting(QStringLiteral("db_hwzl"));
}

void WeighingScreen::autoTake(int indicator, bool, const QString &reading)
{
    m_autoTake->request(indicator, reading);
}

void WeighingScreen::fieldKeyUp(const QString &control)
{
    m_weighing->keyUp(control);
}

void WeighingScreen::fieldLeft(const QString &control)
{
    if (control == QLatin1String("db_djzl"))
        m_weighing->unitWeightLeft();
}

// --- look-ups ---------------------------------------------------------------------------------

void WeighingScreen::pickTareFromRecords()
{
    const QString tare = WeighingPickers::lookUp(this, QStringLiteral("DICT_CZJL"), QStringLiteral("流水号"),
                                                 QStringLiteral("车号"), QStringLiteral("品名"),
                                                 QStringLiteral(" where 车号=? order by 流水号 desc"),
                                                 {m_controls.text(QStringLiteral("db_biahao")).trimmed()});
    if (!tare.isEmpty())
        m_controls.setText(QStringLiteral("db_pizhong"), tare);
}

void WeighingScreen::pickPieceWeight()
{
    m_pickers->pickFieldValue(QStringLiteral("bt_djzl"));
}

// --- saving -----------------------------------------------------------------------------------

void WeighingScreen::save()
{
    pressSave();
}

bool WeighingScreen::pressSave()
{
    // A mirrored entry shows another station's record: saving it here would store that vehicle's
    // second pass again under this station's operator.
    if (!m_mirroredTicket.isEmpty() && m_controls.text(QStringLiteral("Edit42")) == m_mirroredTicket) {
        MessageLayer::warning(
            this, QStringLiteral("提示"),
            QStringLiteral("录入区显示的是其他磅站保存的称重记录（磅单号 %1），不能在本站保存。"
                           "请输入本站车辆的车号。")
                .arg(m_mirroredTicket));
        return false;
    }
    if (!lookUpCorrectedPlate())
        return false;
    m_list->setToWeighingRecords(true);
    return m_weighing->save();
}

bool WeighingScreen::lookUpCorrectedPlate()
{
    // 保存 and 打印 take no focus and the plate keyboard writes without moving it, so a corrected plate
    // may not have left its field yet: it is looked up now, as Enter does. When that changes the entry
    // (a loaded record let go, another one loaded, weights cleared), the save would store what the
    // operator has not seen: nothing is saved, and the operator looks at the entry first.
    // What the operator sees of the entry: its texts and its numbers as the save reads them (an empty
    // tare is the 0 a taken gross shows, a price left empty the station's), and the record under edit.
    // The ticket number shown for a first pass (备用字段10) is only a preview; the save gives the number.
    const auto shown = [this] {
        WeighingEntry entry =
            EntryBoundary::readEntry([this](const QString &control) { return entryText(control); },
                                     m_weighing->rules, m_weighing->unitPrice)
                .entry;
        entry.fields.remove(QStringLiteral("备用字段10"));
        for (QString &text : entry.fields)
            text = text.trimmed();
        return std::tuple{entry.fields, entry.values, entry.ticketNo.trimmed(), entry.serialNo.trimmed()};
    };
    const auto before = shown();
    if (!m_entry->lookUpChangedPlate())
        return true;
    if (shown() == before)
        return true;
    MessageLayer::warning(this, QStringLiteral("提示"),
                          QStringLiteral("车号已改为“%1”，录入区已按此车号重新调入，本次没有保存。"
                                         "请核对后再保存！")
                              .arg(m_controls.text(QStringLiteral("db_biahao")).trimmed()));
    return false;
}

void WeighingScreen::finishSave(const SaveOutcome &saved)
{
    // The vehicle whose weight this record holds is weighed, whether 保存 or the automatic take stored
    // it: automatic weighing takes it no more until its indicator falls below the start weight.
    if (Shared().Weighing.mode == WeighingMode::Automatic && m_weighing->lastTakeScale() != 0)
        m_link.autoTakeStored(m_weighing->lastTakeScale(), m_weighing->lastTakeReading());
    m_autoTake->stored();
    m_ticketNumbers.lastSaved = saved.ticketNo;
    m_settings.unitPrice = m_weighing->unitPrice;
    m_list->open(true);
    m_entry->newEntry(true);
    m_link.takeState = TakeState::Saved;
    m_indicators->showSource(0);
    m_controls.clear({QStringLiteral("db_jhdh"), QStringLiteral("db_ranwuhao")});
    FillPlateList();
}

void WeighingScreen::deleteSelected()
{
    m_list->setToWeighingRecords();
    m_weighing->deleteSelected(m_list->selectedSerials());
}

void WeighingScreen::storeTare()
{
    m_list->setToWeighingRecords(true);
    m_weighing->storeTare();
}

void WeighingScreen::storePieceWeight()
{
    m_list->setToWeighingRecords(true);
    m_weighing->storePieceWeight();
}
