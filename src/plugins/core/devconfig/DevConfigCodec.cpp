/*
 * Builds the request payloads for System command 12, checks replies, and turns the store's text
 * values into numbers, flags, lists and band masks. Key builders fill the Freq<n>/ and Bit<n>/
 * patterns. Requests are streamed little-endian through QDataStream. Replies are length-checked
 * here before their value list goes to DeviceReportDecoder::decodeStringList. keyCount, valuesIn
 * and storedIn run the same decoding for callers holding raw bytes, and nothing keeps state
 * between calls.
 */
#include "DevConfigCodec.h"

#include "DeviceReportDecoder.h"

#include <QDataStream>
#include <QtEndian>

#include <limits>

namespace {
// Returning the stream lets the byte order be set inside the same << chain; QDataStream otherwise
// writes big-endian, which would not match the payload layout.
QDataStream& littleEndian(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    return s;
}

// The first element decides whether the list counts at all, as the instrument sends "0" or
// nothing for "not restricted".
bool listsSomething(const QStringList& parts)
{
    // Splitting an empty text gives one empty part, which reads as 0, so "" counts as unrestricted
    // just like "0"; "0,2" is ignored as a whole because only the first part is read.
    return !parts.isEmpty() && parts.first().trimmed().toInt() > 0;
}
QString bandKey(int n, const char* field)
{
    return QStringLiteral("Freq%1/%2").arg(n).arg(QLatin1String(field));
}
} // namespace

QString DevConfigCodec::group()
{
    return QStringLiteral("devConfig");
}

QString DevConfigCodec::freqNumKey()
{
    return QStringLiteral("Config/FreqNum");
}

QString DevConfigCodec::bitNumKey()
{
    return QStringLiteral("Config/BitNum");
}

QStringList DevConfigCodec::bandKeys(int n, bool custom)
{
    // A get reply carries only values, so these keys must stay in this order for the values to
    // line up with them by position.
    QStringList keys{bandKey(n, "FreqName"), bandKey(n, "Freq"), bandKey(n, "Channel"), bandKey(n, "Bit")};
    if (custom)
        keys << bandKey(n, "Custom");
    return keys;
}

QStringList DevConfigCodec::bitKeys(int n)
{
    const QString bit = QStringLiteral("Bit%1/").arg(n);
    return {bit + QStringLiteral("Bit"), bit + QStringLiteral("BitName"), bit + QStringLiteral("Single")};
}

QStringList DevConfigCodec::offsetKeys(int n)
{
    return {bandKey(n, "GainOffset"), bandKey(n, "PlaybackOffset")};
}

QStringList DevConfigCodec::customBandKeys(int n)
{
    return {bandKey(n, "FreqName"), bandKey(n, "Freq"), bandKey(n, "Custom")};
}

QStringList DevConfigCodec::customBandValues(const QString& name, uint hertz)
{
    return {name, QString::number(hertz), QStringLiteral("true")};
}

QByteArray DevConfigCodec::getRequest(const QString& group, const QStringList& keys)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    littleEndian(s) << qint8(0) << group << keys;
    return out;
}

QByteArray DevConfigCodec::setRequest(const QString& group, const QStringList& keys, const QStringList& values)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    littleEndian(s) << qint8(1) << group << keys << values;
    return out;
}

bool DevConfigCodec::decodeReply(const uchar* data, uint length, Reply* reply, LogText* error)
{
    // reply must not be null; it is written without a check.
    if (!data || length < 1) {
        if (error)
            *error = LogText(QT_TRANSLATE_NOOP("FileLogger", "设备配置应答为空，已丢弃"));
        return false;
    }
    reply->op = static_cast<qint8>(data[0]);
    if (reply->isGet()) {
        // The op alone, or a count without the values it counts, is an answer cut short.
        QStringList values;
        if (length < 5) {
            if (error)
                *error = LogText(QT_TRANSLATE_NOOP("FileLogger", "设备配置读取应答不完整[长度:%1]")).arg(length);
            return false;
        }
        if (!DeviceReportDecoder::decodeStringList(data + 1, length - 1, &values, error))
            return false;
        reply->values = values;
        return true;
    }
    if (length < 5) {
        if (error)
            *error = LogText(QT_TRANSLATE_NOOP("FileLogger", "设备配置设置应答长度错误[长度:%1]，已丢弃")).arg(length);
        return false;
    }
    // The four bytes after op are read as a little-endian i32; any bytes past the fifth are
    // ignored.
    reply->result = qFromLittleEndian<qint32>(data + 1);
    return true;
}

int DevConfigCodec::keyCount(const QByteArray& getRequest)
{
    QDataStream s(getRequest);
    littleEndian(s);
    qint8 op = -1;
    QString group;
    quint32 count = 0;
    s >> op >> group >> count;
    // Too few bytes for op, group or count set the stream status, giving -1. Only the count is
    // read, not the keys after it. A count above INT_MAX is refused so it cannot wrap negative.
    if (s.status() != QDataStream::Ok || op != 0 || count > quint32(std::numeric_limits<int>::max()))
        return -1;
    return int(count);
}

QStringList DevConfigCodec::valuesIn(const QByteArray& reply)
{
    Reply r;
    // A failed decode and a set reply both give an empty list, the same as a get reply holding no
    // values.
    if (!decodeReply(reinterpret_cast<const uchar*>(reply.constData()), uint(reply.size()), &r) || !r.isGet())
        return {};
    return r.values;
}

bool DevConfigCodec::storedIn(const QByteArray& reply)
{
    Reply r;
    return decodeReply(reinterpret_cast<const uchar*>(reply.constData()), uint(reply.size()), &r) && !r.isGet()
        && r.result != 0;
}

bool DevConfigCodec::readBool(const QString& text)
{
    return text.trimmed().toLower() == QLatin1String("true");
}

int DevConfigCodec::readInt(const QString& text)
{
    return text.trimmed().toInt();
}

uint DevConfigCodec::readUInt(const QString& text)
{
    return text.trimmed().toUInt();
}

QStringList DevConfigCodec::readList(const QString& text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

quint8 DevConfigCodec::bandMask(const QString& channels, const QString& widths)
{
    // The mask starts with all bits set, and each list that restricts something clears its nibble
    // and refills it. Channels 1 to 4 set bits 4 to 7; each width other than 1 ORs in width / 2.
    // For channels "1,3" and widths "2,8": 0xFF, 0x0F, 0x5F, then 0x50, 0x51, 0x55.
    uint mask = 0xFF;
    const QStringList ch = channels.split(QLatin1Char(','));
    if (listsSomething(ch)) {
        mask &= 0x0F;
        for (const QString& part : ch) {
            const uint n = part.trimmed().toUInt();
            if (n >= 1 && n <= 4)
                mask |= 1u << (n + 3);
        }
    }
    const QStringList w = widths.split(QLatin1Char(','));
    if (listsSomething(w)) {
        mask &= 0xF0;
        for (const QString& part : w) {
            const uint width = part.trimmed().toUInt();
            // Width 1 adds nothing, so widths "1" alone leave the low nibble 0.
            if (width != 1)
                mask |= (width / 2) & 0xFF;
        }
    }
    return quint8(mask);
}
