#pragma once

#include "weighing/portsetup/portsetupform.h"

namespace Ui {
class SimplePortSetupForm;
}

// 串口通迅设置（简单）: the main indicator's port and model; the model's parameter file supplies the serial
// parameters and the frame format. The detailed page lies beneath the panel, out of reach.
class SimplePortSetupForm : public PortSetupForm
{
    Q_OBJECT
public:
    explicit SimplePortSetupForm(QWidget *parent = nullptr);
    ~SimplePortSetupForm() override;

    // Runs whenever the form is shown.
    void loadSettings();
    // 确认: the indicator count and models into [DB], the models' files, the ports. The form stays open.
    bool confirmSetup();
    void cancelSetup();
    // 选择并导入仪表参数: the ticked indicators' model files into ScalePort1/ScalePort2.
    bool importParameters() override;
    // 保存仪表参数: the panel's ports into both indicators and ConfigFile.ini.
    bool saveParameters() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The model files of the ticked indicators read into the given settings; false (shown) on a broken file.
    bool importModels(ScalePortSettings &port1, ScalePortSettings &port2);
    bool writeDbKeys(const QString &type, const QString &meter1, const QString &meter2);

    Ui::SimplePortSetupForm *panel;
};

// Runs the simple port set-up modally (the main window's "串口通迅设置（简单）" in the full build).
void ShowSimplePortSetup(QWidget *parent);
