/*
 * Checks the analyser's result fields and writes them as one indicator's port and frame keys.
 * check refuses an empty port, any unselected serial parameter, a read interval outside 1..60000,
 * or any of the five byte fields outside 0..255, and it returns only the first message. save runs
 * check first, picks the key suffix for the second indicator, and writes every key through one
 * IniFile that is saved once at the end.
 */
#include "weighing/portsetup/protocolanalysersave.h"

#include "frame/indicatorsettingsmodule.h"
#include "platform/inifile.h"

#include <optional>

namespace AnalyserSave {

namespace {

const QString kSysPort = QStringLiteral("SysPort");
const QString kDataFormat = QStringLiteral("DataFormat");

std::optional<int> wholeNumber(const QString &text, int low, int high)
{
    bool ok = false;
    // Surrounding blanks are allowed; text that is not a whole number, or that lies outside the
    // range, gives nothing.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

QString refused(const QString &caption, const QString &text, int low, int high)
{
    return QStringLiteral("“%1”的值“%2”不是 %3 到 %4 之间的整数，设置没有保存。")
        .arg(caption, text)
        .arg(low)
        .arg(high);
}

// Pairs a caption with a pointer to member so that check can test all five byte fields in one
// loop.
struct ByteField
{
    const char *caption;
    const QString AnalyserResultFields::*text;
};

const ByteField kByteFields[] = {
    {"端口稳定值读数次数", &AnalyserResultFields::stableTimes},
    {"缓冲区字符下限数", &AnalyserResultFields::frameLength},
    {"起始标记ASCII码", &AnalyserResultFields::startChar},
    {"中间无效字符数", &AnalyserResultFields::invalidLength},
    {"有效字符数", &AnalyserResultFields::validLength},
};

} // namespace

QString check(const AnalyserResultFields &fields)
{
    if (fields.port.trimmed().isEmpty())
        return QStringLiteral("没有选择端口号，设置没有保存。");
    if (fields.baud.isEmpty() || fields.parity.isEmpty() || fields.dataBits.isEmpty() ||
        fields.stopBits.isEmpty())
        return QStringLiteral("波特率、校验、数据位和停止位都要选择，设置没有保存。");
    if (!wholeNumber(fields.readInterval, 1, 60000))
        return refused(QStringLiteral("内部读数时间间隔"), fields.readInterval, 1, 60000);
    for (const ByteField &f : kByteFields) {
        // The first refused field ends the check, so at most one message is reported.
        const QString &text = fields.*(f.text);
        if (!wholeNumber(text, 0, 255))
            return refused(QString::fromUtf8(f.caption), text, 0, 255);
    }
    return {};
}

QString save(const AnalyserResultFields &fields)
{
    const QString problem = check(fields);
    if (!problem.isEmpty())
        return problem;

    // Any indicator text other than the first indicator's is treated as the second, whose keys
    // carry the suffix "2".
    const bool second = fields.indicator != QStringLiteral("仪表1");
    const QString n = second ? QStringLiteral("2") : QString();
    IniFile ini(IndicatorSettingsModule::configFilePath());
    ini.writeString(kSysPort, QStringLiteral("gybbh1"), QStringLiteral("#00"));
    // gybbh1 is always written; gybbh2 is emptied when the first indicator is saved.
    ini.writeString(kSysPort, QStringLiteral("gybbh2"), second ? QStringLiteral("#01") : QString());
    ini.writeString(kSysPort, QStringLiteral("Port") + n, fields.port.trimmed());
    ini.writeString(
        kSysPort, QStringLiteral("Protocl") + n,
        QStringList{fields.baud, fields.parity, fields.dataBits, fields.stopBits}.join(QLatin1Char(',')));
    ini.writeString(kSysPort, QStringLiteral("TimeOut") + n, fields.readInterval.trimmed());
    // check has already accepted these fields, so every wholeNumber dereferenced here has a value.
    ini.writeInteger(kSysPort, QStringLiteral("ReadNum") + n, *wholeNumber(fields.stableTimes, 0, 255));
    ini.writeInteger(kDataFormat, QStringLiteral("ReceiveNumber") + n,
                     *wholeNumber(fields.frameLength, 0, 255));
    ini.writeInteger(kDataFormat, QStringLiteral("StartTag") + n, *wholeNumber(fields.startChar, 0, 255));
    // A packed value's sign byte is no value byte: the screen skips it and reads the sign from it.
    int space = *wholeNumber(fields.invalidLength, 0, 255);
    int valid = *wholeNumber(fields.validLength, 0, 255);
    // Moves the sign byte from the value count to the skip count: 2 skipped and 4 valid become 3
    // and 3. The guards keep both counts within 0..255.
    if (fields.packedSign && valid > 1 && space < 255) {
        ++space;
        --valid;
    }
    ini.writeInteger(kDataFormat, QStringLiteral("SpaceNumber") + n, space);
    ini.writeInteger(kDataFormat, QStringLiteral("ValidNumber") + n, valid);
    ini.writeInteger(kDataFormat, QStringLiteral("StoreFormat") + n, fields.packed ? 1 : 0);
    // Serial is true for forward order.
    ini.writeBool(kDataFormat, QStringLiteral("Serial") + n, !fields.reversed);
    // Nothing reaches the file before this save, so a refusal leaves the file as it was.
    if (!ini.save())
        return QStringLiteral("端口参数无法写入配置文件，设置没有保存：") + ini.errorString();
    return {};
}

} // namespace AnalyserSave
