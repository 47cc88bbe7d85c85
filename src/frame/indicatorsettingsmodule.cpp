/*
 * Reads and writes the settings of the two weighing indicators kept in ConfigFile.ini, along with
 * the cmmtype value of data.INI, the decimal count and the window title. The module is one lazily
 * created instance held in g_dmFrm. createSecondDataModule runs its start-up reads, and
 * destroySecondDataModule drops it, so the next access builds one with only default values. The
 * second indicator uses the first one's keys with the suffix "2". The helpers readPort, readFrame,
 * writePort and writeFrame take that suffix, so one code path serves both indicators.
 */
#include "frame/indicatorsettingsmodule.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "platform/inifile.h"
#include "platform/operatormessages.h"
#include "platform/programfolder.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

// The single module instance, created on first use by indicatorSettingsModule.
std::unique_ptr<IndicatorSettingsModule> g_dmFrm;

// Default for a missing port name, protocol or interval, so that reportUnset can tell the key was
// absent.
const QString kNotSet = QStringLiteral("####");
const QString kSysPort = QStringLiteral("SysPort");
const QString kDataFormat = QStringLiteral("DataFormat");

void reportUnset(const QString &value, const QString &message)
{
    // Only this exact text is reported, and a key stored in the file with that text is reported as
    // well.
    if (value == kNotSet)
        OperatorMessages::tell(nullptr, {OperatorMessage::Kind::Plain, QStringLiteral("提示"), message});
}

// Byte fields keep the low eight bits of whatever number the file holds.
uint8_t readByte(const IniFile &ini, const QString &key, int defaultValue)
{
    // Example: 300 in the file gives 300 & 0xFF = 44; a missing key gives the default.
    return static_cast<uint8_t>(ini.readInteger(kDataFormat, key, defaultValue) & 0xFF);
}

void readFrame(const IniFile &ini, ScalePortSettings &port, const QString &suffix)
{
    // Each default applies when its key is missing from [DataFormat].
    port.ReceiveNumber = readByte(ini, QStringLiteral("ReceiveNumber") + suffix, 8);
    port.StartTag = readByte(ini, QStringLiteral("StartTag") + suffix, 27);
    port.SpaceNumber = readByte(ini, QStringLiteral("SpaceNumber") + suffix, 0);
    port.ValidNumber = readByte(ini, QStringLiteral("ValidNumber") + suffix, 7);
    port.StoreFormat = readByte(ini, QStringLiteral("StoreFormat") + suffix, 0);
    port.Serial = ini.readBool(kDataFormat, QStringLiteral("Serial") + suffix, true);
}

// Port name, protocol, interval and stable readings, each unset text reported as it is read.
void readPort(const IniFile &ini, ScalePortSettings &port, const QString &suffix, bool withMeterNumbers,
              ScalePortSettings *second)
{
    port.Port = ini.readString(kSysPort, QStringLiteral("Port") + suffix, kNotSet);
    reportUnset(port.Port, QStringLiteral("请设置端口名称!"));
    // Only the first indicator's call passes true; it then reads gybbh1 into this port and gybbh2
    // into `second`, which must not be null in that case.
    if (withMeterNumbers) {
        port.gybbh = ini.readString(kSysPort, QStringLiteral("gybbh1"));
        second->gybbh = ini.readString(kSysPort, QStringLiteral("gybbh2"));
    }
    port.Protocl = ini.readString(kSysPort, QStringLiteral("Protocl") + suffix, kNotSet);
    reportUnset(port.Protocl, QStringLiteral("请设置通讯协议!"));
    port.TimeOut = ini.readString(kSysPort, QStringLiteral("TimeOut") + suffix, kNotSet);
    // ReadNum defaults to 1 and keeps only its low eight bits, like the byte fields of
    // [DataFormat].
    port.ReadNum =
        static_cast<uint8_t>(ini.readInteger(kSysPort, QStringLiteral("ReadNum") + suffix, 1) & 0xFF);
    // Up to three messages per indicator, in the order port name, protocol, interval.
    reportUnset(port.TimeOut, QStringLiteral("请设置读数时间间隔!"));
}

void writePort(IniFile &ini, const ScalePortSettings &port, const QString &suffix)
{
    // All four keys are written whatever they hold, so a field still holding "####" is written
    // back as that text.
    ini.writeString(kSysPort, QStringLiteral("Port") + suffix, port.Port);
    ini.writeString(kSysPort, QStringLiteral("Protocl") + suffix, port.Protocl);
    ini.writeString(kSysPort, QStringLiteral("TimeOut") + suffix, port.TimeOut);
    ini.writeInteger(kSysPort, QStringLiteral("ReadNum") + suffix, port.ReadNum);
}

