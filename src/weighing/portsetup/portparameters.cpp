/*
 * Converts one indicator's port settings between the stored ScalePortSettings and the text fields
 * a form shows, and reads indicator parameter files. fromSettings turns the stored numbers into
 * texts. savePortFields parses the texts into a copy, then replaces the caller's settings and
 * calls the writer. readParameterFile fills settings from the [PortParams] section.
 * importParameterFile runs a file dialog, then readParameterFile, then fromSettings to refresh the
 * fields.
 */
#include "weighing/portsetup/portparameters.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/widgets/messagelayer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace PortParameters {

PortParameterFields PortParameterFields::fromSettings(const ScalePortSettings &settings)
{
    PortParameterFields f;
    // Protocl holds baud, parity, data bits and stop bits as one text; split gives the four parts
    // that the form shows in separate boxes.
    const ProtoclText t = ProtoclText::split(settings.Protocl);
    f.Port = settings.Port;
    f.Baud = t.baud;
    f.Parity = t.parity;
    f.DataBits = t.dataBits;
    f.StopBits = t.stopBits.trimmed();
    f.TimeOut = settings.TimeOut;
    f.ReadNum = QString::number(settings.ReadNum);
    f.ReceiveNumber = QString::number(settings.ReceiveNumber);
    f.StartTag = QString::number(settings.StartTag);
    f.SpaceNumber = QString::number(settings.SpaceNumber);
    f.ValidNumber = QString::number(settings.ValidNumber);
    f.normalOrder = settings.Serial;
    // Only StoreFormat 0 counts as ASCII; any other stored value shows as BCD.
    f.ascii = settings.StoreFormat == 0;
    return f;
}

namespace {

// A byte field keeps the low eight bits of the number, as the settings always have.
bool byteField(QWidget *parent, const QString &text, uint8_t &out)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        MessageLayer::error(parent, QStringLiteral("错误"), QStringLiteral("“%1”不是有效的整数").arg(text));
        return false;
    }
    // No range error is raised: "300" gives 300 & 0xFF = 44, and "-1" gives 255.
    out = uint8_t(value & 0xFF);
    return true;
}

} // namespace

bool savePortFields(QWidget *parent, const PortParameterFields &fields, ScalePortSettings &port1,
                    const std::function<bool()> &writePortSettings)
{
    // All edits go to a copy, so a field that fails to parse leaves port1 exactly as it was.
    ScalePortSettings s = port1;
    s.Port = fields.Port.trimmed();
    s.Protocl = ProtoclText{fields.Baud, fields.Parity, fields.DataBits, fields.StopBits}.join();
    s.TimeOut = fields.TimeOut;
    // The fields are checked in this order and the first bad one stops the rest, so at most one
    // error message is shown.
    if (!byteField(parent, fields.ReadNum, s.ReadNum) ||
        !byteField(parent, fields.ReceiveNumber, s.ReceiveNumber) ||
        !byteField(parent, fields.StartTag, s.StartTag) ||
        !byteField(parent, fields.SpaceNumber, s.SpaceNumber) ||
        !byteField(parent, fields.ValidNumber, s.ValidNumber))
        return false;
    s.Serial = fields.normalOrder;
    s.StoreFormat = fields.ascii ? 0 : 1;
    port1 = s;
    // An empty writer counts as success: callers that write both indicators themselves pass none
    // and only want the fields parsed into port1.
    return writePortSettings ? writePortSettings() : true;
}

bool readParameterFile(const QString &path, ScalePortSettings &port1)
{
    // Existence is recorded before reading, because every key below falls back to a default and
    // the values alone cannot tell a missing file from an empty one.
    const bool exists = QFileInfo::exists(path);
    const IniFile ini(path);
    const QString section = QStringLiteral("PortParams");
    port1.TimeOut = ini.readString(section, QStringLiteral("TimeOut"), QStringLiteral("1"));
    // The cast keeps eight bits, so a stored 300 reads as 44. ReadNum is not read here, so it
    // keeps its previous value.
    port1.ReceiveNumber = uint8_t(ini.readInteger(section, QStringLiteral("ReceiveNumber"), 4));
    port1.StartTag = uint8_t(ini.readInteger(section, QStringLiteral("StartTag"), 27));
    port1.SpaceNumber = uint8_t(ini.readInteger(section, QStringLiteral("SpaceNumber"), 3));
    port1.ValidNumber = uint8_t(ini.readInteger(section, QStringLiteral("ValidNumber"), 8));
    port1.StoreFormat = uint8_t(ini.readInteger(section, QStringLiteral("StoreFormat"), 0));
    port1.Serial = ini.readBool(section, QStringLiteral("Serial"), false);
    port1.Protocl = ini.readString(section, QStringLiteral("Protocl"), QStringLiteral("4800,Even,7,1"));
    return exists;
}

bool importParameterFile(QWidget *parent, ScalePortSettings &port1, PortParameterFields &fields)
{
    const QString path = MessageLayer::getOpenFileName(parent, QStringLiteral("请选择要导入的端口参数文件"),
                                                       ProgramFolder::filePath(QStringLiteral("PortParams")),
                                                       QStringLiteral("*.Pam"));
    if (path.isEmpty())
        return false;
    // The result is ignored: if the chosen file cannot be found, port1 still gets the defaults.
    readParameterFile(path, port1);
    const PortParameterFields imported = PortParameterFields::fromSettings(port1);
    // Port and ReadNum are not copied, so the fields keep the port name and read count the user
    // already had.
    fields.Baud = imported.Baud;
    fields.Parity = imported.Parity;
    fields.DataBits = imported.DataBits;
    fields.StopBits = imported.StopBits;
    fields.TimeOut = imported.TimeOut;
    fields.ReceiveNumber = imported.ReceiveNumber;
    fields.StartTag = imported.StartTag;
    fields.SpaceNumber = imported.SpaceNumber;
    fields.ValidNumber = imported.ValidNumber;
    fields.normalOrder = imported.normalOrder;
    fields.ascii = imported.ascii;
    return true;
}

} // namespace PortParameters
