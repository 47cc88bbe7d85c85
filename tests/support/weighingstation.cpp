/*
 * Gathers the weighing-station helpers: free functions that prepare a station, open the weighing
 * screen and read its fields, and the WeighingStation class, which builds a full station and
 * drives the screen by widget name. startStation and finishStation hold the shared steps:
 * resetting shared state and screen settings, connecting a folder with a given ConfigFile.ini,
 * rebuilding the second data module, and setting one indicator. Each way in runs them in that
 * order and adds its own steps between or after them. WeighingStation sends SQL through SqlKit so
 * that failures name the test's own line, and its openScreen uses openWeighingScreen.
 */
#include "weighingstation.h"

#include "frame/forms/comboitemlist.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/lookuplist.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/weighingscreen.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// What every way in does first; null when the folder does not connect.
std::unique_ptr<ProgramFolderFixture> startStation(const char *configFile)
{
    // Shared state and screen settings are reset before any folder exists; a null return leaves
    // them reset, with no folder.
    resetSharedState();
    resetScreenSettings();
    auto folder = std::make_unique<ProgramFolderFixture>();
    // A folder that does not connect is dropped and null is returned, so each caller chooses
    // between failing the case and ending the run.
    if (!folder->connect())
        return nullptr;
    folder->writeFile(QStringLiteral("ConfigFile.ini"), configFile);
    return folder;
}

// The second data module from the folder, and one indicator.
void finishStation()
{
    // Destroying then creating builds the second data module anew for the current folder.
    destroySecondDataModule();
    createSecondDataModule();
    Shared().Weighing.scaleCount = IndicatorCount::One;
}

// Both ports empty and Decimal=0.
const char kWholeKilograms[] = "[SysPort]\r\nPort=\r\nPort2=\r\n[SysSet]\r\nDecimal=0\r\n";

} // namespace

std::unique_ptr<ProgramFolderFixture> openWeighingStation()
{
    auto folder = startStation(kWholeKilograms);
    if (!folder) {
        // qFail only marks the case failed; the null return lets the caller stop.
        QTest::qFail("the station's database does not open", __FILE__, __LINE__);
        return nullptr;
    }
    finishStation();
    // The screen reads the frame settings from the file when it is created.
    IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign)
        .applyTo(indicatorSettingsModule().ScalePort1);
    indicatorSettingsModule().WritePortSettings();
    return folder;
}

// Three back-to-back StxSign frames of the same weight are returned as one chunk.
QByteArray stxFrames(double weight)
{
    QByteArray chunk;
    for (int i = 0; i < 3; ++i)
        chunk += IndicatorFrames::encode(IndicatorFrames::Format::StxSign, weight, 0);
    return chunk;
}

std::unique_ptr<ProgramFolderFixture> prepareWeighingStation()
{
    // This config has only the empty ports and no Decimal value.
    auto folder = startStation("[SysPort]\r\nPort=\r\nPort2=\r\n");
    if (!folder)
        qFatal("the station's database did not connect");
    finishStation();
    Shared().CurOpNo = QStringLiteral("0001");
    folder->setSetting(QStringLiteral("0406"), QStringLiteral("2"));
    return folder;
}

void releaseWeighingStation(std::unique_ptr<ProgramFolderFixture> &folder)
{
    // The second data module goes before the folder it was built from.
    destroySecondDataModule();
    folder.reset();
}

std::unique_ptr<WeighingScreen> openWeighingScreen()
{
    auto form = std::make_unique<WeighingScreen>();
    form->show();
    form->activateWindow();
    // A window that never becomes active only logs a warning; the screen is still returned.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the screen did not become the active window");
    // Messages shown while the screen was created are cleared, so a case sees only its own.
    MessageLayer::clearShown();
    return form;
}

QString fieldText(const QWidget &form, const QString &name)
{
    // Combo boxes are searched before line edits, so a combo of that name wins. currentText of an
    // editable combo is its edit text.
    if (const auto *box = form.findChild<QComboBox *>(name))
        return box->currentText();
    if (const auto *edit = form.findChild<QLineEdit *>(name))
        return edit->text();
    // qFatal ends the whole run when neither kind of field has that name.
    qFatal("no entry field %s", qPrintable(name));
}

QStringList comboItems(const QWidget &form, const QString &name)
{
    QStringList items;
    if (const auto *box = form.findChild<QComboBox *>(name)) {
        // A drop-down list is read at its first use; the items asked for here are those it then offers.
        if (ComboItemList *list = ComboItemList::of(box))
            list->ensureRead();
        // A missing combo box gives an empty list rather than a failure.
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
    }
    return items;
}

