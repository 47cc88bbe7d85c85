#pragma once

#include "frame/modalrunner.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProcess;

namespace Ui {
class TFrmMain;
}

// The main window: a maximised multiple-document frame. Its creation logs the operator in; its menu and
// tool bar open the top-level forms, each enabled by the operator's menu rights.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // False when the login failed: the program ends without showing the window.
    bool loggedIn() const { return m_loggedIn; }
    QMdiArea *mdiArea() const;

    // Applies CurRights to the menu and the tool bar and renames items from the template operator's rows.
    void ApplyMenuRights();
    // Status bar panel 1 (the operator).
    void setOperatorPanel(const QString &text);
    QString panelText(int panel) const;

    // A menu item or tool button by its name ("C10", "ToolButton9"); a sub-menu by its code ("C").
    QAction *item(const QString &name) const;
    QMenu *subMenu(const QString &code) const;

    // Runs a form modally and discards it: Form(QWidget *parent) must be a QDialog.
    template <class Form, class... Args>
    int openModalForm(Args &&...args)
    {
        Form form(std::forward<Args>(args)..., this);
        return ModalRunner::run(form);
    }
    // Adds a form as a child window of the frame and leaves it open; `menuCode` is the code whose right
    // it needs, so that it is closed when an operator without that right takes over.
    QMdiSubWindow *openChildForm(QWidget *form, const QString &menuCode);
    int childWindowCount() const;
    // The form class a menu item asked for while that form is not part of the program yet.
    QString lastPendingForm() const { return m_lastPendingForm; }

    // Close sequence: the query (true = may close) and what runs when the window closes.
    bool FormCloseQuery();
    void FormClose();

    // Menu items.
    void A1Click();
    void A2Click();
    void A3Click();
    void A5Click();
    void B1Click();
    void B3Click();
    void B4Click();
    void B5Click();
    void B7Click();
    void C17Click();
    void C1Click();
    void C2Click();
    void C3Click();
    void C4Click();
    void C6Click();
    void C7Click();
    void C9Click();
    void C10Click();
    void C12Click();
    void C13Click();
    void C14Click();
    void C16Click();
    void D1Click();
    void D2Click();
    void D7Click();
    void D3Click();
    void D4Click();
    void D6Click();
    void D8Click();
    void D9Click();
    void D5Click();
    void E2Click();
    void E4Click();
    // Tool buttons that do not simply repeat a menu item.
    void ToolButton18Click();

    // Handlers that no menu item or control binds.
    void A2798789Click();
    void u3Click();
    void E1Click();
    void E3Click();
    void D11Click();
    void N43Click();
    void C5Click();
    void B2Click();
    void C81Click();
    void C82Click();
    void C11Click();
    void F1Click();
    void B6Click();
    void B9Click();
    void D14Click();
    void D13Click();
    void T1Click();
    void E5Click();
    void N61Click();
    void G1Click();
    void H1Click();
    void H2Click();
    void H3Click();
    void F5Click();
    void F3Click();
    void CClick();
    void N5Click();
    void N11Click();
    void N12Click();
    void N21Click();
    void N22Click();
    void N15Click();
    void u1Click();
    void N14Click();
    void N3331Click();
    void fff2Click();
    void D21Click();
    void D25Click();
    void D26Click();
    void D28Click();
    void D27Click();
    void D23Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildStatusBar();
    void wireActions();
    void adjustForEdition();
    void readCompanyName();
    void setStatusPanels(bool afterResize);
    void loginAgain();
    bool refuseWhileChildrenOpen(const QString &message);
    void closeChildrenWithoutRights();
    void keepBackgroundMaximised();
    void closeRemoteClient();
    void openPendingForm(const QString &className);
    void moveToHistory(const QString &table, const QString &historyTable);

    std::unique_ptr<Ui::TFrmMain> ui;
    QList<QLabel *> m_panels;
    QProcess *m_remoteClient = nullptr;
    QString m_lastPendingForm;
    bool m_loggedIn = false;
};
