#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// A compound document (the container of Office 97 files) holding one stream in its root storage,
// written with 512-byte sectors. Streams shorter than 4096 bytes are padded to that size so that
// they live in ordinary sectors; the formats kept in them end in their own end record.
namespace CompoundDocument {

bool write(QIODevice &device, const QString &streamName, const QByteArray &stream, QString *error);

} // namespace CompoundDocument
