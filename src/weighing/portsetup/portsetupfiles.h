#pragma once

#include "frame/scaleportsettings.h"

#include <QString>
#include <QStringList>

class QWidget;

// The indicator parameter files (PortParams\<model>.Pam) that the two port set-up forms offer.
namespace CommSetupFiles {

// The file names the detailed set-up's model box lists, in its order.
QStringList detailedModelFiles();
// The models of the simple set-up; only these texts lead to a file there.
QStringList simpleModels();

// Program folder + "PortParams\" + file name.
QString parameterFilePath(const QString &fileName);

// The [PortParams] protocol an unknown indicator gets on the detailed form and as the second indicator.
inline const QString kDefaultProtocl = QStringLiteral("4800,Even,7,1");
// What the simple form gives its main indicator when the model file names no protocol.
inline const QString kMainIndicatorProtocl = QStringLiteral("4800,None,8,1");

// Reads [PortParams] of the file (none when `path` is empty) into `port` (TimeOut, ReceiveNumber, StartTag,
// SpaceNumber, ValidNumber, StoreFormat, Serial, Protocl); a missing file or key gets the defaults of an
// unknown indicator, with `protoclDefault` for a missing Protocl. A number key (or TimeOut) whose text is no
// integer is shown and `port` is left as it was: false then.
bool loadParameterFile(QWidget *parent, const QString &path, ScalePortSettings &port,
                       const QString &protoclDefault = kDefaultProtocl);

} // namespace CommSetupFiles
