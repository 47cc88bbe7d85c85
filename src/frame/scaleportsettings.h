#pragma once

#include <QString>

#include <cstdint>

// The serial port and frame settings of one scale indicator (1# or 2#), as ConfigFile.ini holds them.
struct ScalePortSettings
{
    QString gybbh;             // meter number of the indicator model
    QString Port;              // serial port name ("####" when not set)
    QString Protocl;           // "baud,parity,data bits,stop bits"
    QString TimeOut;           // reading interval in milliseconds
    uint8_t ReadNum = 1;       // readings for a stable value
    uint8_t ReceiveNumber = 8; // minimum bytes of a received chunk
    uint8_t StartTag = 27;     // code of the frame's start byte
    uint8_t SpaceNumber = 0;   // bytes skipped after the start byte
    uint8_t ValidNumber = 7;   // number of value characters
    uint8_t StoreFormat = 0;   // 0 ASCII digits, 1 packed decimal
    bool Serial = true;        // true: digits in normal order
    QString intime = QStringLiteral("200");
    QString outime = QStringLiteral("200");
};

// The part of data.INI that has an effect: the indicator wake-up switch.
struct TuserLoginStuct
{
    QString cmmtype = QStringLiteral("0");
};
