#pragma once

class QCoreApplication;

// Loads Qt's own Chinese texts (the buttons of message boxes, the file and print dialogs, the edit
// menus), so that no English appears in a Chinese program. Looks in the program folder's
// "translations" first, then where Qt keeps its translations. False when none was found; the program
// then runs with Qt's English texts.
bool LoadQtTranslations(QCoreApplication &app);
