#pragma once

#include <QWidget>

class TFrmMain;

// The background child window of the main window.
class TFrmWorkFlow : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmWorkFlow(QWidget *parent = nullptr);
};

// Creates the background window once, as a child of the main window's document area.
TFrmWorkFlow *CreateWorkFlowWindow(TFrmMain *mainWindow);
