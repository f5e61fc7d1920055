// Copies an OpenType face out of its file (a collection or a single face) with a
// rebuilt character map and its own family name, and registers it with the program.
#include "ReportFontFace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <vector>

namespace kvl::ReportFontFace {

namespace {

// Codes that share their glyph with a character of a higher code: radicals with their
// ideographs, the tab and the line ends with the blank.
bool sharesGlyph(quint32 code)
{
    return (code < 0x20 && code != 0x09) || (code >= 0x7F && code < 0xA0) || (code >= 0x2E80 && code <= 0x2FDF);
}

// Part of the cached copy's name: a copy made by an earlier rule is not reused.
constexpr int kCopyRule = 3;

struct Bytes
{
    const uchar *data;
    qint64 size;
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= size; }
    quint16 u16(qint64 at) const { return quint16(data[at] << 8 | data[at + 1]); }
    quint32 u32(qint64 at) const { return quint32(data[at]) << 24 | quint32(data[at + 1]) << 16 | quint32(data[at + 2]) << 8 | data[at + 3]; }
};

void put16(QByteArray &out, quint32 v)
{
    out.append(char(v >> 8)).append(char(v));
}

void put32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// Reads the Unicode map of a cmap table: the full-range subtable where there is one,
// else the basic-plane one. Empty when neither can be read.
std::map<quint32, quint32> readCmap(const Bytes &b, qint64 at, qint64 len)
{
    std::map<quint32, quint32> map;
    if (!b.has(at, 4) || len < 4)
        return map;
    const int n = b.u16(at + 2);
    qint64 full = -1, basic = -1;
    for (int i = 0; i < n && b.has(at + 4 + 8 * i, 8); ++i) {
        const int platform = b.u16(at + 4 + 8 * i), encoding = b.u16(at + 6 + 8 * i);
        const qint64 sub = at + b.u32(at + 8 + 8 * i);
        if (!b.has(sub, 2))
            continue;
        const int format = b.u16(sub);
        if (format == 12 && ((platform == 3 && encoding == 10) || (platform == 0 && encoding == 4)))
            full = sub;
        else if (format == 4 && ((platform == 3 && encoding == 1) || (platform == 0 && encoding == 3)))
            basic = sub;
    }
    if (full >= 0 && b.has(full, 16)) {
        const quint32 groups = b.u32(full + 12);
        if (!b.has(full + 16, qint64(groups) * 12))
            return map;
        for (quint32 g = 0; g < groups; ++g) {
            const qint64 p = full + 16 + qint64(g) * 12;
            const quint32 first = b.u32(p), last = b.u32(p + 4), glyph = b.u32(p + 8);
            for (quint32 c = first; c <= last && c <= 0x10FFFF; ++c)
                map[c] = glyph + (c - first);
        }
        return map;
    }
    if (basic >= 0 && b.has(basic, 14)) {
        const int segs = b.u16(basic + 6) / 2;
        const qint64 ends = basic + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
        if (!b.has(ends, qint64(8) * segs + 2))
            return map;
        for (int s = 0; s < segs; ++s) {
            const quint32 end = b.u16(ends + 2 * s), start = b.u16(starts + 2 * s);
            const quint16 delta = b.u16(deltas + 2 * s), range = b.u16(ranges + 2 * s);
            for (quint32 c = start; c <= end && c != 0xFFFF; ++c) {
                quint32 glyph = 0;
                if (range == 0) {
                    glyph = quint16(c + delta);
                } else {
                    const qint64 p = ranges + 2 * s + range + 2 * (c - start);
                    if (!b.has(p, 2))
                        break;
                    glyph = b.u16(p);
                    if (glyph)
                        glyph = quint16(glyph + delta);
                }
                if (glyph)
                    map[c] = glyph;
            }
        }
    }
    return map;
}

// The font engine draws a tab the font has no glyph for with the blank's glyph, so a
// PDF would name the blank a tab (the lower code) and text read back would lose its
// blanks. The tab gets a glyph that no character reaches and no text draws.
void giveTabItsOwnGlyph(std::map<quint32, quint32> &map, quint32 glyphCount)
{
    std::vector<bool> used(glyphCount, false);
    for (const auto &[code, glyph] : map) {
        if (glyph < glyphCount)
            used[glyph] = true;
    }
    for (quint32 g = glyphCount; g-- > 1;) {
        if (!used[g]) {
            map[0x09] = g;
            return;
        }
    }
}

QByteArray writeCmap(const std::map<quint32, quint32> &map)
{
    QByteArray groups;
    quint32 count = 0, first = 0, last = 0, glyph = 0;
    bool open = false;
    auto flush = [&] {
        if (!open)
            return;
        put32(groups, first), put32(groups, last), put32(groups, glyph);
        ++count;
    };
    for (const auto &[code, g] : map) {
        if (sharesGlyph(code))
            continue;
        if (open && code == last + 1 && g == glyph + (code - first)) {
            last = code;
            continue;
        }
        flush();
        first = last = code, glyph = g, open = true;
    }
    flush();
    QByteArray out;
    // One subtable, listed as Unicode full range and as Windows full range. Without
    // a Unicode-platform entry the font reader makes up a map of its own from glyph
    // names, which a CID font does not have.
    put16(out, 0), put16(out, 2);
    put16(out, 0), put16(out, 4), put32(out, 20);
    put16(out, 3), put16(out, 10), put32(out, 20);
    put16(out, 12), put16(out, 0);
    put32(out, 16 + groups.size()), put32(out, 0), put32(out, count);
    return out + groups;
}

QByteArray nameRecordText(const QString &s)
{
    QByteArray out;
    for (QChar c : s)
        put16(out, c.unicode());
    return out;
}

QByteArray writeName(const QString &family, bool bold)
{
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    QString postscript = family + QLatin1Char('-') + style;
    postscript.remove(QLatin1Char(' '));
    const QList<QPair<int, QString>> records = {{1, family}, {2, style}, {4, family + QLatin1Char(' ') + style}, {6, postscript}};
    QByteArray head, strings;
    put16(head, 0), put16(head, quint32(records.size())), put16(head, quint32(6 + 12 * records.size()));
    for (const auto &[id, text] : records) {
        const QByteArray t = nameRecordText(text);
        put16(head, 3), put16(head, 1), put16(head, 0x409), put16(head, quint32(id));
        put16(head, quint32(t.size())), put16(head, quint32(strings.size()));
        strings += t;
    }
    return head + strings;
}

quint32 checksum(const QByteArray &t)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k)
            v = v << 8 | (i + k < t.size() ? uchar(t[i + k]) : 0);
        sum += v;
    }
    return sum;
}

