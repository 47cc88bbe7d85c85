#pragma once

#include <QString>

#include "frame/weighingsettings.h"

// What [DB] 主控机 of LocPara.ini makes of this station: "1" the master station (it starts the remote
// monitor server), "2" another station (it starts the remote client); any other value starts neither.
enum class StationRole { Unset, Master, Other };

// [ThisSoft] 网站, 传真, 联系人 and 联系电话 of LocPara.ini, shown by the About box as they are stored.
struct StationContacts
{
    QString website;
    QString fax;
    QString person;
    QString phone;
};

// The process-wide values of this session: who is logged in, this station, the connection, and the
// settings the forms share. Forms hand lists, conditions, modes and choices to one another as arguments
// and results, not through here. One instance per process, touched only on the message thread.
struct SharedState
{
    // Login, station and connection.
    QString CurOpNo;
    QString CurOpName;
    // The password as stored in Operator.OpPwd: a salted hash (an old sealed text until the login
    // replaces it).
    QString CurOpPwdHash;
    QString CurRights;
    int LoginFailureCount = 0; // wrong passwords of numbered operators in this process, never reset
    bool IsLoggedIn = false;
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
    QString VersionText;
    QString VersionTag;
    StationContacts Contacts;

    // Settings the forms share.
    QString TicketTemplatePath;
    QString TicketTemplateName; // as settings code "0401" stores it
    // Read once from the settings rows, the indicator count from LocPara.ini and the port set-up.
    WeighingSettings Weighing;
};

SharedState &Shared();
// Back to the starting values (texts empty, flags false, numbers 0); tests use it between cases.
void resetSharedState();
