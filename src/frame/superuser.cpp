/*
 * Reads and writes the super user's name and password in the [Login] section of LocPara.ini,
 * deciphering the password on read and enciphering it on write.
 */
#include "frame/superuser.h"

#include "frame/locpara.h"
#include "platform/cipher.h"
#include "platform/inifile.h"

namespace {
const QString Section = QStringLiteral("Login");
const QString NameKey = QStringLiteral("SuperUserName");
const QString PasswordKey = QStringLiteral("SuperUserPassword");
} // namespace

SuperUser ReadSuperUser()
{
    const IniFile ini(LocPara::filePath());
    SuperUser user;
    // A missing name reads as "super"; the password has no default.
    user.loginName = ini.readString(Section, NameKey, QStringLiteral("super"));
    user.password = DecryStrDES(ini.readString(Section, PasswordKey));
    return user;
}

bool WriteSuperUser(const QString &loginName, const QString &password)
{
    IniFile ini(LocPara::filePath());
    ini.writeString(Section, NameKey, loginName);
    ini.writeString(Section, PasswordKey, EncryStrDES(password));
    return ini.save();
}
