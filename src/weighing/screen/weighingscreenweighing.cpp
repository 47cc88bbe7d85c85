// The weighing screen's handlers that take weights, recompute the entry, save, delete and store tares.
// The rules themselves are WeighingActions'; this file only joins them to the controls.
#include "weighing/screen/weighingscreen.h"

#include "ui_weighingscreen.h"

#include "frame/datamodule.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/automatictake.h"
#include "weighing/screen/indicatorpanel.h"
#include "weighing/screen/weighingactions.h"
#include "weighing/screen/weighingentryeditor.h"
#include "weighing/screen/weighingpickers.h"

#include <QCursor>
#include <QDate>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QTimer>

WeighingActions::Hooks WeighingScreen::weighingHooks()
{
    WeighingActions::Hooks h;
    h.read = [this](const QString &control) { return entryText(control); };
    h.write = [this](const QString &control, const QString &value) { m_controls.setText(control, value); };
    h.focus = [this](const QString &control) {
        if (QWidget *w = findChild<QWidget *>(control))
            w->setFocus();
    };
    h.setTakeState = [this](const QString &state) { m_link.TakeState = state; };
    h.showSource = [this](int scale) { m_indicators->showSource(scale); };
    h.afterSave = [this](const SaveOutcome &saved) { finishSave(saved); };
    h.newEntry = [this] { newEntry(); };
    h.relist = [this] { openTodaysList(); };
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
    h.plate = [this] { return ui->db_biahao->currentText().trimmed(); };
    h.plateLookUps = [this] { return m_entry->plateLookUps(); };
    h.plateEntered = [this] { return m_entry->plateEntered(); };
    h.weights = [this] { return QStringList{ui->db_maozhong->text(), ui->db_pizhong->text()}; };
    h.take = [this](int indicator, const QString &reading) {
        releaseMirroredEntry();
        // A plate typed without Enter has not been looked up: without it a returning vehicle would be
        // stored as a new first pass with its tare as the gross. Looked up already, it is not read again.
        if (!ui->db_biahao->currentText().trimmed().isEmpty())
            m_entry->plateLeft();
        // With two indicators 1# used to write its reading straight into 毛重, over the gross of a loaded
        // first pass; both now follow the rules of 取重量, once the operator said which one it is.
        setEntryListToWeighingRecords(true);
        return m_weighing->autoTake(indicator, reading);
    };
    h.saveAgain = [this] {
        setEntryListToWeighingRecords(true);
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
    QWidget *anchor = ui->rb_qzl->isVisible() ? static_cast<QWidget *>(ui->rb_qzl) : ui->db_biahao;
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
    const WeighingScreenSettings &w = ScreenSettings();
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
    setEntryListToWeighingRecords();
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

void WeighingScreen::finishSave(const SaveOutcome &saved)
{
    // The vehicle whose weight this record holds is weighed, whether 保存 or the automatic take stored
    // it: automatic weighing takes it no more until its indicator falls below the start weight.
    if (Shared().Weighing.mode == WeighingMode::Automatic && m_weighing->lastTakeScale() != 0)
        m_link.autoTakeStored(m_weighing->lastTakeScale(), m_weighing->lastTakeReading());
    m_autoTake->stored();
    LastSavedTicketNo = saved.ticketNo;
    ScreenSettings().unitPrice = m_weighing->unitPrice;
    openTodaysList(true);
    m_entry->newEntry(true);
    m_link.TakeState = QStringLiteral("2");
    m_indicators->showSource(0);
    m_controls.clear({QStringLiteral("db_jhdh"), QStringLiteral("db_ranwuhao")});
    FillPlateList();
}

QList<qlonglong> WeighingScreen::selectedSerials() const
{
    QList<qlonglong> serials;
    const QItemSelectionModel *selection = ui->suiDBGrid2->selectionModel();
    const int column = todaysListColumn(QStringLiteral("流水号"));
    if (!selection || column < 0)
        return serials;
    for (const QModelIndex &row : selection->selectedRows(column))
        serials << row.data().toLongLong();
    return serials;
}

void WeighingScreen::deleteSelected()
{
    setEntryListToWeighingRecords();
    m_weighing->deleteSelected(selectedSerials());
}

void WeighingScreen::storeTare()
{
    setEntryListToWeighingRecords(true);
    m_weighing->storeTare();
}

void WeighingScreen::storePieceWeight()
{
    setEntryListToWeighingRecords(true);
    m_weighing->storePieceWeight();
}
