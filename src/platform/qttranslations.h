#pragma once

class QCoreApplication;

// The program is Chinese throughout, Qt's own dialogs included, whatever the machine's locale.
// Called before the application object exists: QLocale's default becomes Chinese (the date editors,
// calendars and number fields of Qt's widgets, the descriptions of file types) and so do the dates of
// the parts of Qt that follow the machine's locale (the file dialogs' 修改日期 column), through LC_TIME.
void SetProgramLocale();

// Loads Qt's own Chinese texts (the buttons of message boxes, the file and print dialogs, the edit
// menus), so that no English appears in a Chinese program, and the few texts of the file dialogs that
// Qt's catalogue leaves in English ("Folder"). Looks in the program folder's "translations" first, then
// where Qt keeps its translations. False when none was found; the program then runs with Qt's English
// texts.
bool LoadQtTranslations(QCoreApplication &app);
