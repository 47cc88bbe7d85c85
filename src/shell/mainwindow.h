#pragma once

#include "frame/forms/modalrunner.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProcess;

namespace Ui {
class MainWindow;
}

// The main window: a maximised multiple-document frame. Its creation logs the operator in; its menu and
// tool bar open the top-level forms, each enabled by the operator's menu rights.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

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
    template <class Form, class... Args> int openModalForm(Args &&...args)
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
    bool confirmClose();
    void finishClosing();

    // Menu items.
    void logIn();
    void lockStation();
    void logOff();
    void exitProgram();
    void openWeighing();
    void openUnfinishedRecords();
    void openFinishedRecords();
    void openReportQueries();
    void openPlanOrders();
    void openProvinceAbbreviations();
    void openSuppliers();
    void openCarriers();
    void openAgents();
    void openConsignees();
    void openGoodsNames();
    void openBusinessTypes();
    void openStorageLocations();
    void openShipNames();
    void openDrivers();
    void openDispatchers();
    void openReceivers();
    void openStoredTares();
    void openUserManagement();
    void openSimplePortSetup();
    void openProtocolAnalyser();
    void openDetailedPortSetup();
    void openSystemSettings();
    void openPageSetup();
    void openLayoutDesigner();
    void openReportSettings();
    void openBackgroundSetup();
    void openManual();
    void openAbout();
    // Tool buttons that do not simply repeat a menu item.
    void startRemoteMonitorServer();

    // Handlers that no menu item or control binds.
    void openOwnPasswordForm();
    void openPortSetup();
    void openDatabaseMaintenance();
    void openSpecialProductTolerances();
    void openPlacesAndPickers();
    void openProductImport();
    void openBlacklist();
    void openSpecialProducts();
    void openBlacklistedSpecialProducts();
    void openTurnoverBoxScan();
    void openShippingLines();
    void openProducts();
    void openPassReasons();
    void openFailReasons();
    void openStandardBoxWeights();
    void openTurnoverBoxes();
    void openPickersPerNote();
    void openRecheckScan();
    void openWorkloadAnalysis();
    void openErrorRateAnalysis();
    void openProductErrorAnalysis();
    void openCheckWeighingAnalysis();
    void startReportProgram();
    void moveShippingLinesToHistory();
    void moveProductsToHistory();
    void moveBoxScansToHistory();
    void moveBoxTableToHistory();
    void deleteMarkedShippingLines();
    void deleteAllShippingLines();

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

    std::unique_ptr<Ui::MainWindow> ui;
    QList<QLabel *> m_panels;
    QProcess *m_remoteClient = nullptr;
    QString m_lastPendingForm;
    bool m_loggedIn = false;
};
