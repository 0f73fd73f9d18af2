/*
 * Turns the payloads of the System device reports into value records. Small readers take
 * little-endian fields at given byte offsets without needing alignment, and each decoder checks
 * the length before it reads. Each fills a local record and assigns `*out` only at the end, so a
 * refusal leaves the caller's record as it was. `refuse` writes its reason only when the caller
 * passed an error pointer, and returns false so a decoder can return its result directly.
 */
#include "DeviceReportDecoder.h"

#include "SystemState.h"

#include <QtEndian>

#include <cstring>

namespace {

// The caller must have checked that offset + 4 lies within the payload; these readers do no bounds
// check of their own.
quint32 u32At(const uchar* data, uint offset)
{
    return qFromLittleEndian<quint32>(data + offset);
}

qint32 i32At(const uchar* data, uint offset)
{
    return qFromLittleEndian<qint32>(data + offset);
}

qint16 i16At(const uchar* data, uint offset)
{
    return qFromLittleEndian<qint16>(data + offset);
}

bool refuse(LogText* error, const LogText& why)
{
    if (error)
        *error = why;
    return false;
}

// `p` points at one 20-byte board block. The offsets follow the DeviceBoardInfo layout that the
// header's static_asserts fix.
DeviceBoardInfo boardAt(const uchar* p)
{
    DeviceBoardInfo b;
    b.SoftMajor = static_cast<qint8>(p[0]);
    b.SoftMinor = static_cast<qint8>(p[1]);
    b.SoftBuild = i16At(p, 2);
    b.SoftRevision = i32At(p, 4);
    b.HardwareVersion = i32At(p, 8);
    b.FpgaMajor = static_cast<qint8>(p[12]);
    b.FpgaMinor = static_cast<qint8>(p[13]);
    b.FpgaBuild = i16At(p, 14);
    b.FpgaRevision = i32At(p, 16);
    return b;
}

} // namespace

// A null or short payload leaves the missing bytes zero. For example, "01 05" gives accepted 1,
// source 5, charging 0 and power 0.
HeartMsg DeviceReportDecoder::decodeHeartMsg(const uchar* data, uint length)
{
    uchar bytes[sizeof(HeartMsg)] = {};
    if (data)
        std::memcpy(bytes, data, qMin<uint>(length, sizeof(bytes)));
    HeartMsg msg;
    msg.Accepted = bytes[0];
    msg.SourceId = bytes[1];
    msg.Charging = bytes[2];
    msg.Power = bytes[3];
    return msg;
}

// Power keeps only the low byte, so a value of 300 becomes 44.
HeartMsg DeviceReportDecoder::extendedHeartMsg(quint8 sourceId, const QVariant& charging, const QVariant& power)
{
    HeartMsg msg;
    msg.Accepted = 1;
    msg.SourceId = sourceId;
    msg.Charging = charging.isValid() && charging.toBool() ? 1 : 0;
    msg.Power = power.isValid() ? static_cast<quint8>(power.toUInt() & 0xFF) : 0;
    return msg;
}

bool DeviceReportDecoder::decodeDeviceInfo(const uchar* data, uint length, DeviceInfo* out, LogText* error)
{
    // Byte 9 holds the board count, so at least 10 bytes are needed before it can be read.
    if (!data || length < 10)
        return refuse(error, LogText(QT_TRANSLATE_NOOP("FileLogger", "设备信息长度错误[长度:%1]，已丢弃")).arg(length));
    const uint boards = data[9];
    // For example, two boards need 41 + 40 = 81 bytes. The count is one byte, so this sum cannot
    // overflow.
    const uint needed = kDeviceInfoFixedSize + 20 * boards;
    if (length < needed)
        return refuse(error,
                      LogText(QT_TRANSLATE_NOOP("FileLogger", "设备信息长度错误[板卡数:%1][长度:%2][需要:%3]，已丢弃"))
                          .arg(boards)
                          .arg(length)
                          .arg(needed));

    DeviceInfo info;
    info.ChannelNum = data[0];
    info.SoftMajor = static_cast<qint8>(data[1]);
    info.SoftMinor = static_cast<qint8>(data[2]);
    info.SoftBuild = i16At(data, 3);
    info.SoftRevision = i32At(data, 5);
    info.BoardNum = static_cast<quint8>(boards);
    info.Boards.reserve(int(boards));
    for (uint i = 0; i < boards; ++i)
        info.Boards.append(boardAt(data + 10 + 20 * i));
    // `tail` is the first byte after the boards. With N = 0 it is 10, the identifier takes bytes
    // 22..39, and the automatic-time flag is byte 40, the last byte that `needed` allows.
    const uint tail = 10 + 20 * boards;
    info.TotalCapacity = u32At(data, tail);
    info.SurplusCapacity = u32At(data, tail + 4);
    info.Reserved = u32At(data, tail + 8);
    std::memcpy(info.DeviceId, data + tail + 12, 18);
    info.DeviceId[18] = 0;
    // The loop walks back from the 18th character and stops at the first one that is neither zero
    // nor a space. Spaces inside the identifier survive, and an identifier made only of blanks
    // becomes empty.
    for (int i = 17; i >= 0 && (info.DeviceId[i] == 0 || info.DeviceId[i] == ' '); --i)
        info.DeviceId[i] = 0;
    info.AutoSetTime = data[tail + 30] != 0;
    *out = info;
    return true;
}

