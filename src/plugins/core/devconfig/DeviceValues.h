#pragma once

#include "DeviceCapabilities.h"
#include "ReplyOwner.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;

// The device values cached from the instrument's configuration store (DeviceCapabilities holds
// them): the getters answer from the cache at once and, when asked, re-read the one value in the
// background; the setters write one value. Reads wait their turn: one get of the store is open at
// a time, and the reads asked meanwhile go out together in the next one. A read or a write lands
// in the cache (and its Update signal follows, where it has one) before its owner is told. A read
// without an owner that goes unanswered is asked again until the instrument answers or the link
// drops (dropReads).
class DeviceValues : public QObject
{
    Q_OBJECT
public:
    // What the values need of the store and the link.
    struct Store
    {
        std::function<bool()> connected;
        // A get of the store is open: the next one waits.
        std::function<bool()> getOpen;
        std::function<bool(const QStringList& keys, const ReplyOwner& owner)> get;
        std::function<bool(const QString& key, const QString& text, const ReplyOwner& owner)> set;
    };

    explicit DeviceValues(Store store, QObject* parent = nullptr);

    int transpondDelay(bool refresh);
    uint doppler(bool refresh);
    uint bandwidth(bool refresh);
    uint sampleRate(bool refresh);
    bool mgcStatus(bool refresh);
    int mgcValue(bool refresh);
    bool feedSwitchStatus(bool refresh);

    void read(DevConfigValue code, const ReplyOwner& owner = ReplyOwner());
    // The link is down: the reads asked are told they are cut, and not sent on the next link.
    void dropReads();

    // Each returns whether the request went out.
    bool setTranspondDelay(int delay, const ReplyOwner& owner);
    bool setDoppler(uint value, const ReplyOwner& owner);
    bool setBandwidth(uint bandwidth, const ReplyOwner& owner);
    bool setSampleRate(uint sampleRate, const ReplyOwner& owner);
    bool setMgcStatus(bool on, const ReplyOwner& owner);
    bool setMgcValue(int value, const ReplyOwner& owner);
    bool setFeedSwitchStatus(bool on, const ReplyOwner& owner);
    // Stored, the switch is read back.
    bool setLowPowerStatus(bool on, const ReplyOwner& owner);

signals:
    void transpondDelayChanged(int delay);
    void dopplerChanged(int value);
    void feedSwitchStatusChanged(bool status);
    void mgcValueChanged(int value);
    void mgcStatusChanged(bool status);
    void bandwidthChanged(uint bandwidth);

private:
    struct ValueRead
    {
        DevConfigValue code;
        ReplyOwner owner;
    };
    // Sends the reads asked, in one get, once none is open.
    void sendReads();
    void valuesRead(const QList<ValueRead>& reads, const QList<DevConfigValue>& codes, const ReplyNotice& notice);
    bool write(DevConfigValue code, const QString& text, const QVariant& value, bool announce, const ReplyOwner& owner);
    void announce(DevConfigValue code);
    QVariant cached(DevConfigValue code, bool refresh);

    Store m_store;
    QList<ValueRead> m_reads; // asked, not sent yet
    QTimer* m_readTimer = nullptr;
};
