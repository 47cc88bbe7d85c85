#pragma once

#include "platform/operatormessages.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// Every message box, question and file dialog of the system goes through here, so that a test can
// answer them in advance and read what a person would have seen; no modal dialog blocks a test. What the
// layers without widgets say (OperatorMessages) is shown here too.
namespace MessageLayer {

enum class Icon { None, Information, Warning, Critical, Question };
using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

struct Shown
{
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons;
    QString kind; // "message", "open", "save", "directory"
};

Button show(QWidget *parent, const QString &caption, const QString &text, Icon icon, Buttons buttons,
            Button defaultButton = QMessageBox::NoButton);

// The application's title: the caption of plain message boxes (OperatorMessages keeps it).
void setApplicationTitle(const QString &title);
QString applicationTitle();

// A plain message box under the application's title (the "ShowMessage" of the stations' habits).
void showMessage(QWidget *parent, const QString &text);
void information(QWidget *parent, const QString &caption, const QString &text);
void warning(QWidget *parent, const QString &caption, const QString &text);
void error(QWidget *parent, const QString &caption, const QString &text);
// Yes/No question; true for Yes.
bool question(QWidget *parent, const QString &caption, const QString &text);
// A message a layer without widgets handed back, shown with its caption and kind.
void tell(QWidget *parent, const OperatorMessage &message);

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                        const QString &filter = {});
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                        const QString &filter = {}, QString *selectedFilter = nullptr);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir = {});

// --- for tests ---
// In test mode nothing is shown: answers come from the queue (or the default button, else the first
// of Yes, Ok), file dialogs from the file-name queue (else an empty name, as if cancelled).
void setTestMode(bool on);
bool testMode();
void queueAnswer(Button answer);
void queueFileName(const QString &name, const QString &selectedFilter = {});
QVector<Shown> shown();
QStringList shownTexts();
void clearShown();

} // namespace MessageLayer
