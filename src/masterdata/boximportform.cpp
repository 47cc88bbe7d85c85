/*
 * Implements the one dialog shared by all seven import kinds, set up from the kind's KindInfo. 确 定
 * trims the typed path and, for shipping only, asks first. It then echoes the file into the memo
 * and asks for confirmation. Next it clears the memo and hands the untyped-trimmed path to
 * checkAndRun, with a progress callback that moves the bar and lets the window repaint. While that
 * runs, m_running disables the buttons and path edit and makes reject and closeEvent refuse. The
 * outcome's memo and message are shown afterwards, and the outcome is kept for lastOutcome.
 */
#include "masterdata/boximportform.h"

#include "ui_boximportform.h"

#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "masterdata/boximportreader.h"
#include "platform/widgets/messagelayer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

namespace {
const QString KCaption = QStringLiteral("信息提示");
}

BoxImportForm::BoxImportForm(BoxImport::Kind kind, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::BoxImportForm>()), m_kind(kind)
{
    ui->setupUi(this);
    const BoxImport::KindInfo &info = BoxImport::info(kind);
    setObjectName(info.formClass);
    setWindowTitle(info.caption);
    // The .ui widgets are bound by object name: Button3 chooses the file, Button1 imports,
    // suiButton1 cancels.
    bindHandlers<BoxImportForm>(this, {{"Button3", &BoxImportForm::chooseFile},
                                       {"Button1", &BoxImportForm::runImport},
                                       {"suiButton1", &BoxImportForm::cancelImport}});
}

BoxImportForm::~BoxImportForm() = default;

QLineEdit *BoxImportForm::pathEdit() const
{
    return ui->Edit2;
}
QPlainTextEdit *BoxImportForm::memo() const
{
    return ui->Memo1;
}
QProgressBar *BoxImportForm::progressBar() const
{
    return ui->ProgressBar1;
}

QStringList BoxImportForm::memoLines() const
{
    const QString text = ui->Memo1->toPlainText();
    // An empty memo gives an empty list rather than the single empty string that split would
    // return.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void BoxImportForm::showEvent(QShowEvent *event)
{
    // Centres the dialog on the primary screen's available area before it appears. Without a
    // screen, the default placement stays.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void BoxImportForm::addMemo(const QStringList &lines)
{
    for (const QString &line : lines)
        ui->Memo1->appendPlainText(line);
}

void BoxImportForm::chooseFile()
{
    ui->Edit2->setText(
        MessageLayer::getOpenFileName(this, windowTitle(), QString(), BoxImport::info(m_kind).filter));
}

void BoxImportForm::runImport()
{
    const BoxImport::KindInfo &info = BoxImport::info(m_kind);
    const QString typed = ui->Edit2->text();
    // The trimmed path is what is tested, confirmed and echoed. The text as typed is passed on to
    // checkAndRun, which records it unchanged.
    const QString path = BoxImportReader::trimmed(typed);
    if (path.isEmpty()) {
        MessageLayer::information(this, KCaption, QStringLiteral("请先选择要导入的文件！"));
        return;
    }
    // Only the shipping kind asks here as well as after the echo, so it confirms twice.
    if (info.confirmBeforeEcho && !MessageLayer::question(this, KCaption, BoxImport::confirmationText(path)))
        return;

    ui->Memo1->clear();
    QStringList echoed;
    QString error;
    int lineCount = 0;
    // An unreadable file warns and stops before anything is checked or stored.
    if (!BoxImport::echo(path, &echoed, &error, &lineCount)) {
        MessageLayer::warning(this, KCaption, error);
        return;
    }
    addMemo(echoed);
    if (!MessageLayer::question(this, KCaption, BoxImport::confirmationText(path)))
        return;
    // At least 1, because a maximum of 0 would turn the bar into a busy indicator for an empty
    // file.
    ui->ProgressBar1->setMaximum(std::max(1, lineCount));
    ui->ProgressBar1->setValue(0);
    // Cleared again, so the memo ends up holding only what checkAndRun reports, not the echo.
    ui->Memo1->clear();

    // The window keeps painting and the bar moves while the file is checked and stored; the buttons wait.
    setRunning(true);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Values past the line count are clamped to the bar's maximum. Events are processed at most
    // about every 40 ms, and user input is left unprocessed during the run.
    const auto progress = [this, &sinceEvents](int lines) {
        ui->ProgressBar1->setValue(std::min(ui->ProgressBar1->maximum(), lines));
        if (sinceEvents.elapsed() >= 40) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        }
    };
    // Runs synchronously on this thread; only the processEvents call in progress keeps the window
    // painting meanwhile.
    m_outcome = BoxImport::checkAndRun(m_kind, typed, progress);
    setRunning(false);
    addMemo(m_outcome.memo);
    // Success shows its message. A failure with a message warns. Check problems carry no message,
    // so they show only in the memo.
    if (m_outcome.ok)
        MessageLayer::showMessage(this, m_outcome.message);
    else if (!m_outcome.message.isEmpty())
        MessageLayer::warning(this, KCaption, m_outcome.message);
}

void BoxImportForm::setRunning(bool running)
{
    m_running = running;
    // The path edit is disabled too, so the file cannot be changed mid-run.
    for (QWidget *w : {static_cast<QWidget *>(ui->Button1), static_cast<QWidget *>(ui->Button3),
                       static_cast<QWidget *>(ui->suiButton1), static_cast<QWidget *>(ui->Edit2)})
        w->setEnabled(!running);
}

void BoxImportForm::cancelImport()
{
    close();
}

void BoxImportForm::reject()
{
    // Escape is ignored while an import runs.
    if (!m_running)
        QDialog::reject();
}

void BoxImportForm::closeEvent(QCloseEvent *event)
{
    // A close request during a run is ignored, so the dialog stays until checkAndRun returns.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

int ShowBoxImport(BoxImport::Kind kind, QWidget *parent)
{
    // The form lives on the stack and is destroyed once ModalRunner::run returns.
    BoxImportForm form(kind, parent);
    return ModalRunner::run(form);
}
