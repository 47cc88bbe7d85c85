/*
 * Writes a compound document whose root holds one stream, in a fixed layout: header, stream
 * sectors from sector 0, one directory sector, the allocation-table sectors, then the extension
 * sectors. Sizes come first: the stream is padded to at least 4096 bytes, and the table and
 * extension sector counts are grown until they cover themselves. Header, directory, table and
 * extension list are then built in memory and written around the stream, which the caller may
 * supply piece by piece.
 */
#include "platform/compounddocument.h"
#include "platform/littleendian.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace CompoundDocument {

namespace {

constexpr int kSector = 512;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kHeaderDifat = 109;
constexpr int kIdsPerSector = kSector / 4;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

using LittleEndian::u16;
using LittleEndian::u32;

// Builds one 128-byte directory entry: 64 bytes of UTF-16 name, its length, type, colour, two
// siblings, child, 36 zeroed bytes, start sector and size in two halves.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    QByteArray utf16;
    for (QChar ch : name)
        u16(utf16, ch.unicode());
    e += utf16;
    e += QByteArray(64 - utf16.size(), '\0');
    // The +2 counts the terminating null: "Root Entry" has 10 characters, 20 bytes, stored as 22;
    // an unnamed entry stores 0.
    u16(e, name.isEmpty() ? 0 : quint16(utf16.size() + 2));
    e += char(type);
    e += char(type == 0 ? 0 : 1); // black
    u32(e, kNoStream);            // left sibling
    u32(e, kNoStream);            // right sibling
    u32(e, child);
    e += QByteArray(16 + 4 + 8 + 8, '\0'); // class id, state bits, creation and change times
    u32(e, start);
    u32(e, size);
    u32(e, 0); // high half of the size
    return e;
}

} // namespace

bool write(QIODevice &device, const QString &streamName, const QByteArray &stream, QString *error)
{
    return write(
        device, streamName, stream.size(),
        [&stream](QIODevice &out) { return out.write(stream) == stream.size(); }, error);
}

bool write(QIODevice &device, const QString &streamName, qint64 dataSize,
           const std::function<bool(QIODevice &device)> &writeStream, QString *error)
{
    // E.g. 1000 bytes of data make a stream size of 4096, 8 sectors, so the directory is sector 8.
    const qint64 streamSize = std::max<qint64>(dataSize, kMiniStreamCutoff);
    const quint32 streamSectors = quint32((streamSize + kSector - 1) / kSector);
    const quint32 dirSector = streamSectors;

    // The allocation table covers its own sectors and those of the extension list, so grow both
    // until they cover everything.
    quint32 fatSectors = 0, difatSectors = 0;
    // With 8 stream sectors: 9 sectors need 1 table sector; 10 sectors still need 1, so the loop
    // stops with one table sector and no extension.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const quint32 needDifat =
            needFat > kHeaderDifat ? (needFat - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    QByteArray header;
    header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0');
    u16(header, 0x003E); // minor version
    u16(header, 0x0003); // major version: 512-byte sectors
    u16(header, 0xFFFE); // little-endian
    u16(header, 9);      // sector shift
    u16(header, 6);      // mini sector shift
    header += QByteArray(6, '\0');
    u32(header, 0); // directory sectors (always 0 in version 3)
    u32(header, fatSectors);
    u32(header, dirSector);
    u32(header, 0); // transactions
    u32(header, kMiniStreamCutoff);
    u32(header, kEndOfChain); // no mini allocation table
    u32(header, 0);
    // The header points to the first extension sector, or ends the chain when there is none.
    u32(header, difatSectors ? firstDifat : kEndOfChain);
    u32(header, difatSectors);
    // The header lists the first 109 table sectors and marks the rest of its slots free.
    for (quint32 i = 0; i < kHeaderDifat; ++i)
        u32(header, i < fatSectors ? firstFat + i : kFree);

    QByteArray dir;
    // The root's child is entry 1, the stream; the two empty entries fill the 512-byte directory
    // sector with four entries of 128 bytes.
    dir += directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    // The size recorded is the padded size, so a reader sees at least 4096 bytes, the zero padding
    // included.
    dir += directoryEntry(streamName, 2, kNoStream, 0, quint32(streamSize));
    dir += directoryEntry({}, 0, kNoStream, 0, 0);
    dir += directoryEntry({}, 0, kNoStream, 0, 0);

    QByteArray fat;
    fat.reserve(int(fatSectors) * kSector);
    // The stream's sectors are chained in order, the last one ending its chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        u32(fat, i + 1 < streamSectors ? i + 1 : kEndOfChain);
    u32(fat, kEndOfChain); // the directory
    for (quint32 i = 0; i < fatSectors; ++i)
        u32(fat, kFatSector);
    for (quint32 i = 0; i < difatSectors; ++i)
        u32(fat, kDifatSector);
    // The rest of the table is filled with 0xFF bytes, which mark those ids free.
    fat += QByteArray(int(fatSectors) * kSector - fat.size(), '\xFF');

    QByteArray difat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < kIdsPerSector - 1; ++i) {
            const quint32 fatIndex = kHeaderDifat + d * (kIdsPerSector - 1) + i;
            u32(difat, fatIndex < fatSectors ? firstFat + fatIndex : kFree);
        }
        // The last slot of each extension sector links to the next one or ends the chain.
        u32(difat, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }

    // Zeros fill the stream to the end of its sectors: 1000 bytes of data get 3096.
    const QByteArray padding(int(qint64(streamSectors) * kSector - dataSize), '\0');
    const qint64 start = device.pos();
    bool ok = device.write(header) == header.size() && writeStream(device);
    // A stream that wrote other than it announced would leave a file no reader takes.
    ok = ok && (device.isSequential() || device.pos() - start == header.size() + dataSize);
    // The parts are written in the order of their sector numbers: padding closes the stream, then
    // directory, table and extension list.
    for (const QByteArray *part : std::initializer_list<const QByteArray *>{&padding, &dir, &fat, &difat})
        ok = ok && device.write(*part) == part->size();
    if (!ok && error)
        *error = device.errorString().isEmpty() ? QStringLiteral("写入的数据与预计的长度不符")
                                                : device.errorString();
    return ok;
}

} // namespace CompoundDocument
