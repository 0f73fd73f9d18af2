#pragma once

#include "core_global.h"

#include "MessagePort.h"
#include "RecordParam.h"
#include "ReplyOwner.h"
#include "SystemState.h"

#include <QObject>

#include <functional>

// The Collect message type: the starts and stops of a collection (or forwarding) and of a
// playback, the output attenuation, and the instrument's report of a run it stopped on its own.
// An answer to a start or stop is one result byte (not 0: success), taken at the desk: in time it
// says what runs next; late or unreadable, its check (asked by the desk) says it; repeated or
// another's, it changes nothing here and the state is asked (stateQuestion). A playback that ended by itself
// answers the stop with its position: 01 then u32, 01 2c 01 00 00 at second 300.
class CORE_EXPORT CollectMessages : public QObject
{
    Q_OBJECT
public:
    // `wireChannels` gives the channel count a start carries for the count the page asked.
    CollectMessages(MessagePort& port, std::function<quint8(quint8)> wireChannels, QObject* parent = nullptr);

    // Each returns whether the frame was handed to the link (never while one of its kind is open).
    bool StartRecordCmd(RecordParam param, const ReplyOwner& owner);
    bool StopRecordCmd(bool stop, const ReplyOwner& owner);
    bool StartPlaybackCmd(uint name, uint loops, uint startPosition, uint duration, bool externalTrigger,
                          uint startTime, uint reserved, const ReplyOwner& owner);
    bool StopPlaybackCmd(const ReplyOwner& owner);
    // Channel 255 means every output channel.
    void SetAttenuationPower(uchar channel, uint power);
    // True when every channel of the last start-collection request forwards and none records.
    bool isForwardingMode() const { return m_forwardingMode; }

    void parse(uchar cmd, const uchar* payload, uint length);

signals:
    void ErrorStopMsg(QString text);
    void AttenuationPowerChanged(uchar channelNum, uint Atten_Power);
    void ProgressUpdate(uint progress, uint times);
    void ControlResult(uchar type, bool success);
    void StateChange(SystemState state);
    // The instrument refused a start or stop (before ControlResult).
    void refused();
    // What runs is to be asked of the instrument.
    void stateQuestion();

private:
    // The common path of the four start/stop requests: hand-off, wait and log lines.
    // `what` is marked QT_TRANSLATE_NOOP("FileLogger", ...): it names the command in the log.
    bool sendControl(Msg_Cmd cmd, const QByteArray& payload, const char* what, const ReplyOwner& owner);
    void reportErrorStop(quint32 reason);
    void parseControl(Msg_Cmd command, const uchar* payload, uint length);
    // The run state an answer in time leaves.
    SystemState stateAfter(Msg_Cmd command, bool ok) const;
    void logControl(Msg_Cmd command, bool ok) const;

    MessagePort& m_port;
    std::function<quint8(quint8)> m_wireChannels;
    bool m_forwardingMode = false;
};
