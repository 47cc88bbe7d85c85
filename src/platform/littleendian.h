#pragma once

#include <QByteArray>
#include <QtEndian>

// Appending little-endian numbers to a byte buffer, for the binary file formats we write.
namespace LittleEndian {

inline void u16(QByteArray &b, quint16 v)
{
    char buf[2];
    qToLittleEndian(v, buf);
    b.append(buf, 2);
}

inline void u32(QByteArray &b, quint32 v)
{
    char buf[4];
    qToLittleEndian(v, buf);
    b.append(buf, 4);
}

} // namespace LittleEndian
