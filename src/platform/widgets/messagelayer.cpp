/*
 * Routes the program's message boxes and file dialogs either to real Qt dialogs or, in test mode,
 * to one shared record that logs each request and answers it from queues filled beforehand. In
 * test mode a test queues answers and file names before the call that needs them, reads back what
 * was shown, and clears everything between cases. The same entry points serve operator messages
 * raised by lower layers, because a presenter object registered at static initialization forwards
 * them here.
 */
#include "platform/widgets/messagelayer.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QPair>
#include <QQueue>
#include <QScreen>
#include <QTreeView>

namespace {

// The only state the layer keeps. Both queues are consumed first in, first out, one entry per box
// or dialog. `shown` grows with every request until clearShown.
struct LayerState
{
    bool testMode = false;
    QQueue<MessageLayer::Button> answers;
    QQueue<QPair<QString, QString>> fileNames;
    QVector<MessageLayer::Shown> shown;
};

// Built on first use and shared by every function here, so entries left by one test remain visible
// to the next until clearShown.
LayerState &state()
{
    static LayerState s;
    return s;
}

// Icon::None, and any value not listed, gives a box with no icon.
QMessageBox::Icon toBoxIcon(MessageLayer::Icon icon)
{
    switch (icon) {
    case MessageLayer::Icon::Information:
        return QMessageBox::Information;
    case MessageLayer::Icon::Warning:
        return QMessageBox::Warning;
    case MessageLayer::Icon::Critical:
        return QMessageBox::Critical;
    case MessageLayer::Icon::Question:
        return QMessageBox::Question;
    case MessageLayer::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

MessageLayer::Icon iconOf(OperatorMessage::Kind kind)
{
    switch (kind) {
    case OperatorMessage::Kind::Information:
        return MessageLayer::Icon::Information;
    case OperatorMessage::Kind::Warning:
        return MessageLayer::Icon::Warning;
    case OperatorMessage::Kind::Error:
        return MessageLayer::Icon::Critical;
    case OperatorMessage::Kind::Plain:
        break;
    }
    return MessageLayer::Icon::None;
}

// Logs the dialog with empty text and its kind ("open", "save" or "directory"), which keeps it out
// of shownTexts. An empty queue returns an empty name, as a cancelled dialog does. A queued empty
// filter leaves the caller's `selectedFilter` untouched.
QString takeFileName(const QString &caption, const QString &kind, QString *selectedFilter)
{
    LayerState &s = state();
    s.shown.append({caption, QString(), MessageLayer::Icon::None, {}, kind});
    if (s.fileNames.isEmpty())
        return {};
    const auto next = s.fileNames.dequeue();
    if (selectedFilter && !next.second.isEmpty())
        *selectedFilter = next.second;
    return next.first;
}

enum class FileDialogKind { Open, Save, Folder };

// Qt's own dialog at its default size cuts the 修改日期 column to "2026/1…"; it opens wide enough for
// name, size, type and the whole date, within the screen.
QString runFileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                      FileDialogKind kind, QString *selectedFilter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    switch (kind) {
    case FileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogKind::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    // The size is capped to the screen's free area: on an 800×600 screen it becomes 800×540.
    QSize size(860, 540);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    dialog.resize(size);
    // The date is the last of the detail view's columns: it takes the room the others leave.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        details->header()->setStretchLastSection(true);
    // On cancel the caller's `selectedFilter` keeps the value it came in with.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace

namespace MessageLayer {

// In test mode the answer comes from the first of these that applies: a queued answer, then
// `defaultButton`, then Yes, then Ok when offered, and otherwise NoButton. A question with nothing
// queued therefore returns Yes. Outside test mode the button exec() reports is returned as is.
Button show(QWidget *parent, const QString &caption, const QString &text, Icon icon, Buttons buttons,
            Button defaultButton)
{
    LayerState &s = state();
    if (s.testMode) {
        s.shown.append({caption, text, icon, buttons, QStringLiteral("message")});
        if (!s.answers.isEmpty())
            return s.answers.dequeue();
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        if (buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        if (buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        return QMessageBox::NoButton;
    }
    QMessageBox box(toBoxIcon(icon), caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<Button>(box.exec());
}

void setApplicationTitle(const QString &title)
{
    OperatorMessages::setApplicationTitle(title);
}

QString applicationTitle()
{
    return OperatorMessages::applicationTitle();
}

void showMessage(QWidget *parent, const QString &text)
{
    show(parent, applicationTitle(), text, Icon::None, QMessageBox::Ok);
}

void information(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, caption, text, Icon::Information, QMessageBox::Ok);
}

void warning(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, caption, text, Icon::Warning, QMessageBox::Ok);
}

void error(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, caption, text, Icon::Critical, QMessageBox::Ok);
}

// True only for Yes, so with an empty queue in test mode every question is accepted.
bool question(QWidget *parent, const QString &caption, const QString &text)
{
    return show(parent, caption, text, Icon::Question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// The message's kind picks the icon; Plain shows none.
void tell(QWidget *parent, const OperatorMessage &message)
{
    show(parent, message.caption, message.text, iconOf(message.kind), QMessageBox::Ok);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (state().testMode)
        return takeFileName(caption, QStringLiteral("open"), nullptr);
    return runFileDialog(parent, caption, dir, filter, FileDialogKind::Open, nullptr);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        QString *selectedFilter)
{
    if (state().testMode)
        return takeFileName(caption, QStringLiteral("save"), selectedFilter);
    return runFileDialog(parent, caption, dir, filter, FileDialogKind::Save, selectedFilter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (state().testMode)
        return takeFileName(caption, QStringLiteral("directory"), nullptr);
    return runFileDialog(parent, caption, dir, QString(), FileDialogKind::Folder, nullptr);
}

void setTestMode(bool on)
{
    state().testMode = on;
}

bool testMode()
{
    return state().testMode;
}

void queueAnswer(Button answer)
{
    state().answers.enqueue(answer);
}

void queueFileName(const QString &name, const QString &selectedFilter)
{
    state().fileNames.enqueue({name, selectedFilter});
}

QVector<Shown> shown()
{
    return state().shown;
}

// Only message boxes count; the dialog entries logged by takeFileName are skipped.
QStringList shownTexts()
{
    QStringList texts;
    for (const Shown &s : state().shown)
        if (s.kind == QLatin1String("message"))
            texts << s.text;
    return texts;
}

// Test mode itself stays as it was; only the log and both queues are emptied.
void clearShown()
{
    state().shown.clear();
    state().answers.clear();
    state().fileNames.clear();
}

} // namespace MessageLayer

namespace {

// A context that is not a widget gives a box with no parent.
QWidget *windowOf(QObject *context)
{
    return qobject_cast<QWidget *>(context);
}

// Lets code that knows only OperatorMessages show boxes through this layer, test mode included.
class BoxPresenter : public OperatorMessages::Presenter
{
public:
    void tell(QObject *context, const OperatorMessage &message) override
    {
        MessageLayer::tell(windowOf(context), message);
    }
    bool ask(QObject *context, const QString &caption, const QString &text) override
    {
        return MessageLayer::question(windowOf(context), caption, text);
    }
};

// What the layers below say is shown as this layer's boxes from the moment it is loaded, in the
// programs and in every test alike.
struct PresenterInstall
{
    PresenterInstall() { OperatorMessages::setPresenter(&presenter); }
    // Unregisters at exit so that OperatorMessages does not keep a pointer to the destroyed
    // presenter.
    ~PresenterInstall() { OperatorMessages::setPresenter(nullptr); }
    BoxPresenter presenter;
} g_presenterInstall;

} // namespace
