#include "frame/mainwindow.h"

#include "frame/sharedstate.h"

#include <QMdiArea>
#include <QStatusBar>

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Ponderix"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);
    statusBar()->showMessage(Shared().VersionText);
}
