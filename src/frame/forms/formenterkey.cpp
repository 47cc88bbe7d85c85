/*
 * Lets a form's own key handler pass keys no control took to EnterKeyNavigate, and lets edit
 * handlers recognise either Enter key.
 */
#include "frame/forms/formenterkey.h"

#include "frame/forms/enterkeynavigate.h"

#include <QKeyEvent>
#include <QWidget>

bool PassFormKeyToEnterKeyNavigate(QWidget *form, QKeyEvent *event)
{
    int key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = KeyCode::Enter;
    else if (event->key() == Qt::Key_Tab)
        key = KeyCode::Tab;
    if (key == 0)
        return false;
    const int original = key;
    // A form with no focused control is passed as its own active control; a key that
    // EnterKeyNavigate leaves unchanged stays the form's to handle.
    EnterKeyNavigate(form->focusWidget() ? form->focusWidget() : form, form, key, event->modifiers());
    if (key == original)
        return false;
    event->accept();
    return true;
}

bool IsEnterKeyPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
