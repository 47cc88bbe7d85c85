#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "frame/weighingsettings.h"

// What [DB] 主控机 of LocPara.ini makes of this station: "1" the master station (it starts the remote
// monitor server), "2" another station (it starts the remote client); any other value starts neither.
enum class StationRole { Unset, Master, Other };

// The process-wide values through which forms hand arguments and results to one another.
// One instance per process, touched only on the message thread; the last writer wins.
struct SharedState
{
    // Login, station and connection.
    QString CurOpNo;
    QString CurOpName;
    QString CurOpPwd;
    QString CurRights;
    int LoginFailureCount = 0; // wrong passwords of numbered operators in this process, never reset
    bool IsLoggedIn = false;
    QString LoginMode;
    QString CompanyName;
    QString CurSoftNo;
    QString CurSoftName;
    QString CurSoftType;
    QString CurSoftUnit;
    int CurSoftComm = 0;
    QString DbServerName;
    QString DbDatabaseName;
    QString DbUserName;
    QString DbPassword;            // held deciphered in memory only
    bool SqlServerCentral = false; // [DB] dbtype "1"; any other value: the embedded file
    bool IsCenterConnected = false;
    QString SyncDbPath;
    StationRole Role = StationRole::Unset;
    QString ScaleCount;
    QString VersionText;
    QString VersionTag;
    QString ContactWebsite;
    QString ContactFax;
    QString ContactPerson;
    QString ContactPhone;

    // Weighing and report settings.
    QString TicketTemplatePath;
    // Read once from the settings rows; ScaleCount stays in the station fields above.
    WeighingSettings Weighing;
    QString ReportMode;
};

SharedState &Shared();
// Back to the starting values (texts empty, flags false, numbers 0); tests use it between cases.
void resetSharedState();
