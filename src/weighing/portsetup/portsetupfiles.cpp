/*
 * Lists the indicator models and parameter files that the two port set-up forms offer, and loads
 * one such file into a ScalePortSettings. loadParameterFile first rejects a file in which a number
 * key holds no integer. It then reads through PortParameters::readParameterFile into a copy and
 * replaces a missing Protocl with the caller's default. Only after that does it replace the
 * caller's settings.
 */
#include "weighing/portsetup/portsetupfiles.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/portsetup/portparameters.h"

#include <climits>

namespace CommSetupFiles {

QStringList detailedModelFiles()
{
    return {QStringLiteral("耀华3190A1A9D9.Pam"),
            QStringLiteral("耀华3190D2+.Pam"),
            QStringLiteral("耀华3190A9（D9）.Pam"),
            QStringLiteral("耀华3190D6（DB15，7（T），8（G））.Pam"),
            QStringLiteral("耀华3YH-T3（DB2，1（T），2（G））.Pam"),
            QStringLiteral("远东XK3130A4(1200bps).Pam"),
            QStringLiteral("远东XK3130D2(9600bps).Pam"),
            QStringLiteral("志美PT650F.Pam"),
            QStringLiteral("HT9800B（C）（232接法：3，7，DB9孔）.Pam"),
            QStringLiteral("WS-822（杭州万博F04，6；232接法：4，8，DB15针）.Pam"),
            QStringLiteral("济南金钟3102（DB9针，3（T），5（G）；F-17设成连续方式）.Pam"),
            QStringLiteral("三积分T3805（DB15，15（T），13（G）；标定程序第15步设成8位）.Pam"),
            QStringLiteral("三积分T3817（6，8）（DB15，1（T），3（G））.Pam"),
            QStringLiteral("上海唐衡T9901（DB9针，3（T），5（G））.Pam"),
            QStringLiteral("上海友声XK3100D（DB15，1（T），3（G））.Pam"),
            QStringLiteral("托利多8142（仪表F5.1设成2连续；232接法：2，7，DB25针）.Pam"),
            QStringLiteral("托利多8142.Pam")};
}

QStringList simpleModels()
{
    return {QStringLiteral("耀华3YH-T3（DB2，1（T），2（G））"),
            QStringLiteral("耀华3190"),
            QStringLiteral("耀华3190A1A9D9"),
            QStringLiteral("耀华3190A9（D9）"),
            QStringLiteral("耀华3190D2+"),
            QStringLiteral("耀华3190D6（DB15，7（T），8（G））")};
}

QString parameterFilePath(const QString &fileName)
{
    // The separator is a backslash and fileName is appended unchanged, with no check that the file
    // exists.
    return ProgramFolder::filePath(QStringLiteral("PortParams\\") + fileName);
}

namespace {

const QString kSection = QStringLiteral("PortParams");

// A key that is present but reads as no integer: the profile routines would quietly use the default,
// which turns a typing slip in a model file into a wrong frame format.
bool isBrokenNumber(const IniFile &ini, const QString &key)
{
    if (!ini.valueExists(kSection, key))
        return false;
    // Reading twice with opposite defaults tells a bad text from a real value. A text that parses
    // returns itself both times. Only an unparsable one returns INT_MIN and then INT_MAX. A stored
    // INT_MIN fails the second test, so it is not taken as broken.
    return ini.readInteger(kSection, key, INT_MIN) == INT_MIN &&
           ini.readInteger(kSection, key, INT_MAX) == INT_MAX;
}

} // namespace

bool loadParameterFile(QWidget *parent, const QString &path, ScalePortSettings &port,
                       const QString &protoclDefault)
{
    // No file at all reads as an empty one: every key gets its default.
    const QString source = path.isEmpty() ? QStringLiteral("/dev/null") : path;
    const IniFile ini(source);
    // TimeOut is checked as a number too, although readParameterFile reads it as a string.
    for (const char *key :
         {"TimeOut", "ReceiveNumber", "StartTag", "SpaceNumber", "ValidNumber", "StoreFormat", "Serial"}) {
        const QString name = QLatin1String(key);
        // Every key is checked before anything is read, so a rejected file leaves port untouched.
        // The message names the path as given, not the substituted empty source.
        if (isBrokenNumber(ini, name)) {
            MessageLayer::warning(parent, QStringLiteral("提示"),
                                  QStringLiteral("仪表参数文件 %1 中 %2 的值“%3”不是整数，仪表参数没有导入。")
                                      .arg(path, name, ini.readString(kSection, name)));
            return false;
        }
    }
    // The settings are read into a copy so that port changes only when the whole load succeeds.
    ScalePortSettings read = port;
    PortParameters::readParameterFile(source, read);
    // readParameterFile applies its own Protocl default. This replaces it with protoclDefault when
    // the key is absent, for example kMainIndicatorProtocl for the simple form's main indicator.
    if (!ini.valueExists(kSection, QStringLiteral("Protocl")))
        read.Protocl = protoclDefault;
    port = read;
    return true;
}

} // namespace CommSetupFiles