QList<DiskVolume> DeviceReportDecoder::decodeDiskVolumes(const uchar* data, uint length)
{
    QList<DiskVolume> list;
    if (!data)
        return list;
    // Partial entries are dropped. A 20-byte payload gives 2 volumes and its last 4 bytes are
    // ignored.
    const uint count = length / sizeof(DiskVolume);
    list.reserve(int(count));
    for (uint i = 0; i < count; ++i) {
        DiskVolume v;
        v.Total = u32At(data, 8 * i);
        v.Free = u32At(data, 8 * i + 4);
        list.append(v);
    }
    return list;
}

bool DeviceReportDecoder::decodeSyncDeviceState(const uchar* data, uint length, SyncDeviceState* out, LogText* error)
{
    if (!data || length < kStateHeaderSize)
        return refuse(error, LogText(QT_TRANSLATE_NOOP("FileLogger", "设备状态长度错误[长度:%1]，已丢弃")).arg(length));
    SyncDeviceState st;
    st.State = data[0];
    st.Value = u32At(data, 1);
    // Builds the refusal text from the state and length already read, naming the size that the
    // state's block needed.
    const auto tooShort = [&](uint needed) {
        return refuse(error,
                      LogText(QT_TRANSLATE_NOOP("FileLogger", "设备状态长度错误[状态:%1][长度:%2][需要:%3]，已丢弃"))
                          .arg(st.State)
                          .arg(length)
                          .arg(needed));
    };

    // A state outside the three cases keeps its default (zero) blocks and is still accepted.
    switch (static_cast<SystemState>(st.State)) {
    case SystemState::Collecting:
    case SystemState::Forwarding: {
        // 21 is the 5-byte header plus the 16 fixed bytes that come before the channel entries.
        if (length < 21)
            return tooShort(21);
        RecordParam& p = st.Collect;
        p.RecordName = u32At(data, 5);
        p.SerialPortRecord = data[9];
        p.BitWidth = static_cast<qint8>(data[10]);
        p.ExternalTrigger = data[11];
        p.TimedStop = u32At(data, 12);
        p.TimedStart = u32At(data, 16);
        p.ChannelNum = data[20];
        const uint channels = p.ChannelNum;
        // Dividing the remainder avoids overflow in 21 + 4 * channels, and length >= 21 here, so
        // the subtraction cannot wrap. For example, length 29 with 3 channels gives (29 - 21) / 4
        // = 2, which is less than 3, so the report is refused as needing 33.
        if (channels > (length - 21) / 4)
            return tooShort(21 + 4 * channels);
        p.Channels.reserve(int(channels));
        for (uint i = 0; i < channels; ++i) {
            const uchar* c = data + 21 + 4 * i;
            RecordChannel ch;
            ch.BandId = c[0];
            ch.Reserved = c[1];
            ch.Forward = c[2];
            ch.Record = c[3];
            p.Channels.append(ch);
        }
        const uint noteAt = 21 + 4 * channels;
        const char* note = reinterpret_cast<const char*>(data + noteAt);
        // The note ends at its first zero byte, or at the payload's end when there is none. The
        // search is bounded by the remaining bytes, so when no bytes remain the note is empty.
        const void* zero = std::memchr(note, 0, length - noteAt);
        const int noteLength = zero ? int(static_cast<const char*>(zero) - note) : int(length - noteAt);
        p.Note = QString::fromUtf8(note, noteLength);
        break;
    }
    case SystemState::Playback:
        // 22 is the header plus four u32 fields and the trigger byte.
        if (length < 22)
            return tooShort(22);
        st.Playback.RecordName = u32At(data, 5);
        st.Playback.LoopCount = u32At(data, 9);
        st.Playback.StartPosition = u32At(data, 13);
        st.Playback.Duration = u32At(data, 17);
        st.Playback.TriggerMode = data[21];
        break;
    case SystemState::Regenerating:
        // The four u32 values start right after the 5-byte header and fill it out to 21 bytes.
        if (length < 21)
            return tooShort(21);
        for (uint i = 0; i < 4; ++i)
            st.Regenerate[i] = u32At(data, 5 + 4 * i);
        break;
    default:
        break;
    }
    *out = st;
    return true;
}

