#pragma once

#include "core_global.h"

#include "CustomFreqHZ.h"
#include "DeviceInfo.h"
#include "DiskVolume.h"
#include "HeartMsg.h"
#include "MessagePort.h"
#include "QMemorySetting.h"
#include "ReplyOwner.h"
#include "SyncDeviceState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

// The System message type (but command 12, the device-configuration store's): the heartbeat's
// answers, the clock, device information, disks, the network address, progress, the run state,
// custom bands, the terminal's error text, self-checks and the server plug-ins' versions. It keeps
// what the instrument last reported. An answer to a request of this PC is taken at the desk; the
// instrument's own requests and reports (heartbeat answers, device information, disks, progress,
// state reports, error texts) act whoever asked. A heartbeat answer is told to the link
// (heartbeatAnswered) before anything else; one that accepts this PC gives it its source id:
// 01 05 00 00 makes every later header carry source 5, unless the user interface keeps its own.
class CORE_EXPORT SystemMessages : public QObject
{
    Q_OBJECT
public:
    struct CustomBand
    {
        QString name;
        uint frequency = 0;
    };

    // `source` is the source byte every header carries; `channelOverride` (not 0) is the channel
    // count shown in place of the instrument's.
    SystemMessages(MessagePort& port, std::atomic<quint8>& source, quint8 channelOverride, QObject* parent = nullptr);

    // The QML user interface keeps its own source id.
    void setKeepsSourceId(bool keeps) { m_keepsSourceId = keeps; }

    // Each takes a sequence number and goes out only while the link is up.
    void SetTime(uint secondsSinceEpoch);
    void AutoSetTimeCmd(bool on);
    bool SetIPCmd(const QString& address, const QString& netmask, const QString& gateway, const ReplyOwner& owner);
    // The address a network change sent (its first four bytes); empty when it holds none.
    static QString addressAsked(const QByteArray& sent);
    void SetCustomFreqCmd(ushort band, uint hertz);
    // The round's place in the order of sending, 0 when it was not sent.
    quint64 DeviceCheck(bool automatic, const ReplyOwner& owner);
    void DeviceUpdate(int kind, const QString& text);
    void GetServerPluginVersion();
    // The device information (System 4): its report acts whoever asked.
    void askDeviceInfo();
    // The device state (System 8) as the program asks it after connecting: open until answered,
    // one at a time; false when it did not go out.
    bool queryState();
    // Asks what the instrument runs, unless a query is open: the check of the starts and stops.
    void askState();

    void parse(uchar cmd, const uchar* payload, uint length);

    // What the instrument last reported.
    DeviceInfo deviceInfo() const { return m_deviceInfo; }
    quint8 deviceChannelCount() const { return m_deviceChannelCount; }
    QList<DiskVolume> diskVolumes() const { return m_diskVolumes; }
    QHash<int, CustomBand> customBands() const { return m_customBands; }
    QString lastErrorText() const { return m_lastErrorText; }
    bool requestedAutoTime() const { return m_requestedAutoTime; }
    // The channel count a collection start carries for the count the page asked: the
    // instrument's own where the override stands in for it.
    quint8 wireChannels(quint8 asked) const
    {
        return m_channelOverride != 0 && asked == m_channelOverride ? m_deviceChannelCount : asked;
    }
    // The instrument refused a start or stop: that is the error text unless it told one.
    void noteRefusal();

    // The verifier of the run-state check: a state report is read when it decodes.
    static bool readsState(const QByteArray& report);
    // The first byte of a self-check round says who asked: the program itself, or the person.
    static bool automaticCheck(const QByteArray& round);
    // A round notes after its first byte the cards that answered: it is answered when every card
    // did, or, with the card count unknown, when any did.
    bool checkAnswered(const QByteArray& round) const;

signals:
    // The link's heartbeat was answered: its miss count starts again.
    void heartbeatAnswered();
    void HeartBeatMsg(HeartMsg msg);
    void HeartBeatMsgEx(const QMemorySetting& status);
    void TimeRequestResult(bool ok, uint time);
    void SetAutoTimeResult(bool ok);
    void UpdateDeviceInfo(DeviceInfo info);
    void ReceivedDiskVolume(QList<DiskVolume> diskVolume);
    void SetIPSuccess(bool ok, QString address);
    void ProgressUpdate(uint progress, uint times);
    void UpdateDeviceState(SyncDeviceState state);
    void SetCustomFreq(uchar result);
    void SearchCustomFreq(CustomFreqHZ freqs);
    void RecvAskTimeout(QString text);
    void ResetStateResult(bool ok);
    void DeviceCheckResult(uchar card, uint error, bool automatic);

private:
    void parseTimeReply(const uchar* payload, uint length);
    void parseAutoTime(uchar cmd, const uchar* payload, uint length);
    void parseSetIp(uchar cmd, const uchar* payload, uint length);
    void parseAskTimeout(const uchar* payload, uint length);
    void parseDeviceInfo(const uchar* payload, uint length);
    void parseDiskVolume(const uchar* payload, uint length);
    // `askedAt`: the place of the query it answers, or of the next request for a report sent
    // unasked.
    void parseDeviceState(const uchar* payload, uint length, quint64 askedAt);
    void parseCustomFreq(const uchar* payload, uint length);
    void parseResetState(uchar cmd, const uchar* payload, uint length);
    void parseDeviceCheck(uchar cmd, const uchar* payload, uint length);
    void parsePluginVersions(const uchar* payload, uint length);
    // A start or stop of collection or playback waits in its time.
    bool controlAwaited() const;

    MessagePort& m_port;
    std::atomic<quint8>& m_source;
    quint8 m_channelOverride = 0;
    bool m_keepsSourceId = false;
    QMemorySetting m_heartbeatStatus{QMemorySetting::COLLISION_REPLACE};
    quint8 m_deviceChannelCount = 0;
    QHash<int, CustomBand> m_customBands;
    DeviceInfo m_deviceInfo;
    QList<DiskVolume> m_diskVolumes;
    QString m_lastErrorText;
    bool m_requestedAutoTime = false;
};
