#pragma once

#include "core_global.h"

#include "ExtendCodes.h"

#include <SystemState.h>

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QtGlobal>

// The extension protocol's frame, the same in both directions, carried in UDP datagrams:
//   10 02 | code | payload (n bytes, fields big-endian) | checksum (2 bytes, low byte first)
// The checksum is the folded, uncomplemented sum of 16-bit little-endian words over everything
// before it (sync bytes and code included), an odd last byte counting as a word of its own.
// Worked example, code 24 with address 192.168.1.10, mask 255.255.255.0, gateway 192.168.1.1:
//   10 02 18 C0 A8 01 0A FF FF FF 00 C0 A8 01 01 85 84
// (the words sum to 0x38482, which folds to 0x8485).
class CORE_EXPORT ExtendProtocol
{
public:
    static quint16 checkSum16(const char* data, int length);
    static QByteArray makeFrame(quint8 code, const QByteArray& payload);

    // Payload builders of the requests that carry one.
    static QByteArray playbackPayload(quint8 kind, quint8 action, quint32 name);
    static QByteArray recordPayload(quint8 action, quint32 name);
    static QByteArray namePayload(quint32 name);
    static QByteArray setIpPayload(quint32 ip, quint32 mask, quint32 gateway);
    static QByteArray getPulsePayload(quint8 wait, quint8 count);
    static QByteArray setPulsePayload(quint64 width, quint16 count);

    // Big-endian field readers of reply payloads; a field that does not fit reads as 0.
    static quint64 readBE(const QByteArray& data, int at, int bytes);
    static double readDouble(const QByteArray& data, int at);

    static void appendBE(QByteArray& out, quint64 value, int bytes);

    // How long each reply is, by its code: the one table the reply cutter cuts by and the desk
    // judges an answer too short to read by. A reply is its fixed part, then for a list or a set
    // its records (`record` bytes each) as many as its count says:
    //   Fixed      the fixed part alone
    //   Announced  a big-endian u32 count at payload 0 (the record list): fixed + record x count
    //   Set        a count byte at payload 0 (an ephemeris set): above 64 a status byte alone; up
    //              to 6 the whole set in one reply; 7 to 64 a set in several replies, each
    //              carrying the records that fit, read as far as they came whole
    enum class Count : quint8 { Fixed, Announced, Set };
    struct Layout
    {
        quint8 code;
        int fixed;
        Count count = Count::Fixed;
        int record = 0;
    };
    static const QList<Layout>& layouts();
    // The layout of a code; null for a code that has none (its frame is not a reply).
    static const Layout* layoutOf(quint8 code);
    // The fixed part of a reply's payload by its code; 0 for a code without a layout.
    static int replySize(quint8 code);
    // Whether a payload holds all its layout asks for (a list or set: as many records as its
    // count says); one that does not is an answer too short to read.
    static bool isWhole(quint8 code, const QByteArray& payload);
    // The whole frame's length when it starts with `n` bytes of `frame` (sync pair first, n > 4):
    // > 0 its length, 0 not known until more bytes come, -1 a code without a layout, -2 a count
    // no datagram can hold (more than `maxFrame` bytes).
    static qint64 frameLength(const char* frame, qint64 n, qint64 maxFrame);

    // Bytes of codes 17 and 18, the same in requests and replies: what runs (17 only), and
    // whether it starts or stops (a reply's result; any other result is unknown).
    enum RunKind : quint8 { RunPlayback = ExtendPlayback, RunForwarding = ExtendForwarding };
    enum RunAction : quint8 { RunStart = ExtendStart, RunStop = ExtendStop };

    // Replies decoded from their payloads, offsets counted from the first payload byte. Each
    // decoder expects replySize(code) bytes; a field past the end of a shorter payload reads as 0.
    //    0: the device mode i8, the instrument's run state (SystemState 1 to 4), kept as sent
    //   17: kind (RunKind), result (RunAction: started or stopped), name u32
    struct RunReply
    {
        quint8 kind = 0;
        quint8 result = 0;
        quint32 name = 0;
    };
    //   18: result (RunAction: started or stopped), name u32
    struct RecordReply
    {
        quint8 result = 0;
        quint32 name = 0;
    };
    //   19: free and total space in MB, u32 each
    struct Capacity
    {
        quint32 freeMegabytes = 0;
        quint32 totalMegabytes = 0;
    };
    //   20: count i32 as announced, then the names u32 (only those the payload carries)
    struct RecordList
    {
        qint32 count = 0;
        QList<quint32> names;
    };
    //   33: leap flag, BDS week u16, BDS second u32, then two moments of 3 + 3 bytes and a u32
    //       time of day each, at 7 and 17
    struct UtcMoment
    {
        quint8 year = 0, month = 0, day = 0;
        quint8 hour = 0, minute = 0, second = 0;
        quint32 timeOfDay = 0;
    };
    struct Timing
    {
        quint8 leapFlag = 0;
        quint16 week = 0;
        quint32 secondOfWeek = 0;
        UtcMoment first;
        UtcMoment second;
    };
    //   34: current and next leap seconds i16, date 3 bytes, time of day u32
    struct LeapSecond
    {
        qint16 current = 0;
        qint16 next = 0;
        quint8 year = 0, month = 0, day = 0;
        quint32 timeOfDay = 0;
    };
    //   35: width u64, count u16
    struct PulseSetting
    {
        quint64 width = 0;
        quint16 count = 0;
    };
    //   65 (B3I, 210-byte records), 66 (B3A, 233-byte records): the count of the whole set, then
    //       the whole records of this reply; a record's satellite is the low byte of its u16 at 2
    struct EphemerisRecord
    {
        qint8 satellite = 0;
        QByteArray bytes;
    };
    struct EphemerisSet
    {
        quint8 count = 0;
        QList<EphemerisRecord> records;
    };

    // The verifiers of the link's checks: a state report answers one only when it names a
    // state the instrument has; a list only when it carries every name it announces, no more.
    static bool readsState(const QByteArray& payload);
    static bool readsRecordList(const QByteArray& payload);

    static qint8 deviceMode(const QByteArray& payload);                       // 0
    static RunReply playbackReply(const QByteArray& payload);                 // 17
    static RecordReply recordReply(const QByteArray& payload);                // 18
    static Capacity capacity(const QByteArray& payload);                      // 19
    static RecordList recordList(const QByteArray& payload);                  // 20
    static quint32 deletedName(const QByteArray& payload);                    // 21
    static quint32 faultWord(const QByteArray& payload);                      // 22
    static Timing timing(const QByteArray& payload);                          // 33
    static LeapSecond leapSecond(const QByteArray& payload);                  // 34
    static PulseSetting pulseSetting(const QByteArray& payload);              // 35
    static EphemerisSet ephemerisSet(quint8 code, const QByteArray& payload); // 65, 66

    // Sizes of the composite block (49) and of one record of each ephemeris set (65, 66).
    static constexpr int kCompositeSize = 117;
    static constexpr int kB3ISize = 210;
    static constexpr int kB3ASize = 233;
};
