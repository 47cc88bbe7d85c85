/*
 * Moves the focus to the next control on Enter in a form's line edits and combo boxes. One filter,
 * owned by the form, is installed on each edit and combo box that exists when
 * installEnterNavigation runs, so controls added later are not covered.
 */
#include "frame/forms/enternavigation.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

class EnterFilter : public QObject
{
public:
    EnterFilter(QWidget *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The walk starts after the form's focus widget and skips controls that take no
                // Tab focus, are disabled or are hidden; with no other candidate it comes back
                // round to the focus widget, and the focus stays put.
                if (QWidget *next =
                        m_form->focusWidget() ? m_form->focusWidget()->nextInFocusChain() : nullptr) {
                    while (next != m_form->focusWidget() && !(next->focusPolicy() & Qt::TabFocus &&
                                                              next->isEnabled() && next->isVisibleTo(m_form)))
                        next = next->nextInFocusChain();
                    next->setFocus(Qt::TabFocusReason);
                }
                // Enter is swallowed even when the form has no focus widget, so it never reaches
                // the control or a default button.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_form;
};

} // namespace

void installEnterNavigation(QWidget *form)
{
    auto *filter = new EnterFilter(form);
    for (QLineEdit *edit : form->findChildren<QLineEdit *>())
        edit->installEventFilter(filter);
    for (QComboBox *list : form->findChildren<QComboBox *>())
        list->installEventFilter(filter);
}
