#pragma once

#include <QDialog>

// The connection form: the central database's connection values, tested and saved.
class TFrmConnect : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConnect(QWidget *parent = nullptr);
};

// Shows the connection form modally and discards it when it closes.
void ShowConnectForm(QWidget *parent);
