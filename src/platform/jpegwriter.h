#pragma once

#include <QImage>
#include <QString>

// JPEG pictures through libjpeg's standard compress and decompress calls. A libjpeg failure is reported
// as "JPEG error #<code>" instead of ending the program, as libjpeg's own handler would.
namespace JpegCodec {

bool write(const QImage &image, const QString &path, int quality, QString *error);
QImage read(const QString &path, QString *error);

} // namespace JpegCodec
