#pragma once

#include <QString>

// The analyser's result as its fields show it, for 保存设置.
struct AnalyserResultFields
{
    QString indicator; // cbInsNo: "仪表1" or "仪表2"
    QString port;      // cbPort
    QString baud, parity, dataBits, stopBits;
    QString readInterval; // edtReadInterval
    QString stableTimes;  // edtStableTimes
    QString frameLength, startChar, invalidLength, validLength;
    bool packed = false;   // "组合BCD码" selected
    bool reversed = false; // "逆序" selected
    // The analysis found a sign character ("+", "-") before a packed value and counted it among the
    // value bytes; the weighing screen reads it as a skipped byte that carries the sign.
    bool packedSign = false;
};

namespace AnalyserSave {

// Checks every field; an empty text when all can be stored, otherwise the message naming the field.
QString check(const AnalyserResultFields &fields);

// Writes the port and frame keys of indicator 1 or 2 into ConfigFile.ini, all of them in one write or,
// when a field is refused or the file cannot be written, none. Empty on success, else the message.
QString save(const AnalyserResultFields &fields);

} // namespace AnalyserSave
