#pragma once

#include "core_global.h"

#include "ControlRequests.h"
#include "FreqBand.h"
#include "MessagePort.h"
#include "ReplyOwner.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The instrument's device-configuration store (System command 12; its payloads in
// DevConfigCodec.h). A get and a set of the store are requests of the reply desk, each a kind of
// its own (an answer's op says which; a set is `kWrite` in the table). A second of a kind is not
// sent while the first is open (the desk's rule). A get's answer that does not carry one value
// per key asked answers an earlier get that went unanswered with that many keys, if there is
// one; otherwise it fails the open one (Malformed), as one that cannot be read does. The fetch
// after a connection reads, in three gets, the table sizes and the capability flags, the values
// of the features that are on, then the bands and bit widths into the tables it was given.
class CORE_EXPORT DeviceConfigStore : public QObject
{
    Q_OBJECT
public:
    static constexpr Msg_Cmd kWrite = ControlRequests::kConfigWrite;

    DeviceConfigStore(MessagePort& port, QMap<uint, FreqBand>& bands, QMap<uchar, QString>& bitNames,
                      QVector<uchar>& singleBits, QObject* parent = nullptr);

    bool get(const QString& group, const QStringList& keys, const ReplyOwner& owner);
    bool set(const QString& group, const QStringList& keys, const QStringList& values, const ReplyOwner& owner);
    static QStringList valuesOf(const ReplyNotice& notice);
    static bool storedBy(const ReplyNotice& notice);
    // Empties the tables and fetches them after the caller has returned; settingsFetched tells a
    // fetch that ended well.
    void fetch();
    // The bands of the last fetch, by number from 1.
    const QMap<uint, FreqBand>& bands() const { return m_bands; }

    void parse(const uchar* payload, uint length);

signals:
    // A get nobody owns was answered with these values.
    void valuesUnowned(QStringList values);
    void settingsFetched();
    // A fetch ended without the settings: an answer that cannot be used, or a get not sent.
    void settingsNotFetched();

private:
    bool sendConfig(Msg_Cmd kind, const QByteArray& payload, const ReplyOwner& owner);
    // An earlier get of `count` keys went unanswered: this answer is its, and it is owed no more.
    bool owedEarlier(int count);
    // One stage of the fetch: its get, and `next` with the values once they are in.
    bool fetchStage(int stage, const QStringList& keys, const std::function<void(const QStringList&)>& next);
    void fetchFailed(int stage);
    void readDeviceConfig();
    void readDeviceValuesStage(int freqNum, int bitNum);
    void readBandsStage(int freqNum, int bitNum);
    bool readDeviceBandsAndBits(QStringList values, int freqNum, int bitNum);

    MessagePort& m_port;
    QMap<uint, FreqBand>& m_bands;
    QMap<uchar, QString>& m_bitNames;
    QVector<uchar>& m_singleBits;
    // The key counts of the gets sent whose answers have not come, oldest first; a few are kept.
    static constexpr int kOwedGets = 8;
    QList<int> m_getCounts;
};
