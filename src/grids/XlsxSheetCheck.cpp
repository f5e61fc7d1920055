// The zip container's central directory gives the sheet's entry; its deflated data is
// inflated in pieces, counting the ends of rows, so no copy of the sheet is held.
#include "XlsxSheetCheck.h"

#include <QFile>

#include <cstring>
#include <zlib.h>

namespace kvl {

namespace {

// Little-endian readers for the zip headers: u16 joins two bytes, low byte first, and u32 joins
// two such halves.
quint32 u16(const uchar *p) { return quint32(p[0]) | quint32(p[1]) << 8; }
quint32 u32(const uchar *p) { return u16(p) | u16(p + 2) << 16; }

} // namespace

// Finds the sheet's entry in the central directory, checks its local header, then streams the
// entry's data through scan, which counts row ends and keeps the sheet's tail.
qint64 xlsxCompleteSheetRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return -1;
    const qint64 size = file.size();
    const uchar *data = file.map(0, size);
    if (!data)
        return -1;

    // End of central directory: 22 bytes and a comment of at most 65,535.
    qint64 end = size - 22;
    // The end record has to start within the last 22 + 65,535 bytes, so the backward search for
    // its signature stops there rather than reading the whole file.
    const qint64 lowest = qMax<qint64>(0, size - 22 - 65535);
    while (end >= lowest && u32(data + end) != 0x06054b50)
        --end;
    if (end < lowest)
        return -1;
    // The record gives the number of central-directory entries at offset 10 and the directory's
    // start offset at 16.
    const quint32 entries = u16(data + end + 10);
    qint64 at = u32(data + end + 16);

    static const char kSheet[] = "xl/worksheets/sheet1.xml";
    const qsizetype nameSize = qsizetype(sizeof kSheet - 1);
    for (quint32 i = 0; i < entries; ++i) {
        if (at + 46 > size || u32(data + at) != 0x02014b50)
            return -1;
        const quint32 method = u16(data + at + 10);
        const quint32 packed = u32(data + at + 20), unpacked = u32(data + at + 24);
        const quint32 nameLength = u16(data + at + 28);
        // Each central entry is 46 fixed bytes followed by its name, extra field and comment, so
        // skip is how far the next entry lies beyond those 46.
        const quint32 skip = nameLength + u16(data + at + 30) + u16(data + at + 32);
        const qint64 local = u32(data + at + 42);
        if (at + 46 + nameLength > size)
            return -1;
        if (qsizetype(nameLength) != nameSize || std::memcmp(data + at + 46, kSheet, nameSize) != 0) {
            at += 46 + skip;
            continue;
        }
        if (local + 30 > size || u32(data + local) != 0x04034b50)
            return -1;
        // The local header's own name and extra lengths can differ from the central entry's, so
        // the data start is worked out from the local header's fields.
        const qint64 start = local + 30 + u16(data + local + 26) + u16(data + local + 28);
        // Only stored (0) and deflated (8) entries are read; any other method gives -1.
        if (start + packed > size || (method != 8 && method != 0))
            return -1;

        static const QByteArray kRowEnd("</row>");
        static const QByteArray kSheetEnd("</worksheet>");
        qint64 rows = 0;
        QByteArray carry;   // the last bytes of the piece before, for a row end split between pieces
        QByteArray last;    // the last bytes of the sheet so far
        quint64 total = 0;
        auto scan = [&](const char *piece, qsizetype n) {
            const QByteArray seen = carry + QByteArray::fromRawData(piece, n);
            for (qsizetype p = seen.indexOf(kRowEnd); p >= 0; p = seen.indexOf(kRowEnd, p + kRowEnd.size()))
                ++rows;
            // Keeping one byte fewer than "</row>" catches a tag split across pieces, such as
            // "</ro" then "w>", yet a tag fully inside the carry, already counted, is never
            // counted twice.
            carry = seen.right(kRowEnd.size() - 1);
            last = (last + seen.right(32)).right(32);
            total += quint64(n);
        };
        if (method == 0) {
            scan(reinterpret_cast<const char *>(data + start), packed);
        } else {
            z_stream z{};
            // Negative window bits select raw deflate with no zlib header, which is how zip stores
            // deflated data.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return -1;
            z.next_in = const_cast<Bytef *>(data + start);
            z.avail_in = packed;
            QByteArray out(1 << 18, Qt::Uninitialized);
            int rc = Z_OK;
            // Z_OK means more output may follow; Z_STREAM_END ends the loop, and any other code
            // also ends it and leads to -1 below.
            while (rc == Z_OK) {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc == Z_OK || rc == Z_STREAM_END)
                    scan(out.constData(), out.size() - qsizetype(z.avail_out));
            }
            inflateEnd(&z);
            if (rc != Z_STREAM_END)
                return -1;
        }
        // A cut-short sheet fails either on size, as the inflated total differs from the recorded
        // one, or on content, as its text no longer ends with the closing worksheet tag.
        if (total != unpacked || !last.trimmed().endsWith(kSheetEnd))
            return -1;
        return rows;
    }
    return -1;
}

} // namespace kvl
