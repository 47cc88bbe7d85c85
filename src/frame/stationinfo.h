#pragma once

#include <QString>

// The installation's stations (SoftSystem), units (Units) and type names (Dictionary).

// The TypeName of a type number (compared as text); empty when there is none or the read fails.
QString GetTypeName(const QString &typeNo);
// The UnitName of a unit number (compared as a number); empty when there is none, the text is no
// number, or the read fails.
QString GetUnitName(const QString &unitNo);

// Claims station `newSoftNo` for this machine (IsUsing 1, its IP address) and, when `oldSoftNo` is
// another station, releases that one (IsUsing 0, no address), both in one transaction. A station that
// another machine holds cannot be claimed. False, with nothing changed, when the claim did not take.
bool ClaimStation(const QString &oldSoftNo, const QString &newSoftNo, const QString &ipAddress);