void writeFrame(IniFile &ini, const ScalePortSettings &port, const QString &suffix)
{
    ini.writeInteger(kDataFormat, QStringLiteral("ReceiveNumber") + suffix, port.ReceiveNumber);
    ini.writeInteger(kDataFormat, QStringLiteral("StartTag") + suffix, port.StartTag);
    ini.writeInteger(kDataFormat, QStringLiteral("SpaceNumber") + suffix, port.SpaceNumber);
    ini.writeInteger(kDataFormat, QStringLiteral("ValidNumber") + suffix, port.ValidNumber);
    ini.writeInteger(kDataFormat, QStringLiteral("StoreFormat") + suffix, port.StoreFormat);
    ini.writeBool(kDataFormat, QStringLiteral("Serial") + suffix, port.Serial);
    // Here intime and outime carry the suffix, matching the keys intime2 and outime2 that
    // ReadPortSettings reads for the second indicator.
    ini.writeString(kDataFormat, QStringLiteral("intime") + suffix, port.intime);
    ini.writeString(kDataFormat, QStringLiteral("outime") + suffix, port.outime);
}

// The company name of the settings table, or the program's own name without a readable row.
QString titleName()
{
    const QString fallback = QStringLiteral("Ponderix");
    // Without a central connection, with a failed query or with no row, the title uses the
    // program's own name.
    if (!DM().isMainConnected())
        return fallback;
    QSqlQuery query(DM().mainConnect());
    QString error;
    if (!execBound(query, QStringLiteral("select * from InforCode where Code=?"), {SettingCode::CompanyName},
                   &error))
        return fallback;
    QString name = fallback;
    if (query.next())
        name = query.value(query.record().indexOf(QStringLiteral("Infor"))).toString();
    query.finish();
    return name;
}

} // namespace

IndicatorSettingsModule::IndicatorSettingsModule() = default;

QString IndicatorSettingsModule::configFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("ConfigFile.ini"));
}

QString IndicatorSettingsModule::dataIniPath()
{
    return ProgramFolder::filePath(QStringLiteral("data.INI"));
}

void IndicatorSettingsModule::readStartupSettings()
{
    UserLoginInfo.cmmtype =
        IniFile(dataIniPath())
            .readString(QStringLiteral("QDRV_CardSet"), QStringLiteral("cmmtype"), QStringLiteral("0"));
    // The port settings are read before the title, so their unset-value messages appear first.
    ReadPortSettings();
    ReadSysSet();
}

void IndicatorSettingsModule::ReadPortSettings()
{
    const IniFile ini(configFilePath());
    readPort(ini, ScalePort1, QString(), true, &ScalePort2);
    // Each interval defaults to "200" when its key is missing.
    ScalePort1.intime = ini.readString(kDataFormat, QStringLiteral("intime"), QStringLiteral("200"));
    ScalePort1.outime = ini.readString(kDataFormat, QStringLiteral("outime"), QStringLiteral("200"));
    ScalePort2.intime = ini.readString(kDataFormat, QStringLiteral("intime2"), QStringLiteral("200"));
    ScalePort2.outime = ini.readString(kDataFormat, QStringLiteral("outime2"), QStringLiteral("200"));
    readFrame(ini, ScalePort1, QString());
    // The second indicator reads its own suffixed keys and no meter numbers, since the first call
    // already filled both of them.
    readPort(ini, ScalePort2, QStringLiteral("2"), false, nullptr);
    readFrame(ini, ScalePort2, QStringLiteral("2"));
}

bool IndicatorSettingsModule::WritePortSettings()
{
    IniFile ini(configFilePath());
    ini.writeString(kSysPort, QStringLiteral("gybbh1"), ScalePort1.gybbh);
    ini.writeString(kSysPort, QStringLiteral("gybbh2"), ScalePort2.gybbh);
    writePort(ini, ScalePort1, QString());
    writeFrame(ini, ScalePort1, QString());
    writePort(ini, ScalePort2, QStringLiteral("2"));
    writeFrame(ini, ScalePort2, QStringLiteral("2"));
    // Every key is changed in memory first and the file is saved once; a failed save leaves only
    // this message and the false result.
    if (ini.save())
        return true;
    OperatorMessages::warning(nullptr, QStringLiteral("提示"),
                              QStringLiteral("端口参数无法写入配置文件，设置没有保存：") + ini.errorString());
    return false;
}

void IndicatorSettingsModule::ReadSysSet()
{
    const QString name = titleName();
    // A missing key gives 3; only the low eight bits are kept, so 259 would also give 3.
    SysSetDecimal = static_cast<uint8_t>(
        IniFile(configFilePath()).readInteger(QStringLiteral("SysSet"), QStringLiteral("Decimal"), 3) & 0xFF);
    // The title is the company name, six spaces, then today's date as yyyy-MM-dd.
    OperatorMessages::setApplicationTitle(name + QStringLiteral("      ") +
                                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

IndicatorSettingsModule &indicatorSettingsModule()
{
    // Created with only default values; the file reads happen in createSecondDataModule, not here.
    if (!g_dmFrm)
        g_dmFrm = std::make_unique<IndicatorSettingsModule>();
    return *g_dmFrm;
}

void createSecondDataModule()
{
    indicatorSettingsModule().readStartupSettings();
}

void destroySecondDataModule()
{
    // After the reset, the next indicatorSettingsModule call builds a new instance with default
    // values.
    g_dmFrm.reset();
}