WeighingStation::WeighingStation()
{
    m_folder = startStation(kWholeKilograms);
    // The folder gets the config with zero decimals; a failed connection ends the run.
    if (!m_folder)
        qFatal("cannot connect the test database");
    const QDir templates(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report"));
    QDir().mkpath(m_folder->filePath(QStringLiteral("Report")));
    // The Report directory is created first. Only *.rmf files are copied, and a failed copy is not
    // reported.
    for (const QString &name : templates.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        QFile::copy(templates.filePath(name), m_folder->filePath(QStringLiteral("Report/") + name));
    finishStation();
    SharedState &s = Shared();
    s.CurOpNo = QStringLiteral("0042");
    s.CurOpName = QStringLiteral("张三");
    // grant uses Shared().CurOpNo, so it must follow the operator set just above.
    grant(QStringLiteral("105"));
    setSetting(QStringLiteral("0404"), QStringLiteral("0"));
    setSetting(QStringLiteral("0406"), QStringLiteral("2"));
    setSetting(QStringLiteral("0409"), QStringLiteral("1"));
    setSetting(QStringLiteral("0415"), QStringLiteral("2"));
    setSetting(QStringLiteral("0416"), QStringLiteral("10057"));
    // Messages raised during setup are cleared, so a case starts with none shown.
    MessageLayer::clearShown();
}

WeighingStation::~WeighingStation()
{
    destroySecondDataModule();
    m_folder.reset();
}

void WeighingStation::exec(const QString &sql, const QVariantList &binds, SqlKit::Caller at)
{
    // The Caller captured at the test's call site reaches SqlKit unchanged, so a failed statement
    // names the test's line; the bool result is dropped.
    SqlKit::exec(sql, binds, at);
}

QString WeighingStation::first(const QString &sql, const QVariantList &binds, SqlKit::Caller at)
{
    // Gives an empty string for no row, a null field or a failed statement.
    return SqlKit::text(sql, binds, at);
}

void WeighingStation::grant(const QString &right)
{
    exec(QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values ('√', ?, ?)"),
         {right, Shared().CurOpNo});
}

std::unique_ptr<WeighingScreen> WeighingStation::openScreen()
{
    return openWeighingScreen();
}

void WeighingStation::stopTimers(WeighingScreen &f)
{
    // Only timers whose object name starts with Timer are stopped; any others keep running.
    for (QTimer *timer : f.findChildren<QTimer *>())
        if (timer->objectName().startsWith(QLatin1String("Timer")))
            timer->stop();
}

QLineEdit *WeighingStation::edit(WeighingScreen &f, const char *name)
{
    return f.findChild<QLineEdit *>(QLatin1String(name));
}

QComboBox *WeighingStation::plate(WeighingScreen &f)
{
    return f.findChild<QComboBox *>(QStringLiteral("db_biahao"));
}

void WeighingStation::enterPlate(WeighingScreen &f, const QString &text)
{
    plate(f)->setEditText(text);
    // The Enter handler is called directly, with no key event sent.
    f.lookUpPlateOnEnter(Qt::Key_Return);
}

void WeighingStation::click(WeighingScreen &f, const char *button)
{
    if (auto *b = f.findChild<QAbstractButton *>(QLatin1String(button)))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        qFatal("no button %s", button);
}

void WeighingStation::weigh(WeighingScreen &f, const QString &plateText, const QString &reading)
{
    enterPlate(f, plateText);
    // The reading is written into Edit14 before rb_qzl is clicked.
    edit(f, "Edit14")->setText(reading);
    click(f, "rb_qzl");
}

void WeighingStation::pickPlan(WeighingScreen &f, const QString &task)
{
    // A dialog other than a LookupListForm is rejected. In the look-up list, the first row whose
    // name-field column equals task is chosen and the dialog's result returned.
    ModalRunner::setRunner([task](QDialog &d) {
        auto *lookup = qobject_cast<LookupListForm *>(&d);
        if (!lookup)
            return int(QDialog::Rejected);
        const QAbstractItemModel &model = *lookup->model();
        const int column = LookupList::columnOfCaption(model, lookup->request().nameField);
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, column).data().toString() == task) {
                lookup->setCurrentRow(row);
                lookup->chooseCurrentRow();
                return lookup->result();
            }
        }
        return int(QDialog::Rejected);
    });
    click(f, "bt_jhdh");
    // The runner is cleared once the click returns, so it answers only dialogs opened during the
    // click.
    ModalRunner::setRunner({});
}
