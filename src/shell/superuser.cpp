/*
 * Reads and writes the super user's login name and password text in LocPara.ini under [Login].
 * Checks go through CheckStoredPassword and new passwords are stored through StoredPasswordText.
 */
#include "shell/superuser.h"

#include "frame/locpara.h"
#include "platform/inifile.h"
#include "shell/passwordcheck.h"

namespace {
const QString Section = QStringLiteral("Login");
const QString NameKey = QStringLiteral("SuperUserName");
const QString PasswordKey = QStringLiteral("SuperUserPassword");
} // namespace

SuperUser ReadSuperUser()
{
    const IniFile ini(LocPara::filePath());
    SuperUser user;
    // Without a SuperUserName key the name is "super".
    user.loginName = ini.readString(Section, NameKey, QStringLiteral("super"));
    user.storedPassword = ini.readString(Section, PasswordKey);
    return user;
}

bool SuperUserPasswordMatches(const SuperUser &user, const QString &typed)
{
    const PasswordMatch match = CheckStoredPassword(user.storedPassword, typed);
    // A match against an old enciphered text rewrites the setting as a hash of the typed password;
    // the login succeeds whether or not that write does.
    if (match == PasswordMatch::YesEnciphered)
        WriteSuperUser(user.loginName, typed);
    return match != PasswordMatch::No;
}

bool WriteSuperUser(const QString &loginName, const QString &password, QString *error)
{
    QString stored;
    // An empty password stores an empty text, which CheckStoredPassword never matches.
    if (!password.isEmpty()) {
        stored = StoredPasswordText(password, error);
        // A hash that cannot be made returns false before the file is touched, with error already
        // set by StoredPasswordText.
        if (stored.isEmpty())
            return false;
    }
    IniFile ini(LocPara::filePath());
    ini.writeString(Section, NameKey, loginName);
    ini.writeString(Section, PasswordKey, stored);
    // Nothing reaches the file unless save succeeds; its error text then goes to the caller.
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}
