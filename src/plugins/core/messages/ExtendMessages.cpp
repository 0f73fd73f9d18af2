/*
 * Handles the Extend message type. Setters hand their payload to the port with send, and queries
 * use sendAwaited so that the desk holds an open request. parse takes an answer only if the desk
 * still has a matching request, then turns it into one signal. The record-bandwidth query stores
 * the name it asked for; an answer replaces that name with the one its open request carried, so
 * lastRecordBandwidthName and lastRecordBandwidth always describe the same answer.
 */
#include "ExtendMessages.h"

#include "DeviceCapabilities.h"
#include "FrameBytes.h"
#include "ReplyDesk.h"

#include <QDebug>
#include <QtEndian>

ExtendMessages::ExtendMessages(MessagePort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
{}

void ExtendMessages::ReceiverDataTransCmd(ReceiverDataTrans relay)
{
    // On and Reserved are cut to one byte each and followed by address and port, which gives
    // 1+1+4+2 = 8 bytes.
    QByteArray payload;
    payload.append(char(relay.On));
    payload.append(char(relay.Reserved));
    payload.append(FrameBytes::u32(relay.Address));
    payload.append(FrameBytes::u16(relay.Port));
    qDebug() << "ReceiverDataTransCmd" << (relay.On != 0 ? "true" : "false") << relay.Port;
    m_port.send(Msg_Type::Extend, Msg_Cmd::ReceiverDataTrans, payload);
}

void ExtendMessages::SetOutputChannel(uchar channel, bool on)
{
    // This goes out on the RecordBandwidth command number with a 2-byte payload and is not
    // awaited, so parse never takes an answer for it.
    m_port.send(Msg_Type::Extend, Msg_Cmd::RecordBandwidth, QByteArray(1, char(channel)) + char(on ? 1 : 0));
}

void ExtendMessages::GetRecordBandwidth(uint name)
{
    // Kept so that an answer still has a name when its request's stored payload is shorter than
    // four bytes.
    m_recordBandwidthName = name;
    m_port.sendAwaited(Msg_Type::Extend, Msg_Cmd::RecordBandwidth, FrameBytes::u32(name));
}

void ExtendMessages::SetOutputFrequent(uchar index)
{
    m_port.send(Msg_Type::Extend, Msg_Cmd::OutputSetting, QByteArray(1, char(index)));
}

void ExtendMessages::SetPulseSetting(uint secondPulseWait, uint second)
{
    m_port.send(Msg_Type::Extend, Msg_Cmd::OutputSetting, FrameBytes::u32(secondPulseWait) + FrameBytes::u32(second));
}

void ExtendMessages::SetRecordBandwidth(uint name, uint bandwidth)
{
    qDebug() << "设置记录带宽" << name << bandwidth;
    m_port.send(Msg_Type::Extend, Msg_Cmd::OutputSetting, FrameBytes::u32(name) + FrameBytes::u32(bandwidth));
}

void ExtendMessages::SendPulseRequest()
{
    m_port.sendAwaited(Msg_Type::Extend, Msg_Cmd::FrequencyControl, QByteArray());
}

void ExtendMessages::GetFrequencyData()
{
    // Sends the same awaited request as SendPulseRequest; the 7-byte answer comes back as
    // FrequencyControlUpdate.
    SendPulseRequest();
}

void ExtendMessages::SetInputChannel(uchar first, uchar second)
{
    m_port.send(Msg_Type::Extend, Msg_Cmd::FrequencyControl, QByteArray(1, char(first)) + char(second));
}

void ExtendMessages::SetFrequencyData(bool enable, uint freqId)
{
    m_port.sendAwaited(Msg_Type::Extend, Msg_Cmd::FrequencyData,
                       QByteArray(1, char(enable ? 1 : 0)) + FrameBytes::u32(freqId));
}

void ExtendMessages::SetPowerAmplifierAttenuation(uint attenuation)
{
    // left(3) drops the fourth byte, which matches the u24 attenuation in a 6-byte answer.
    m_port.sendAwaited(Msg_Type::Extend, Msg_Cmd::PowerAmplifier, FrameBytes::u32(attenuation).left(3));
}

void ExtendMessages::parse(uchar cmd, const uchar* payload, uint length)
{
    // Taken only at their exact lengths, and only while their request waits.
    switch (Msg_Cmd(cmd)) {
    case Msg_Cmd::RecordBandwidth: {
        // The reply carries the bandwidth alone: the record is the one its request named.
        QByteArray sent;
        // With the Bandwidth feature off or a wrong length, the desk is never asked, so the open
        // request is left as it is.
        if (length == 4 && DeviceCapabilities::enabled(DevConfigFeature::Bandwidth)
            && m_port.desk().asked(quint8(Msg_Type::Extend), cmd, &sent)) {
            // The request's first four bytes are the name GetRecordBandwidth sent.
            if (sent.size() >= 4)
                m_recordBandwidthName = qFromLittleEndian<quint32>(sent.constData());
            m_recordBandwidth = qFromLittleEndian<quint32>(payload);
            emit UpdateRecordBandwidth(m_recordBandwidthName, m_recordBandwidth);
        }
        break;
    }
    case Msg_Cmd::FrequencyControl:
        // Byte 0 is the switch, bytes 1–4 the band and bytes 5–6 the UDP port.
        if (length == 7 && m_port.desk().asked(quint8(Msg_Type::Extend), cmd))
            emit FrequencyControlUpdate(payload[0] != 0, qFromLittleEndian<quint32>(payload + 1),
                                        qFromLittleEndian<quint16>(payload + 5));
        break;
    case Msg_Cmd::FrequencyData:
        if (length == 2 && m_port.desk().asked(quint8(Msg_Type::Extend), cmd))
            emit FrequencyControlResult(qFromLittleEndian<quint16>(payload));
        break;
    case Msg_Cmd::PowerAmplifier:
        // The length is checked before the desk, so any other length leaves the request open.
        if ((length != 6 && length != 1) || !m_port.desk().asked(quint8(Msg_Type::Extend), cmd))
            break;
        if (length == 6)
            emit PowerAmplifierStatusUpdate(payload[0],
                                            quint32(payload[1]) | quint32(payload[2]) << 8 | quint32(payload[3]) << 16,
                                            qFromLittleEndian<quint16>(payload + 4));
        else if (length == 1)
            emit PowerAmplifierSetResult(payload[0] != 0);
        break;
    default:
        break;
    }
}
