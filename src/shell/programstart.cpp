/*
 * Starts the program in fixed steps and ends it with the message loop. The data module is
 * destroyed on each return after it is created.
 */
#include "shell/programstart.h"

#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "platform/qttranslations.h"
#include "shell/backgroundwindow.h"
#include "shell/databasebackup.h"
#include "shell/mainwindow.h"
#include "shell/splashform.h"

#include <QApplication>
#include <QFont>

#include <memory>

int RunProgram(int argc, char **argv, Edition programEdition)
{
    setEdition(programEdition);
    // Edition and locale are set before QApplication exists; the edition's program name is read
    // right after it is created.
    SetProgramLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(editionTraits().programName);
    LoadQtTranslations(app);
    DatabaseBackup::removeLeftovers();

    createDataModule();
    int exitCode = 0;
    {
        auto splash = std::make_unique<SplashForm>();
        splash->show();
        splash->repaint();
        // processEvents lets the splash appear before the start-up steps begin.
        QApplication::processEvents();
        if (!splash->runStartupOnce()) {
            destroyDataModule();
            return 1;
        }

        createSecondDataModule();
        auto mainWindow = std::make_unique<MainWindow>();
        // A refused login ends the program with exit code 1, as a failed start-up does.
        if (!mainWindow->loggedIn()) {
            destroyDataModule();
            return 1;
        }
        mainWindow->showMaximized();
        CreateWorkFlowWindow(mainWindow.get());
        splash->close();
        // The splash is freed before the message loop, so it does not linger while the program
        // runs.
        splash.reset();
        exitCode = app.exec();
    }
    destroyDataModule();
    return exitCode;
}
