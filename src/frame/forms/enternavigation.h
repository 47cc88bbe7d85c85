#pragma once

class QWidget;

// Enter in an edit or list of `form` moves the focus to the next control, as Tab does; the buttons
// act only when chosen. Installed by the frame's dialogs on themselves.
void installEnterNavigation(QWidget *form);
