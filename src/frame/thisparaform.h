#pragma once

#include <QDialog>

// The station form: this station's number, name, type, unit and port among the free stations.
class TFrmThisPara : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmThisPara(QWidget *parent = nullptr);
};

void ShowThisParaForm(QWidget *parent);
