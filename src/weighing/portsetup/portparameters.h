#pragma once

#include "frame/scaleportsettings.h"
#include "weighing/indicator/indicatorport.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The port set-up's part of the parameters: the screen's port controls and the parameter files.
namespace PortParameters {

// The screen's hidden port controls for one indicator, as the screen shows them.
struct PortParameterFields
{
    QString Port;
    QString Baud;
    QString Parity;
    QString DataBits;
    QString StopBits;
    QString TimeOut;
    QString ReadNum;
    QString ReceiveNumber;
    QString StartTag;
    QString SpaceNumber;
    QString ValidNumber;
    bool normalOrder = true; // 正序 selected
    bool ascii = true;       // ASCII码 selected

    static PortParameterFields fromSettings(const ScalePortSettings &settings);
};

// 保存参数: the 1# fields into `port1`, then `writePortSettings` (the data module's). A field that holds
// no integer is shown as an error and nothing is changed or written. False when nothing was written.
bool savePortFields(QWidget *parent, const PortParameterFields &fields, ScalePortSettings &port1,
                    const std::function<bool()> &writePortSettings);

// Reads [PortParams] of an indicator parameter file into `port1`; missing keys (or a missing file) get
// the defaults of an unknown indicator. False when the file does not exist.
bool readParameterFile(const QString &path, ScalePortSettings &port1);

// 导入参数: asks for a .Pam file and imports it into `port1` and the 1# fields. Cancelling changes nothing.
bool importParameterFile(QWidget *parent, ScalePortSettings &port1, PortParameterFields &fields);

} // namespace PortParameters
