#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// A compound document (the container of Office 97 files) holding one stream in its root storage,
// written with 512-byte sectors. Streams shorter than 4096 bytes are padded to that size so that
// they live in ordinary sectors; the formats kept in them end in their own end record.
namespace CompoundDocument {

bool write(QIODevice &device, const QString &streamName, const QByteArray &stream, QString *error);

// The same for a stream written piece by piece: `writeStream` writes exactly `streamSize` bytes to the
// device (false when a write failed), so a large stream need never be held whole.
bool write(QIODevice &device, const QString &streamName, qint64 streamSize,
           const std::function<bool(QIODevice &device)> &writeStream, QString *error);

} // namespace CompoundDocument
