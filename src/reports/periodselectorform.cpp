/*
 * Implements the period selector dialog shared by the day, month, quarter and year forms. The
 * constructor shows only the controls its kind uses and sets the object name and title per kind.
 * Each time the dialog is shown, its inputs reset to today. 查询 reads period() and passes it to
 * ReportRuns::RunPeriodReport, and the dialog is accepted only when a preview came out. The four
 * subclasses only fix the kind.
 */
#include "reports/periodselectorform.h"

#include "ui_periodselectorform.h"

#include "platform/widgets/reportrunner.h"

#include <QDate>

PeriodSelectorForm::PeriodSelectorForm(ReportPeriod::Kind kind, const ReportRunState &run,
                                       Report::ReportRunner &report, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::PeriodSelectorForm>()), m_kind(kind), m_run(run),
      m_report(report)
{
    ui->setupUi(this);
    // Fixes the dialog at the size its designer layout gives it, so it cannot be resized.
    setFixedSize(size());
    using K = ReportPeriod::Kind;
    // Day uses the date edit alone; the other kinds use the year spin box sp_n, and month and
    // quarter add sp_y for the part.
    const bool day = kind == K::Day;
    ui->Label1->setVisible(day);
    ui->dtpDateFr->setVisible(day);
    ui->Label2->setVisible(!day);
    ui->sp_n->setVisible(!day);
    const bool part = kind == K::Month || kind == K::Quarter;
    ui->Label3->setVisible(part);
    ui->sp_y->setVisible(part);
    switch (kind) {
    case K::Day:
        setObjectName(QStringLiteral("frmbbcx"));
        setWindowTitle(QStringLiteral("选择日期查询"));
        break;
    case K::Month:
        setObjectName(QStringLiteral("fmlj_ybcx"));
        setWindowTitle(QStringLiteral("选择月份查询"));
        ui->suitempBitBtn1->setObjectName(QStringLiteral("BitBtn1"));
        ui->suitempBitBtn2->setObjectName(QStringLiteral("BitBtn2"));
        break;
    case K::Quarter:
        setObjectName(QStringLiteral("frmbbcx_jbcx"));
        setWindowTitle(QStringLiteral("选择季度查询"));
        ui->Label3->setText(QStringLiteral("季度："));
        // sp_y keeps its designer range for months, while quarters narrow it to 1-4.
        // setPeriodToToday leaves sp_y alone for quarters, so a quarter selector opens on quarter
        // 2 whatever today's date.
        ui->sp_y->setRange(1, 4);
        ui->sp_y->setValue(2);
        break;
    case K::Year:
        setObjectName(QStringLiteral("frmlj_bbcx_nb"));
        setWindowTitle(QStringLiteral("选择年查询"));
        break;
    }
    // Wrapped in a lambda because the click signal cannot take runQuery's outcome; runQuery itself
    // decides whether to close.
    connect(ui->suitempBitBtn1, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(ui->suitempBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

PeriodSelectorForm::~PeriodSelectorForm() = default;

QDateEdit *PeriodSelectorForm::dateEdit() const
{
    return ui->dtpDateFr;
}
QSpinBox *PeriodSelectorForm::yearEdit() const
{
    return ui->sp_n;
}
QSpinBox *PeriodSelectorForm::partEdit() const
{
    return ui->sp_y;
}
QPushButton *PeriodSelectorForm::runButton() const
{
    return ui->suitempBitBtn1;
}
QPushButton *PeriodSelectorForm::closeButton() const
{
    return ui->suitempBitBtn2;
}

void PeriodSelectorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, not only the first, so a reopened selector drops the last choice.
    setPeriodToToday();
}

void PeriodSelectorForm::setPeriodToToday()
{
    const QDate today = QDate::currentDate();
    switch (m_kind) {
    case ReportPeriod::Kind::Day:
        ui->dtpDateFr->setDate(today);
        break;
    case ReportPeriod::Kind::Month:
        ui->sp_n->setValue(today.year());
        ui->sp_y->setValue(today.month());
        break;
    case ReportPeriod::Kind::Quarter:
    // Quarter resets only the year; its part keeps the value it had.
    case ReportPeriod::Kind::Year:
        ui->sp_n->setValue(today.year());
        break;
    }
}

ReportPeriod PeriodSelectorForm::period() const
{
    switch (m_kind) {
    case ReportPeriod::Kind::Day:
        return ReportPeriod::ofDay(ui->dtpDateFr->date());
    case ReportPeriod::Kind::Month:
        return ReportPeriod::ofMonth(ui->sp_n->value(), ui->sp_y->value());
    case ReportPeriod::Kind::Quarter:
        return ReportPeriod::ofQuarter(ui->sp_n->value(), ui->sp_y->value());
    case ReportPeriod::Kind::Year:
        // Year leaves the switch so that the function returns a period for every path.
        break;
    }
    return ReportPeriod::ofYear(ui->sp_n->value());
}

ReportRuns::Outcome PeriodSelectorForm::runQuery()
{
    // The preview belongs to the report manager, so that it outlives this selector.
    const ReportRuns::Outcome outcome =
        ReportRuns::RunPeriodReport(this, parentWidget() ? parentWidget() : this, m_run, m_report, period());
    // Any other outcome leaves the selector open so another period can be chosen.
    if (outcome == ReportRuns::Outcome::Previewed)
        accept();
    return outcome;
}

DayPeriodForm::DayPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent)
    : PeriodSelectorForm(ReportPeriod::Kind::Day, run, report, parent)
{}

MonthPeriodForm::MonthPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent)
    : PeriodSelectorForm(ReportPeriod::Kind::Month, run, report, parent)
{}

QuarterPeriodForm::QuarterPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent)
    : PeriodSelectorForm(ReportPeriod::Kind::Quarter, run, report, parent)
{}

YearPeriodForm::YearPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent)
    : PeriodSelectorForm(ReportPeriod::Kind::Year, run, report, parent)
{}