// The face `index` of `path` with the new map and name, as a single-face file.
QByteArray copyFace(const QString &path, int index, const QString &family, bool bold)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    const Bytes b{mapped, file.size()};
    qint64 face = 0;
    if (b.has(0, 12) && b.u32(0) == 0x74746366) { // 'ttcf'
        if (index < 0 || quint32(index) >= b.u32(8) || !b.has(12 + 4 * index, 4))
            return {};
        face = b.u32(12 + 4 * index);
    }
    if (!b.has(face, 12))
        return {};
    const int tables = b.u16(face + 4);
    struct Table
    {
        quint32 tag;
        QByteArray data;
    };
    quint32 glyphCount = 0;
    for (int i = 0; i < tables; ++i) {
        const qint64 rec = face + 12 + 16 * i;
        if (b.has(rec, 16) && b.u32(rec) == 0x6D617870 && b.has(b.u32(rec + 8), 6)) // 'maxp'
            glyphCount = b.u16(b.u32(rec + 8) + 4);
    }
    QList<Table> out;
    for (int i = 0; i < tables; ++i) {
        const qint64 rec = face + 12 + 16 * i;
        if (!b.has(rec, 16))
            return {};
        const quint32 tag = b.u32(rec), at = b.u32(rec + 8), len = b.u32(rec + 12);
        if (!b.has(at, len))
            return {};
        if (tag == 0x636D6170) { // 'cmap'
            auto map = readCmap(b, at, len);
            if (map.empty())
                return {};
            giveTabItsOwnGlyph(map, glyphCount);
            out.append({tag, writeCmap(map)});
        } else if (tag == 0x6E616D65) { // 'name'
            out.append({tag, writeName(family, bold)});
        } else if (tag != 0x44534947) { // a signature no longer matches
            out.append({tag, QByteArray(reinterpret_cast<const char *>(mapped + at), len)});
        }
    }
    std::sort(out.begin(), out.end(), [](const Table &x, const Table &y) { return x.tag < y.tag; });
    QByteArray font;
    put32(font, b.u32(face));
    put16(font, quint32(out.size()));
    int power = 1, log = 0;
    while (power * 2 <= out.size())
        power *= 2, ++log;
    put16(font, quint32(16 * power)), put16(font, quint32(log)), put16(font, quint32(16 * (out.size() - power)));
    quint32 at = quint32(12 + 16 * out.size());
    for (const Table &t : out) {
        put32(font, t.tag), put32(font, checksum(t.data)), put32(font, at), put32(font, quint32(t.data.size()));
        at += quint32((t.data.size() + 3) & ~3);
    }
    for (const Table &t : out)
        font += t.data + QByteArray((4 - t.data.size() % 4) % 4, '\0');
    return font;
}

