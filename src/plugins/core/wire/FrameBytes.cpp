/*
 * Builds the byte form of control-link frames: u32 and u16 write integers low byte first, header
 * lays out the fixed fields in wire order, and frame appends the payload and a CRC over everything
 * before it. The IP helpers convert between dotted text and a number whose first part is the top
 * byte.
 */
#include "FrameBytes.h"

#include "Crc32Mpeg2.h"

#include <QStringList>

QByteArray FrameBytes::u32(uint value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray FrameBytes::u16(ushort value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    bytes[0] = char(value & 0xFF);
    bytes[1] = char(value >> 8);
    return bytes;
}

QByteArray FrameBytes::header(quint8 source, Target_Dev target, uchar card, ushort sequence, Msg_Type type, Msg_Cmd cmd,
                              uint length)
{
    // The fields appended below total 16 bytes: magic 4, then version, source, target and card at
    // 1 each, sequence 2, type and cmd at 1 each, and length 4.
    QByteArray head;
    head.reserve(MsgHeader::kSize);
    head.append(u32(MsgHeader::kMagic));
    head.append(char(MsgHeader::kVersion));
    head.append(char(source));
    head.append(char(target));
    head.append(char(card));
    head.append(u16(sequence));
    head.append(char(type));
    head.append(char(cmd));
    head.append(u32(length));
    return head;
}

QByteArray FrameBytes::frame(quint8 source, Target_Dev target, uchar card, ushort sequence, Msg_Type type, Msg_Cmd cmd,
                             const QByteArray& payload)
{
    QByteArray frame = header(source, target, card, sequence, type, cmd, uint(payload.size()));
    frame.reserve(MsgHeader::kSize + payload.size() + MsgHeader::kCrcSize);
    frame.append(payload);
    // The CRC is computed over header and payload before it is appended, so it never covers
    // itself.
    frame.append(u32(Crc32Mpeg2::compute(reinterpret_cast<const uchar*>(frame.constData()), uint(frame.size()))));
    return frame;
}

uint FrameBytes::ipToInt(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    uint result = 0;
    for (const QString& part : parts)
        result = (result << 8) | uint(part.toInt());
    return result;
}

QString FrameBytes::ipToText(uint address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((address >> 24) & 0xFF)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}
