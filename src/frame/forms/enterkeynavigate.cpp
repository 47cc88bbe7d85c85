#include "frame/forms/enterkeynavigate.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

const char *const kExemptProperty = "ponderixOwnEnterKey";

void postTab(QWidget *form)
{
    QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

bool popupOpen(const QComboBox *combo)
{
    const QWidget *popup = combo->view() ? combo->view()->window() : nullptr;
    return popup && popup != combo->window() && popup->isVisible();
}

// The widget that a key aimed at `target` belongs to as far as navigation goes: the combo box for its
// drop-down list or its edit, nullptr for the inner parts of spin boxes and the editors of item views.
QWidget *controlOf(QWidget *target)
{
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget()) {
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo;
        if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w))
            return nullptr;
    }
    return target;
}

int keyCodeOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyCode::Enter;
    case Qt::Key_Tab:
        return KeyCode::Tab;
    default:
        return 0;
    }
}

} // namespace

void EnterKeyNavigate(QWidget *activeControl, QWidget *form, int &key, Qt::KeyboardModifiers)
{
    if (!activeControl || !form)
        return;
    if (key == KeyCode::Enter) {
        if (auto *combo = qobject_cast<QComboBox *>(activeControl)) {
            if (popupOpen(combo)) {
                // The highlighted item is the chosen one, as arrowing through an open list selects.
                const QModelIndex highlighted = combo->view()->currentIndex();
                if (highlighted.isValid())
                    combo->setCurrentIndex(highlighted.row());
                combo->hidePopup();
                postTab(form);
                key = 0;
            } else {
                if (combo->currentIndex() < 0 && combo->count() > 0)
                    combo->setCurrentIndex(0);
                combo->showPopup();
            }
        } else if (qobject_cast<QCheckBox *>(activeControl)) {
            postTab(form);
            key = KeyCode::Space;
        } else if (qobject_cast<QLineEdit *>(activeControl) || qobject_cast<QRadioButton *>(activeControl)) {
            postTab(form);
            key = 0;
        }
    }
    if (key == KeyCode::Tab && qobject_cast<QTableView *>(activeControl)) {
        postTab(form);
        key = 0;
    }
}

EnterKeyNavigator::EnterKeyNavigator(QWidget *form) : QObject(form), m_form(form) {}

EnterKeyNavigator *EnterKeyNavigator::install(QWidget *form)
{
    auto *navigator = new EnterKeyNavigator(form);
    // Key presses go to the focused control (or to a combo box's drop-down window), not to the form,
    // so the filter watches the application and keeps to this form's controls.
    qApp->installEventFilter(navigator);
    return navigator;
}

void EnterKeyNavigator::setExempt(QWidget *control, bool exempt)
{
    control->setProperty(kExemptProperty, exempt);
}

bool EnterKeyNavigator::eventFilter(QObject *watched, QEvent *event)
{
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((event->type() != QEvent::KeyPress && !override) || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // A key that travels up to the parents after the control ignored it was handled on its first visit.
    if (target != QApplication::focusWidget())
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    int key = keyCodeOf(keyEvent);
    if (key == 0)
        return false;
    QWidget *control = controlOf(target);
    if (!control || control->property(kExemptProperty).toBool())
        return false;
    if (control != m_form && !m_form->isAncestorOf(control))
        return false;
    if (override) {
        // An open drop-down list takes Enter before it is pressed, as a shortcut; claiming it here
        // lets the key press itself come to this filter.
        auto *combo = qobject_cast<QComboBox *>(control);
        if (key != KeyCode::Enter || !combo || !popupOpen(combo))
            return false;
        event->accept();
        return true;
    }
    const int original = key;
    EnterKeyNavigate(control, m_form, key, keyEvent->modifiers());
    if (key == original)
        return false;
    if (key == KeyCode::Space) {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, keyEvent->modifiers(), QStringLiteral(" "));
        QCoreApplication::sendEvent(target, &space);
    }
    return true;
}
