/*
 * Lets the operator bind this machine to one free weighbridge station of the central database and
 * pick its port number. The constructor fills two parallel combo boxes from SoftSystem joined with
 * Units and Dictionary. cmbSoft shows the names, and cmb1 keeps the matching numbers and names at
 * the same index. Choosing a name copies those numbers into m_softNo, m_unitNo and m_typeNo.
 * saveStation checks them and claims the station through ClaimStation; only when the claim takes
 * does it copy the choice into the shared state and LocPara.ini and write an operate log entry.
 */
#include "frame/forms/stationsettingsform.h"

#include "ui_stationsettingsform.h"

#include "frame/forms/enternavigation.h"
#include "frame/forms/modalrunner.h"
#include "frame/localaddress.h"
#include "frame/locpara.h"
#include "frame/locparasave.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "frame/stationinfo.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSqlQuery>

namespace {
// The Dictionary type of a weighbridge station: the only stations this program may be set to. The
// station's own type ([ThisSoft] SoftType) stays the stored key, since its name is looked up by it.
const QString WeighbridgeStationType = QStringLiteral("0003");
} // namespace

StationSettingsForm::StationSettingsForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::StationSettingsForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    installEnterNavigation(this);
    // The signal is connected before the list is filled; listFreeStations blocks it during the
    // fill, so resetting the selection does not clear the fields it shows.
    connect(ui->cmbSoft, &QComboBox::currentIndexChanged, this, &StationSettingsForm::showChosenStation);
    // Centres the fixed-size dialog on the primary screen's available area; without a primary
    // screen the dialog keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    listFreeStations();
}

StationSettingsForm::~StationSettingsForm() = default;

void StationSettingsForm::listFreeStations()
{
    // While blocked, clearing and re-indexing cmbSoft does not call showChosenStation, which would
    // otherwise clear edtType and edtUnit right after they are filled below.
    const QSignalBlocker block(ui->cmbSoft);
    ui->cmbSoft->clear();
    ui->cmb1->clear();
    if (QSqlQuery *q =
            SelectInfo(QStringLiteral("select S.SoftNo,S.SoftName,U.UnitNo,U.UnitName,D.TypeNo,D.TypeName "
                                      "from SoftSystem S inner join Units U "
                                      "on U.UnitNo=S.UnitNo inner join Dictionary D on D.TypeNo=S.TypeNo "
                                      "where S.isUsing=0 and S.TypeNo =?"),
                       {WeighbridgeStationType})) {
        // Each row adds a name to cmbSoft and, at the same index, a cmb1 text of soft number, unit
        // number, type number, unit name, type name, for example "12,3,0003,North,Scale";
        // showChosenStation splits it in that order.
        while (q->next()) {
            ui->cmbSoft->addItem(q->value(1).toString());
            ui->cmb1->addItem(QString::number(q->value(0).toLongLong()) + QLatin1Char(',') +
                              QString::number(q->value(2).toLongLong()) + QLatin1Char(',') +
                              q->value(4).toString() + QLatin1Char(',') + q->value(3).toString() +
                              QLatin1Char(',') + q->value(5).toString());
        }
        // Releases the result set of the query that SelectInfo returned.
        q->finish();
    }
    const SharedState &s = Shared();
    // Ports count from 1 and the list from index 0: port 3 selects index 2, while 0, a negative
    // number or one beyond the list selects nothing, which saveStation refuses.
    ui->cmbComm->setCurrentIndex(
        s.CurSoftComm > 0 && s.CurSoftComm <= ui->cmbComm->count() ? s.CurSoftComm - 1 : -1);
    // No entry is selected; the current station's name is only shown as edit text.
    ui->cmbSoft->setCurrentIndex(-1);
    ui->cmbSoft->setEditText(s.CurSoftName);
    if (!s.CurSoftType.isEmpty())
        ui->edtType->setText(GetTypeName(s.CurSoftType));
    if (!s.CurSoftUnit.isEmpty())
        ui->edtUnit->setText(GetUnitName(s.CurSoftUnit));
    // Cleared so that saveStation refuses until a station is picked from the list, even when the
    // shown name is already the current one.
    m_softNo.clear();
    m_unitNo.clear();
    m_typeNo.clear();
}