bool DeviceReportDecoder::decodeCustomFreq(const uchar* data, uint length, CustomFreqHZ* out, LogText* error)
{
    if (!data || length < 1)
        return refuse(error,
                      LogText(QT_TRANSLATE_NOOP("FileLogger", "自定义频点长度错误[长度:%1]，已丢弃")).arg(length));
    const uint count = data[0];
    // For example, length 9 holds (9 - 1) / 4 = 2 frequencies, so a count of 3 is refused.
    if (count > (length - 1) / 4)
        return refuse(error, LogText(QT_TRANSLATE_NOOP("FileLogger", "自定义频点长度错误[数量:%1][长度:%2]，已丢弃"))
                                 .arg(count)
                                 .arg(length));
    CustomFreqHZ list;
    list.Count = static_cast<quint8>(count);
    list.Freqs.reserve(int(count));
    for (uint i = 0; i < count; ++i)
        list.Freqs.append(u32At(data, 1 + 4 * i));
    *out = list;
    return true;
}

bool DeviceReportDecoder::decodeStringList(const uchar* data, uint length, QStringList* out, LogText* error)
{
    if (!data || length < 4)
        return refuse(error, LogText(QT_TRANSLATE_NOOP("FileLogger", "文本列表长度错误[长度:%1]，已丢弃")).arg(length));
    const quint32 count = u32At(data, 0);
    uint pos = 4;
    // Each text takes at least its 4-byte length, so a count beyond that is a lie.
    if (count > (length - pos) / 4)
        return refuse(error, LogText(QT_TRANSLATE_NOOP("FileLogger", "文本列表数量错误[数量:%1][长度:%2]，已丢弃"))
                                 .arg(count)
                                 .arg(length));
    QStringList list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        // Each item is checked again because null texts take only their 4 bytes, while other texts
        // take more, so the earlier count check alone does not keep `pos` in bounds.
        if (length - pos < 4)
            return refuse(error, LogText(QT_TRANSLATE_NOOP("FileLogger", "文本列表截断[第%1项]，已丢弃")).arg(i + 1));
        const quint32 bytes = u32At(data, pos);
        pos += 4;
        // The QDataStream marker for a null text: no character bytes follow it.
        if (bytes == 0xFFFFFFFFu) {
            list.append(QString());
            continue;
        }
        // UTF-16 needs an even byte count. Since `pos` never exceeds `length`, `length - pos` does
        // not wrap.
        if (bytes % 2 != 0 || bytes > length - pos)
            return refuse(error, LogText(QT_TRANSLATE_NOOP("FileLogger", "文本列表长度错误[第%1项][字节:%2]，已丢弃"))
                                     .arg(i + 1)
                                     .arg(bytes));
        QString text(int(bytes / 2), Qt::Uninitialized);
        for (uint k = 0; k < bytes / 2; ++k)
            text[int(k)] = QChar(qFromLittleEndian<quint16>(data + pos + 2 * k));
        list.append(text);
        pos += bytes;
    }
    *out = list;
    return true;
}

// Each type is registered under the name its signals spell, so queued connections between threads
// can carry it.
void DeviceReportDecoder::registerMetaTypes()
{
    qRegisterMetaType<SystemState>("SystemState");
    qRegisterMetaType<HeartMsg>("HeartMsg");
    qRegisterMetaType<DeviceBoardInfo>("DeviceBoardInfo");
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<DiskVolume>("DiskVolume");
    qRegisterMetaType<QList<DiskVolume>>("QList<DiskVolume>");
    qRegisterMetaType<SyncDeviceState>("SyncDeviceState");
    qRegisterMetaType<CustomFreqHZ>("CustomFreqHZ");
    qRegisterMetaType<RecordChannel>("RecordChannel");
    qRegisterMetaType<RecordParam>("RecordParam");
    qRegisterMetaType<PlaybackParam>("PlaybackParam");
}
