#pragma once

#include <QDialog>

#include <memory>

class MainWindow;

namespace Ui {
class LoginForm;
}

// Whether the login form runs at the program's start or for a re-login from the main window: only at the
// start does a third wrong password show the notice that the program closes.
enum class LoginOccasion { Start, Again };

// The login dialog: an operator number (or the super user's login name) and a password. Accepted only
// after a successful login; the rights of the operator are then in CurRights.
class LoginForm : public QDialog
{
    Q_OBJECT
public:
    // `mainWindow` receives the status-bar text and applies the menu rights after each closing attempt.
    explicit LoginForm(MainWindow *mainWindow, QWidget *parent = nullptr,
                       LoginOccasion occasion = LoginOccasion::Start);
    ~LoginForm() override;

    LoginOccasion occasion() const { return m_occasion; }

    // Leaving the number list: looks the operator up.
    void lookUpOperator();
    // 确认
    void logIn();
    // 结束
    void cancelLogin();

    // For tests and the main window: type into the two fields.
    void setCode(const QString &code);
    void setPassword(const QString &password);
    QString shownName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loginSucceeded(const QString &rights, bool writeLog);
    void closeWith(bool result);
    // An operator without a password sets one before the login goes on; false when none was set.
    bool setFirstPassword();
    // A password that matched its old enciphered text is stored as a hash from now on.
    void storeAsHash(const QString &typed);

    std::unique_ptr<Ui::LoginForm> ui;
    MainWindow *m_main = nullptr;
    LoginOccasion m_occasion;
};
