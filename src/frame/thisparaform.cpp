/*
 * Opens the station parameter dialog modally outside test mode; a zero-delay timer rejects it as
 * soon as exec's event loop runs, so exec returns at once.
 */
#include "frame/thisparaform.h"

#include "platform/messagelayer.h"

#include <QTimer>

TFrmThisPara::TFrmThisPara(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmThisPara"));
    setWindowTitle(QStringLiteral("本站系统参数"));
}

void ShowThisParaForm(QWidget *parent)
{
    if (MessageLayer::testMode())
        return;
    TFrmThisPara form(parent);
    QTimer::singleShot(0, &form, &QDialog::reject);
    form.exec();
}
