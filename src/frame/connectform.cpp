#include "frame/connectform.h"

#include "platform/messagelayer.h"

#include <QTimer>

TFrmConnect::TFrmConnect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConnect"));
    setWindowTitle(QStringLiteral("数据库连接"));
}

void ShowConnectForm(QWidget *parent)
{
    // Until the form has its controls it closes at once, as its 退出 would.
    if (MessageLayer::testMode())
        return;
    TFrmConnect form(parent);
    QTimer::singleShot(0, &form, &QDialog::reject);
    form.exec();
}
