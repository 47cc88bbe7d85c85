#pragma once

#include <QString>

#include <functional>

// The start-up steps that the splash window runs on its first activation: station file, connection
// form when values are missing, local and central connections with the two questions, station check.
struct StartupHooks
{
    std::function<void()> showConnectForm; // modal connection form
    std::function<void()> showStationForm; // modal station form
    std::function<void(int)> setProgress;  // splash progress bar
    std::function<void(const QString &)> showVersion;
};

enum class StartupOutcome { Continue, EndProgram };

// The hooks of the real program: the connection and station forms, nothing for the progress.
StartupHooks defaultStartupHooks();

StartupOutcome RunStartupSteps(const StartupHooks &hooks);

// The central Access file: [DB] path when not empty, else the program folder's "LocDB\LocDB.mdb".
QString centralAccessFile(const QString &pathValue);
