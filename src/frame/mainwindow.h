#pragma once

#include <QMainWindow>

class QMdiArea;

// The main window: a maximised multiple-document frame with the menu, tool bar and status bar.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);

    // False when the login failed: the program ends without showing the window.
    bool loggedIn() const { return m_loggedIn; }
    QMdiArea *mdiArea() const { return m_mdi; }

private:
    QMdiArea *m_mdi = nullptr;
    bool m_loggedIn = true;
};