// The copy's family when the font database took it, else the system's.
QString registered(int id, const QString &copyFamily, const QString &family)
{
    return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(copyFamily) ? copyFamily : family;
}

QString make(const QString &family, bool bold)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return family;
    FcChar8 *file = nullptr, *found = nullptr;
    int index = 0, weight = 0;
    QString path;
    // Only the face asked for is copied: a fallback of another family would change the look.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch
        && QString::fromUtf8(reinterpret_cast<const char *>(found)) == family
        && FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch
        && FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch && (weight >= FC_WEIGHT_BOLD) == bold)
        path = QString::fromUtf8(reinterpret_cast<const char *>(file));
    FcPatternDestroy(match);
    if (path.isEmpty())
        return family;

    const QString copyFamily = QStringLiteral("Kvl ") + family;
    const QFileInfo source(path);
    // Shared by every program of the system that prints reports (the tools and tests too).
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Kavelo/fonts");
    const QString stem = QStringLiteral("%1-%2-").arg(QString(copyFamily).remove(QLatin1Char(' ')), bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
    const QString target = QStringLiteral("%1/%2%3-%4-%5.otf")
                               .arg(dir, stem)
                               .arg(kCopyRule)
                               .arg(source.size())
                               .arg(source.lastModified().toSecsSinceEpoch());
    if (!QFileInfo::exists(target)) {
        // Copies of an earlier rule or of a replaced system font are of no more use.
        for (const QFileInfo &old : QDir(dir).entryInfoList({stem + QStringLiteral("*.otf")}, QDir::Files))
            QFile::remove(old.absoluteFilePath());
        const QByteArray data = copyFace(path, index, copyFamily, bold);
        if (data.isEmpty())
            return family;
        QSaveFile out(target);
        if (!QDir().mkpath(dir) || !out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
            // No cache to keep it in (a read-only home): the copy is held in memory
            // for this run, which still prints text that reads back right.
            return registered(QFontDatabase::addApplicationFontFromData(data), copyFamily, family);
        }
    }
    // Registered by its path, the face is read from the file as needed, not held in memory.
    return registered(QFontDatabase::addApplicationFont(target), copyFamily, family);
}

} // namespace

QString extractable(const QString &family, bool bold)
{
    static QHash<QString, QString> made;
    const QString key = family + (bold ? QStringLiteral("|b") : QStringLiteral("|r"));
    const auto it = made.constFind(key);
    if (it != made.constEnd())
        return it.value();
    return made.insert(key, make(family, bold)).value();
}

} // namespace kvl::ReportFontFace
