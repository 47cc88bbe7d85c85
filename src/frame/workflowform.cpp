/*
 * Creates the frameless background widget inside the main window's MDI area, shown maximized.
 */
#include "frame/workflowform.h"

#include "frame/mainwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TFrmWorkFlow::TFrmWorkFlow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmWorkFlow"));
    setWindowTitle(QStringLiteral("工作流程"));
}

TFrmWorkFlow *CreateWorkFlowWindow(TFrmMain *mainWindow)
{
    auto *form = new TFrmWorkFlow;
    // addSubWindow reparents the form, so the subwindow and the MDI area own it, not the caller.
    QMdiSubWindow *sub = mainWindow->mdiArea()->addSubWindow(form, Qt::FramelessWindowHint);
    sub->showMaximized();
    return form;
}
