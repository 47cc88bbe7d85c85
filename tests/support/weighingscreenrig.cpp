/*
 * WeighingScreenRig builds a complete weighing station when it is constructed and offers steps
 * that drive a WeighingScreen by widget object name. The constructor first resets global state,
 * then creates and connects a program folder. It then writes a config with empty ports and zero
 * decimals and copies the .rmf report templates from the source tree. Finally it rebuilds the
 * second data module and sets the operator, a right and the settings. The destructor drops the
 * second data module before the folder. The screen steps are static and find widgets with
 * findChild, so they fit any screen opened by openScreen.
 */
#include "weighingscreenrig.h"

#include "frame/indicatorsettingsmodule.h"
#include "frame/lookuplist.h"
#include "frame/lookuplistform.h"
#include "frame/mdpublic.h"
#include "frame/modalrunner.h"
#include "frame/sharedstate.h"
#include "platform/messagelayer.h"
#include "weighing/indicator/readingstate.h"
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

WeighingScreenRig::WeighingScreenRig()
{
    resetSharedState();
    resetScreenSettings();
    resetReadingStates();
    m_folder = std::make_unique<ProgramFolderFixture>();
    // A failed connection ends the whole run with qFatal rather than failing one case.
    if (!m_folder->connect())
        qFatal("cannot connect the test database");
    m_folder->writeFile(QStringLiteral("ConfigFile.ini"),
                        "[SysPort]\r\nPort=\r\nPort2=\r\n[SysSet]\r\nDecimal=0\r\n");
    const QDir templates(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report"));
    QDir().mkpath(m_folder->filePath(QStringLiteral("Report")));
    // Only *.rmf files are copied. QFile::copy does not overwrite an existing file, and a failed
    // copy is not reported.
    for (const QString &name : templates.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        QFile::copy(templates.filePath(name), m_folder->filePath(QStringLiteral("Report/") + name));
    destroySecondDataModule();
    createSecondDataModule();
    SharedState &s = Shared();
    s.Weighing.scaleCount = IndicatorCount::One;
    s.CurOpNo = QStringLiteral("0042");
    s.CurOpName = QStringLiteral("张三");
    // grant inserts with Shared().CurOpNo, so the operator number must already be set.
    grant(QStringLiteral("105"));
    setSetting(QStringLiteral("0404"), QStringLiteral("0"));
    setSetting(QStringLiteral("0406"), QStringLiteral("2"));
    setSetting(QStringLiteral("0409"), QStringLiteral("1"));
    setSetting(QStringLiteral("0415"), QStringLiteral("2"));
    setSetting(QStringLiteral("0416"), QStringLiteral("10057"));
    MessageLayer::clearShown();
}

WeighingScreenRig::~WeighingScreenRig()
{
    destroySecondDataModule();
    m_folder.reset();
}

void WeighingScreenRig::exec(const QString &sql, const QVariantList &binds)
{
    // A failed statement fails the test at this line of the rig, not the test's own, with only the
    // statement text as the message.
    if (!ExecSQLStr(sql, binds))
        QTest::qFail(qPrintable(sql), __FILE__, __LINE__);
}

QString WeighingScreenRig::first(const QString &sql, const QVariantList &binds)
{
    return GetFirstFieldText(sql, binds);
}

void WeighingScreenRig::grant(const QString &right)
{
    // The right goes to whichever operator is current when grant is called.
    exec(QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values ('√', ?, ?)"),
         {right, Shared().CurOpNo});
}

std::unique_ptr<WeighingScreen> WeighingScreenRig::openScreen()
{
    auto form = std::make_unique<WeighingScreen>();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the screen did not become the active window");
    MessageLayer::clearShown();
    return form;
}

void WeighingScreenRig::stopTimers(WeighingScreen &f)
{
    // Only timers whose object name starts with Timer are stopped; any others keep running.
    for (QTimer *timer : f.findChildren<QTimer *>())
        if (timer->objectName().startsWith(QLatin1String("Timer")))
            timer->stop();
}

QLineEdit *WeighingScreenRig::edit(WeighingScreen &f, const char *name)
{
    return f.findChild<QLineEdit *>(QLatin1String(name));
}

QComboBox *WeighingScreenRig::plate(WeighingScreen &f)
{
    return f.findChild<QComboBox *>(QStringLiteral("db_biahao"));
}

void WeighingScreenRig::enterPlate(WeighingScreen &f, const QString &text)
{
    // The plate's edit text is set directly and the screen's Enter handler is called, with no key
    // event sent.
    plate(f)->setEditText(text);
    f.lookUpPlateOnEnter(Qt::Key_Return);
}

void WeighingScreenRig::click(WeighingScreen &f, const char *button)
{
    if (auto *b = f.findChild<QAbstractButton *>(QLatin1String(button)))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        qFatal("no button %s", button);
}

void WeighingScreenRig::weigh(WeighingScreen &f, const QString &plateText, const QString &reading)
{
    enterPlate(f, plateText);
    // The reading is written into Edit14 before rb_qzl is clicked.
    edit(f, "Edit14")->setText(reading);
    click(f, "rb_qzl");
}

void WeighingScreenRig::pickPlan(WeighingScreen &f, const QString &task)
{
    // The runner answers dialogs in place of a person. A dialog other than a LookupListForm is
    // rejected. In a look-up list, the first row whose name column equals task is chosen and the
    // dialog's result returned; no such row gives Rejected.
    ModalRunner::setRunner([task](QDialog &d) {
        auto *lookup = qobject_cast<LookupListForm *>(&d);
        if (!lookup)
            return int(QDialog::Rejected);
        const QAbstractItemModel &model = *lookup->model();
        // The column is found by the caption of the request's name field, not by a fixed index.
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
