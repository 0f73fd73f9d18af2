/*
 * Builds and reads the extension protocol's frames. makeFrame wraps a builder's payload in the
 * sync pair, the code and checkSum16, while one layout table gives each reply code its fixed part
 * and count rule. layoutOf indexes that table once, and frameLength and isWhole apply its rules to
 * raw bytes and payloads for the reply cutter and the desk. The decoders read fields through
 * readBE, which yields 0 for any field past the payload's end, so a short payload decodes to zeros
 * rather than failing.
 */
#include "ExtendProtocol.h"

#include "ExtendWords.h"

#include <QVector>
#include <QtEndian>

#include <cstring>

quint16 ExtendProtocol::checkSum16(const char* data, int length)
{
    // A null buffer or a length of 0 or less gives 0, the same as an empty sum.
    if (!data || length <= 0)
        return 0;
    const auto* bytes = reinterpret_cast<const quint8*>(data);
    quint32 sum = 0;
    int i = 0;
    // Bytes pair low byte first: FF FF 01 00 adds 0xFFFF and 0x0001 to 0x10000, which the final
    // loop folds to 0x0001.
    for (; i + 1 < length; i += 2) {
        sum += quint32(bytes[i]) | (quint32(bytes[i + 1]) << 8);
        // Fold as we go so that a long buffer cannot overflow the 32-bit sum; the folded
        // result is the same as folding once at the end.
        if (sum > 0xFFFF0000u)
            sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // With an odd length, the last byte counts as a word whose high byte is zero.
    if (i < length)
        sum += bytes[i];
    // One fold can carry again (0x1FFFF folds to 0x10000, then to 0x0001), so this is a loop.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(sum);
}

QByteArray ExtendProtocol::makeFrame(quint8 code, const QByteArray& payload)
{
    QByteArray frame;
    // Five bytes beyond the payload: the sync pair, the code and the two checksum bytes.
    frame.reserve(payload.size() + 5);
    frame.append(char(0x10));
    frame.append(char(0x02));
    frame.append(char(code));
    frame.append(payload);
    // The sum covers the sync pair and the code as well as the payload: code 01 with no payload
    // sums 0x0210 + 0x01 = 0x0211, giving the frame 10 02 01 11 02.
    const quint16 sum = checkSum16(frame.constData(), frame.size());
    frame.append(char(sum & 0xFF));
    frame.append(char(sum >> 8));
    return frame;
}

void ExtendProtocol::appendBE(QByteArray& out, quint64 value, int bytes)
{
    // A width outside 1 to 8 appends nothing.
    if (bytes <= 0 || bytes > 8)
        return;
    uchar be[8];
    // All eight big-endian bytes are written and only the last `bytes` kept, so high bytes are
    // cut: 0x1234 at width 1 appends 34, at width 2 appends 12 34.
    qToBigEndian(value, be);
    out.append(reinterpret_cast<const char*>(be) + 8 - bytes, bytes);
}

QByteArray ExtendProtocol::playbackPayload(quint8 kind, quint8 action, quint32 name)
{
    QByteArray p;
    p.append(char(kind));
    p.append(char(action));
    appendBE(p, name, 4);
    return p;
}

QByteArray ExtendProtocol::recordPayload(quint8 action, quint32 name)
{
    QByteArray p;
    p.append(char(action));
    appendBE(p, name, 4);
    return p;
}

QByteArray ExtendProtocol::namePayload(quint32 name)
{
    QByteArray p;
    appendBE(p, name, 4);
    return p;
}

QByteArray ExtendProtocol::setIpPayload(quint32 ip, quint32 mask, quint32 gateway)
{
    QByteArray p;
    appendBE(p, ip, 4);
    appendBE(p, mask, 4);
    appendBE(p, gateway, 4);
    return p;
}

QByteArray ExtendProtocol::getPulsePayload(quint8 wait, quint8 count)
{
    QByteArray p;
    p.append(char(wait));
    p.append(char(count));
    return p;
}

QByteArray ExtendProtocol::setPulsePayload(quint64 width, quint16 count)
{
    QByteArray p;
    appendBE(p, width, 8);
    appendBE(p, count, 2);
    return p;
}

quint64 ExtendProtocol::readBE(const QByteArray& data, int at, int bytes)
{
    // A negative offset, a width outside 1 to 8, or a field not lying wholly inside the data reads
    // as 0.
    if (at < 0 || bytes <= 0 || bytes > 8 || data.size() - at < bytes)
        return 0;
    // Right-aligned in eight big-endian bytes, any width from 1 to 8 reads as one quint64.
    uchar be[8] = {};
    // Example: width 2 at offset 1 of AA 12 34 copies 12 34 into the last two slots, reading
    // 0x1234.
    std::memcpy(be + 8 - bytes, data.constData() + at, size_t(bytes));
    return qFromBigEndian<quint64>(be);
}

double ExtendProtocol::readDouble(const QByteArray& data, int at)
{
    if (at < 0 || data.size() - at < 8)
        return 0;
    // Fewer than eight bytes left reads as 0.
    return qFromBigEndian<double>(data.constData() + at);
}

const QList<ExtendProtocol::Layout>& ExtendProtocol::layouts()
{
    // A function-local static built once; its elements stay in place for the program's life, which
    // the pointers layoutOf keeps rely on. Fixed parts match the decoders' offsets, e.g. 11 for
    // the leap second (2 + 2 + 3 + 4) and 27 for the timing reply (7 + two moments of 10).
    static const QList<Layout> table = {
        {COST_GetStatus, 1},
        {COST_Playback, 6},
        {COST_Record, 5},
        {COST_GetVolume, 8},
        {COST_GetRecords, 4, Count::Announced, 4},
        {COST_DeleteRecord, 4},
        {COST_DeviceCheck, 4},
        {COST_SetIp, 12},
        {COST_Format, 0},
        {COST_GetPulse, 27},
        {COST_GetLeapSecond, 11},
        {COST_SetPulse, 10},
        {COST_GetEphComposite, kCompositeSize},
        {COST_GetEphCivil, 1, Count::Set, kB3ISize},
        {COST_GetEphMilitary, 1, Count::Set, kB3ASize},
        {COST_CmdError, 1},
    };
    return table;
}

const ExtendProtocol::Layout* ExtendProtocol::layoutOf(quint8 code)
{
    // 256 slots cover every quint8, so at() never goes out of range; codes absent from the table
    // stay null.
    static const QVector<const Layout*> byCode = [] {
        QVector<const Layout*> index(256, nullptr);
        for (const Layout& l : layouts())
            index[l.code] = &l;
        return index;
    }();
    return byCode.at(code);
}

int ExtendProtocol::replySize(quint8 code)
{
    const Layout* l = layoutOf(code);
    // COST_Format also has a fixed part of 0, so only layoutOf tells a missing layout from an
    // empty one.
    return l ? l->fixed : 0;
}

namespace {
// The largest set a reply carries whole; a larger one comes in several replies.
constexpr int kWholeSet = 6;
// A count byte above this is a status byte alone, with no records behind it.
constexpr int kStatusAbove = 64;
} // namespace

bool ExtendProtocol::isWhole(quint8 code, const QByteArray& payload)
{
    const Layout* l = layoutOf(code);
    // A code without a layout, or a payload shorter than the fixed part, is never whole.
    if (!l || payload.size() < l->fixed)
        return false;
    switch (l->count) {
    case Count::Fixed:
        return true;
    case Count::Announced: {
        // Read as signed, so a count of 0 or with the top bit set asks for no records; a count of
        // 2 needs 4 + 4 x 2 = 12 bytes.
        const qint64 count = qint32(readBE(payload, 0, 4));
        return count <= 0 || payload.size() >= l->fixed + l->record * count;
    }
    case Count::Set: {
        const int c = quint8(payload.at(0));
        // Counts above six pass at any size, as such a set comes in several replies or as a status
        // byte; a B3I set of 3 needs 1 + 3 x 210 = 631 bytes.
        return c > kWholeSet || payload.size() >= l->fixed + l->record * c;
    }
    }
    return false;
}

qint64 ExtendProtocol::frameLength(const char* frame, qint64 n, qint64 maxFrame)
{
    const Layout* l = layoutOf(quint8(frame[2]));
    if (!l)
        return -1;
    // For example 9 for the record list and 6 for an ephemeris set.
    const qint64 head = 5 + l->fixed; // sync pair, code, fixed part, checksum
    switch (l->count) {
    case Count::Fixed:
        return head;
    case Count::Announced: {
        if (n < head) // the count and the checksum: examined once both are in
            return 0;
        // Read unsigned here, so a top-bit count is huge and gives -2; a count of 2 gives 9 + 4 x
        // 2 = 17 bytes.
        const qint64 length = head + l->record * qint64(qFromBigEndian<quint32>(frame + 3));
        return length > maxFrame ? -2 : length;
    }
    case Count::Set: {
        if (n < head)
            return 0;
        const int c = quint8(frame[3]);
        // A count byte of 70 makes a 6-byte frame.
        if (c > kStatusAbove)
            return head;
        // A B3A set of 3 is 6 + 3 x 233 = 705 bytes. For a B3I set of 10 with 500 bytes at hand,
        // (500 - 6) / 210 = 2 whole records give 426 bytes, a length that grows as more bytes
        // come.
        if (c <= kWholeSet)
            return head + l->record * c;
        // A large set comes in several replies; each ends after the last whole record buffered.
        return head + l->record * ((n - head) / l->record);
    }
    }
    return -1;
}

namespace {
quint8 u8(const QByteArray& d, int at)
{
    return quint8(ExtendProtocol::readBE(d, at, 1));
}

quint16 u16(const QByteArray& d, int at)
{
    return quint16(ExtendProtocol::readBE(d, at, 2));
}

quint32 u32(const QByteArray& d, int at)
{
    return quint32(ExtendProtocol::readBE(d, at, 4));
}

ExtendProtocol::UtcMoment utcMoment(const QByteArray& d, int at)
{
    // Ten bytes: six single bytes, then a four-byte time of day at +6, so the moments at 7 and 17
    // end at byte 27.
    ExtendProtocol::UtcMoment m;
    m.year = u8(d, at);
    m.month = u8(d, at + 1);
    m.day = u8(d, at + 2);
    m.hour = u8(d, at + 3);
    m.minute = u8(d, at + 4);
    m.second = u8(d, at + 5);
    m.timeOfDay = u32(d, at + 6);
    return m;
}
} // namespace

bool ExtendProtocol::readsState(const QByteArray& payload)
{
    // A payload under one byte fails before the mode is read; otherwise ExtendWords::stateWord
    // must give a non-empty word for the mode.
    return payload.size() >= replySize(COST_GetStatus) && !ExtendWords::stateWord(deviceMode(payload)).isEmpty();
}

bool ExtendProtocol::readsRecordList(const QByteArray& payload)
{
    if (payload.size() < replySize(COST_GetRecords))
        return false;
    const qint64 count = qint32(readBE(payload, 0, 4));
    // The size must be exact: a count of 3 needs 16 bytes, and a negative count or one byte extra
    // fails.
    return count >= 0 && payload.size() == 4 + 4 * count;
}

qint8 ExtendProtocol::deviceMode(const QByteArray& payload)
{
    return qint8(u8(payload, 0));
}

ExtendProtocol::RunReply ExtendProtocol::playbackReply(const QByteArray& payload)
{
    RunReply r;
    r.kind = u8(payload, 0);
    r.result = u8(payload, 1);
    r.name = u32(payload, 2);
    return r;
}

ExtendProtocol::RecordReply ExtendProtocol::recordReply(const QByteArray& payload)
{
    RecordReply r;
    r.result = u8(payload, 0);
    r.name = u32(payload, 1);
    return r;
}

ExtendProtocol::Capacity ExtendProtocol::capacity(const QByteArray& payload)
{
    Capacity c;
    c.freeMegabytes = u32(payload, 0);
    c.totalMegabytes = u32(payload, 4);
    return c;
}

ExtendProtocol::RecordList ExtendProtocol::recordList(const QByteArray& payload)
{
    RecordList list;
    list.count = qint32(u32(payload, 0));
    // A count of 0 or less gives no names. Otherwise the names are capped by the bytes carried: a
    // count of 5 in a 12-byte payload gives (12 - 4) / 4 = 2 names, while count keeps 5.
    if (list.count < 1)
        return list;
    // Never more names than the reply carries.
    const int names = int(qMin<qint64>(list.count, qMax(0, payload.size() - 4) / 4));
    list.names.reserve(names);
    for (int k = 0; k < names; ++k)
        list.names << u32(payload, 4 + 4 * k);
    return list;
}

quint32 ExtendProtocol::deletedName(const QByteArray& payload)
{
    return u32(payload, 0);
}

quint32 ExtendProtocol::faultWord(const QByteArray& payload)
{
    return u32(payload, 0);
}

ExtendProtocol::Timing ExtendProtocol::timing(const QByteArray& payload)
{
    Timing t;
    t.leapFlag = u8(payload, 0);
    t.week = u16(payload, 1);
    t.secondOfWeek = u32(payload, 3);
    t.first = utcMoment(payload, 7);
    t.second = utcMoment(payload, 17);
    return t;
}

ExtendProtocol::LeapSecond ExtendProtocol::leapSecond(const QByteArray& payload)
{
    LeapSecond l;
    // Both values are signed 16-bit, so FF FF reads as -1.
    l.current = qint16(u16(payload, 0));
    l.next = qint16(u16(payload, 2));
    l.year = u8(payload, 4);
    l.month = u8(payload, 5);
    l.day = u8(payload, 6);
    l.timeOfDay = u32(payload, 7);
    return l;
}

ExtendProtocol::PulseSetting ExtendProtocol::pulseSetting(const QByteArray& payload)
{
    PulseSetting p;
    p.width = readBE(payload, 0, 8);
    p.count = u16(payload, 8);
    return p;
}

ExtendProtocol::EphemerisSet ExtendProtocol::ephemerisSet(quint8 code, const QByteArray& payload)
{
    EphemerisSet set;
    set.count = u8(payload, 0);
    // Any code other than COST_GetEphCivil is read with the B3A record size.
    const int recordSize = code == COST_GetEphCivil ? kB3ISize : kB3ASize;
    // Only whole records are kept: a B3I payload of 1 + 210 + 100 bytes gives one record, and an
    // empty one gives count 0 and none.
    const int records = qMax(0, payload.size() - 1) / recordSize;
    for (int k = 0; k < records; ++k) {
        EphemerisRecord r;
        // Record k starts after the count byte, at 1 + k x recordSize.
        r.bytes = payload.mid(1 + k * recordSize, recordSize);
        // Byte 3 of the record, the low byte of its big-endian u16 at 2, taken as signed.
        r.satellite = qint8(u8(r.bytes, 3));
        set.records << r;
    }
    return set;
}