void StationSettingsForm::showChosenStation()
{
    const int index = ui->cmbSoft->currentIndex();
    // Index -1 comes from an emptied or reset list; the chosen numbers and both fields are cleared
    // so that an earlier choice cannot be saved.
    if (index < 0) {
        m_softNo.clear();
        m_unitNo.clear();
        m_typeNo.clear();
        ui->edtType->clear();
        ui->edtUnit->clear();
        return;
    }
    ui->cmb1->setCurrentIndex(index);
    const QStringList parts = ui->cmb1->currentText().split(QLatin1Char(','));
    m_softNo = parts.value(0);
    m_unitNo = parts.value(1);
    m_typeNo = parts.value(2);
    ui->edtUnit->setText(parts.value(3));
    // Everything after the fourth part is joined back, so a comma inside the type name survives
    // the split; a missing part gives an empty text.
    ui->edtType->setText(parts.mid(4).join(QLatin1Char(',')));
}

void StationSettingsForm::saveStation()
{
    SharedState &s = Shared();
    const auto info = [this](const QString &text) {
        MessageLayer::show(this, QStringLiteral("提示"), text, MessageLayer::Icon::Information,
                           QMessageBox::Yes);
    };
    if (ui->cmbComm->currentIndex() < 0) {
        info(QStringLiteral("端口号不能为空，请选择！"));
        ui->cmbComm->setFocus();
        return;
    }
    // Reverses the mapping in listFreeStations: index 2 saves port 3.
    const int port = ui->cmbComm->currentIndex() + 1;
    if (m_softNo.isEmpty()) {
        info(QStringLiteral("系统名称选择不正确，请重新选择！"));
        ui->cmbSoft->setFocus();
        return;
    }
    // The name is written to LocPara.ini: one that the file cannot hold is refused before the claim.
    if (const QString why =
            IniFile::valueProblem(ui->cmbSoft->currentText(), IniFile(LocPara::filePath()).isGbk());
        !why.isEmpty()) {
        info(QStringLiteral("系统名称%1，请重新选择！").arg(why));
        ui->cmbSoft->setFocus();
        return;
    }
    // Asks only when a different station is already set; a first setting or the same station skips
    // the question, and answering no leaves the form open.
    if (!s.CurSoftNo.isEmpty() && s.CurSoftNo != m_softNo &&
        !MessageLayer::question(this, QStringLiteral("确认"), QStringLiteral("您确定更改系统吗？")))
        return;

    // Releasing the old station and claiming the new one go together: a claim that does not take
    // leaves both rows, the shared values and LocPara.ini as they were.
    if (ClaimStation(s.CurSoftNo, m_softNo, LocalIPv4Address())) {
        // The shared values change only after ClaimStation reports that the claim took.
        s.CurSoftNo = m_softNo;
        s.CurSoftName = ui->cmbSoft->currentText();
        s.CurSoftType = m_typeNo;
        s.CurSoftUnit = m_unitNo;
        s.CurSoftComm = port;
        // A failed write of LocPara.ini is only reported: the claim and the shared values keep the
        // new station.
        if (!SaveStationToLocPara(s.CurSoftNo, s.CurSoftName, QString::number(port), s.CurSoftUnit,
                                  s.CurSoftType))
            info(QStringLiteral("本系统参数未能写入 LocPara.ini！"));
        WriteOperateLog(OperateLogType::StationSettingsSaved, QStringLiteral("本地系统编号：") + s.CurSoftNo +
                                                                  QStringLiteral("；端口号：") +
                                                                  QString::number(port));
    }
    accept();
}

void ShowStationSettingsForm(QWidget *parent)
{
    // The form lives on the stack for the modal run and is destroyed when this function returns.
    StationSettingsForm form(parent);
    ModalRunner::run(form);
}
