#pragma once

#include "core_global.h"

#include "MessagePort.h"
#include "ReceiverDataTrans.h"

#include <QObject>

// The Extend message type. One command number serves several requests, told apart by their
// payload's length, and an answer is taken only at its exact length and only while its request is
// open: a record's bandwidth (4 bytes), the spectrum band (7: on, band u32, UDP port u16), the
// spectrum switch (2: the UDP port), the power amplifier (6: channel, attenuation u24, value u16;
// or 1: the result of a setting). The spectrum switch on band 7 carries 01 07 00 00 00.
class CORE_EXPORT ExtendMessages : public QObject
{
    Q_OBJECT
public:
    explicit ExtendMessages(MessagePort& port, QObject* parent = nullptr);

    void ReceiverDataTransCmd(ReceiverDataTrans relay);
    void SetOutputChannel(uchar channel, bool on);
    void GetRecordBandwidth(uint name);
    void SetOutputFrequent(uchar index);
    void SetPulseSetting(uint secondPulseWait, uint second);
    void SetRecordBandwidth(uint name, uint bandwidth);
    void SendPulseRequest();
    void GetFrequencyData();
    void SetInputChannel(uchar first, uchar second);
    void SetFrequencyData(bool enable, uint freqId);
    // Only the low 24 bits travel.
    void SetPowerAmplifierAttenuation(uint attenuation);
    uint lastRecordBandwidthName() const { return m_recordBandwidthName; }
    uint lastRecordBandwidth() const { return m_recordBandwidth; }

    void parse(uchar cmd, const uchar* payload, uint length);

signals:
    void UpdateRecordBandwidth(uint name, uint bandwidth);
    void FrequencyControlUpdate(bool enable, uint freqId, ushort udpPort);
    void FrequencyControlResult(ushort udpPort);
    void PowerAmplifierStatusUpdate(uint8_t channel, uint32_t attenuation, uint16_t value);
    void PowerAmplifierSetResult(bool ok);

private:
    MessagePort& m_port;
    uint m_recordBandwidthName = 0;
    uint m_recordBandwidth = 0;
};
