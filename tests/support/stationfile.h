#pragma once

#include "platform/inifile.h"

#include <QMap>
#include <QString>

// Every value of a station file as "section/key" → value, as the program's own reader gives them back: what
// a write must leave whole beside the values it changed. `readable` says whether the reader took the file.
inline QMap<QString, QString> StationFileValues(const QString &path, bool *readable = nullptr)
{
    const IniFile file(path);
    if (readable)
        *readable = !file.isUnreadable();
    QMap<QString, QString> values;
    for (const QString &section : file.sections())
        for (const QString &key : file.keys(section))
            values.insert(section + QLatin1Char('/') + key, file.readString(section, key));
    return values;
}
