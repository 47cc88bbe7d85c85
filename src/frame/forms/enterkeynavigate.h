#pragma once

#include <QObject>

class QWidget;

// Key codes as the forms' key handlers speak of them.
namespace KeyCode {
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Space = 32;
} // namespace KeyCode

// Enter moves on from plain edits, radio buttons and check boxes (the last ones get a space instead),
// opens a closed combo box (selecting its first item when none is) and leaves an open one; Tab leaves a
// table instead of moving between its cells. Moving means a Tab posted to `form`. `key` may be changed
// or cleared (0). Controls inside compound widgets (editors of a table, spin boxes) are left alone.
void EnterKeyNavigate(QWidget *activeControl, QWidget *form, int &key, Qt::KeyboardModifiers shift);

// Applies EnterKeyNavigate to every key press that reaches a control of the form, before the control
// sees it. Owned by the form.
class EnterKeyNavigator : public QObject
{
    Q_OBJECT
public:
    static EnterKeyNavigator *install(QWidget *form);
    // A control that handles Enter itself (the forms' own edit handlers).
    static void setExempt(QWidget *control, bool exempt = true);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterKeyNavigator(QWidget *form);
    QWidget *m_form;
};
