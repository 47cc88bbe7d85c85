#pragma once

class QEvent;
class QKeyEvent;
class QWidget;

// The key handler of a form that does not look at its controls' keys first: a key that reached the
// form itself (no control took it) goes to EnterKeyNavigate. True when it was used up there; the form
// then accepts it instead of handling it as a dialog would.
bool PassFormKeyToEnterKeyNavigate(QWidget *form, QKeyEvent *event);

// An Enter (either key) being pressed: what the forms' own edit handlers act on.
bool IsEnterKeyPress(const QEvent *event);
