#pragma once

#include "core_global.h"

#include "MsgHeader.h"

#include <QByteArray>
#include <QString>

// The bytes of a control-link frame (format in MsgHeader.h) and of the fields its payloads carry,
// without state: safe from any thread. Numbers are little-endian: u32(0x11223344) is 44 33 22 11.
class CORE_EXPORT FrameBytes
{
public:
    static QByteArray u32(uint value);
    static QByteArray u16(ushort value);
    static QByteArray header(quint8 source, Target_Dev target, uchar card, ushort sequence, Msg_Type type, Msg_Cmd cmd,
                             uint length);
    // Header, payload and the CRC of both.
    static QByteArray frame(quint8 source, Target_Dev target, uchar card, ushort sequence, Msg_Type type, Msg_Cmd cmd,
                            const QByteArray& payload);
    // Dotted IPv4 text to a number, first part most significant; 0 unless there are four parts.
    static uint ipToInt(const QString& text);
    static QString ipToText(uint address);
};
