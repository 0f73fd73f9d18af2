#include "DeviceConfigStore.h"

#include "DevConfigCodec.h"
#include "DeviceCapabilities.h"
#include "FileLogger.h"
#include "ReplyDesk.h"

#include <QDebug>
#include <QTimer>

DeviceConfigStore::DeviceConfigStore(MessagePort& port, QMap<uint, FreqBand>& bands, QMap<uchar, QString>& bitNames,
                                     QVector<uchar>& singleBits, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_bands(bands)
    , m_bitNames(bitNames)
    , m_singleBits(singleBits)
{}

namespace {
const QString kDevConfigGroup = DevConfigCodec::group();
// Bands are addressed by one byte in the collection commands and bit widths are one byte, so a
// larger count from the instrument is a corrupt reply rather than a bigger table.
constexpr int kMaxConfigEntries = 255;
} // namespace

bool DeviceConfigStore::sendConfig(Msg_Cmd kind, const QByteArray& payload, const ReplyOwner& owner)
{
    if (!m_port.sendAs(Msg_Type::System, kind, Msg_Cmd::DevConfig, payload, owner))
        return false;
    if (kind == Msg_Cmd::DevConfig) {
        // The value counts of the gets whose answers may still come, the one open last.
        m_getCounts.append(DevConfigCodec::keyCount(payload));
        while (m_getCounts.size() > kOwedGets)
            m_getCounts.removeFirst();
    }
    return true;
}

bool DeviceConfigStore::get(const QString& group, const QStringList& keys, const ReplyOwner& owner)
{
    return sendConfig(Msg_Cmd::DevConfig, DevConfigCodec::getRequest(group, keys), owner);
}

bool DeviceConfigStore::set(const QString& group, const QStringList& keys, const QStringList& values,
                            const ReplyOwner& owner)
{
    return sendConfig(kWrite, DevConfigCodec::setRequest(group, keys, values), owner);
}

QStringList DeviceConfigStore::valuesOf(const ReplyNotice& notice)
{
    return DevConfigCodec::valuesIn(notice.reply);
}

bool DeviceConfigStore::storedBy(const ReplyNotice& notice)
{
    return DevConfigCodec::storedIn(notice.reply);
}

void DeviceConfigStore::parse(const uchar* payload, uint length)
{
    DevConfigCodec::Reply reply;
    LogText why;
    const bool readable = DevConfigCodec::decodeReply(payload, length, &reply, &why);
    if (!readable)
        FileLogger::LogMessage(FileLogger::Error, why);
    // Without its op it names neither kind: it fails the one open, if only one is; with both
    // open it cannot be told whose it is, and each is left to its own answer or its wait.
    ReplyDesk& desk = m_port.desk();
    const quint8 type = quint8(Msg_Type::System);
    if (length < 1) {
        const bool get = desk.table().isOpen(type, quint8(Msg_Cmd::DevConfig));
        const bool set = desk.table().isOpen(type, quint8(kWrite));
        if (get == set)
            return;
        const quint8 open = quint8(get ? Msg_Cmd::DevConfig : kWrite);
        const bool taken =
            desk.answer(type, open, OpenRequests::Match(), true, false).answer != OpenRequests::Answer::None;
        if (taken && get && !m_getCounts.isEmpty())
            m_getCounts.removeLast();
        return;
    }
    const quint8 kind = quint8(reply.isGet() ? Msg_Cmd::DevConfig : kWrite);
    // A get is answered by one value per key it asked; anything else answers no get of ours.
    const auto fits = [&reply](const QByteArray& sent) {
        return !reply.isGet() || reply.values.size() == DevConfigCodec::keyCount(sent);
    };
    // Readable, it answers the open request it fits. Unreadable, it fails the open request of its
    // kind, as it will get no other answer.
    OpenRequests::Taken t =
        desk.answer(type, kind, readable ? OpenRequests::Match(fits) : OpenRequests::Match(), !readable, false);
    // A get's answer of another count of values is an earlier get's, past its wait, when one of
    // that count went unanswered: the open one's own answer is still to come. Otherwise it is
    // the open one's, which cannot use it.
    if (t.answer == OpenRequests::Answer::None && readable && reply.isGet() && desk.table().isOpen(type, kind)
        && !owedEarlier(reply.values.size())) {
        FileLogger::LogMessage(FileLogger::Error,
                               QT_TRANSLATE_NOOP("FileLogger", "设备配置读取应答的值数与所问不符[值:%1]"),
                               reply.values.size());
        t = desk.answer(type, kind, OpenRequests::Match(), true, false);
    }
    if (t.answer == OpenRequests::Answer::None) {
        desk.dropUnasked(type, quint8(Msg_Cmd::DevConfig));
        return;
    }
    // Answered, the get open last is owed nothing more.
    if (reply.isGet() && !m_getCounts.isEmpty())
        m_getCounts.removeLast();
    if (readable && reply.isGet() && !t.request.owner.isSet() && length > 5)
        emit valuesUnowned(reply.values);
}

bool DeviceConfigStore::owedEarlier(int count)
{
    // The get open now, if any, is the last sent; those before it left without their answer.
    const int earlier = m_getCounts.size()
                      - (m_port.desk().table().isOpen(quint8(Msg_Type::System), quint8(Msg_Cmd::DevConfig)) ? 1 : 0);
    for (int i = earlier - 1; i >= 0; --i)
        if (m_getCounts.at(i) == count) {
            m_getCounts.removeAt(i);
            return true;
        }
    return false;
}

void DeviceConfigStore::fetch()
{
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "获取设备配置项信息"));
    m_bands.clear();
    m_bitNames.clear();
    m_singleBits.clear();
    QTimer::singleShot(0, this, &DeviceConfigStore::readDeviceConfig);
}

void DeviceConfigStore::fetchFailed(int stage)
{
    FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "获取设备配置项信息错误:%1"), stage);
    emit settingsNotFetched();
}

bool DeviceConfigStore::fetchStage(int stage, const QStringList& keys,
                                   const std::function<void(const QStringList&)>& next)
{
    const bool sent = get(kDevConfigGroup, keys, ReplyOwner(this, [this, stage, keys, next](const ReplyNotice& n) {
                              switch (n.outcome) {
                              case ReplyOutcome::TimedOut:
                                  return; // its own answer may still come in the quiet wait
                              case ReplyOutcome::InTime:
                              case ReplyOutcome::Late: {
                                  const QStringList values = valuesOf(n);
                                  if (values.size() == keys.size()) {
                                      next(values);
                                      return;
                                  }
                                  qDebug() << keys << values;
                                  break;
                              }
                              default:
                                  break;
                              }
                              fetchFailed(stage);
                          }));
    if (!sent)
        fetchFailed(stage);
    return sent;
}

void DeviceConfigStore::readDeviceConfig()
{
    // Stage 1: the table sizes and every capability flag.
    QStringList keys{DevConfigCodec::freqNumKey(), DevConfigCodec::bitNumKey()};
    const auto& features = DeviceCapabilities::featureFlags();
    for (auto it = features.cbegin(); it != features.cend(); ++it)
        keys << it->key;
    fetchStage(0, keys, [this](const QStringList& values) {
        const int freqNum = DevConfigCodec::readInt(values.at(0));
        const int bitNum = DevConfigCodec::readInt(values.at(1));
        const auto& flags = DeviceCapabilities::featureFlags();
        int i = 2;
        for (auto it = flags.cbegin(); it != flags.cend(); ++it, ++i) {
            DeviceCapabilities::setEnabled(DevConfigFeature(it.key()), DevConfigCodec::readBool(values.at(i)));
            qDebug() << it->key << it->enabled;
        }
        if (freqNum < 0 || freqNum > kMaxConfigEntries || bitNum < 0 || bitNum > kMaxConfigEntries) {
            FileLogger::LogMessage(FileLogger::Error,
                                   QT_TRANSLATE_NOOP("FileLogger", "设备配置项数量错误[频点:%1][位宽:%2]"), freqNum,
                                   bitNum);
            fetchFailed(0);
            return;
        }
        readDeviceValuesStage(freqNum, bitNum);
    });
}

void DeviceConfigStore::readDeviceValuesStage(int freqNum, int bitNum)
{
    // Stage 2: the settings of the features that are on.
    const QList<DevConfigValue> fetched = DeviceCapabilities::fetchedValues();
    if (fetched.isEmpty()) {
        readBandsStage(freqNum, bitNum);
        return;
    }
    QStringList keys;
    for (DevConfigValue code : fetched)
        keys << DeviceCapabilities::key(code);
    fetchStage(1, keys, [this, fetched, freqNum, bitNum](const QStringList& values) {
        for (int k = 0; k < fetched.size(); ++k)
            DeviceCapabilities::setValue(fetched.at(k), DeviceCapabilities::fromText(fetched.at(k), values.at(k)));
        readBandsStage(freqNum, bitNum);
    });
}

void DeviceConfigStore::readBandsStage(int freqNum, int bitNum)
{
    // Stage 3: the bands and the bit widths.
    const bool custom = DeviceCapabilities::enabled(DevConfigFeature::CustomFrequency);
    QStringList keys;
    for (int n = 1; n <= freqNum; ++n)
        keys << DevConfigCodec::bandKeys(n, custom);
    for (int n = 0; n < bitNum; ++n)
        keys << DevConfigCodec::bitKeys(n);
    fetchStage(2, keys, [this, freqNum, bitNum](const QStringList& values) {
        readDeviceBandsAndBits(values, freqNum, bitNum);
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "获取设备配置项信息成功"));
        emit settingsFetched();
    });
}

bool DeviceConfigStore::readDeviceBandsAndBits(QStringList values, int freqNum, int bitNum)
{
    const bool custom = DeviceCapabilities::enabled(DevConfigFeature::CustomFrequency);
    const int perBand = custom ? 5 : 4;
    for (int n = 1; n <= freqNum; ++n) {
        if (values.size() < perBand)
            return false; // the bit widths are not read after a short band list
        FreqBand band;
        band.name = values.at(0);
        band.freq = DevConfigCodec::readUInt(values.at(1));
        band.mask = DevConfigCodec::bandMask(values.at(2), values.at(3));
        if (custom)
            band.custom = DevConfigCodec::readBool(values.at(4));
        m_bands.insert(uint(n), band);
        values.erase(values.begin(), values.begin() + perBand);
    }
    for (int n = 0; n < bitNum && !values.isEmpty() && values.size() % 3 == 0; ++n) {
        const uchar width = uchar(DevConfigCodec::readInt(values.at(0)));
        m_bitNames.insert(width, values.at(1));
        if (values.at(2) == QLatin1String("true"))
            m_singleBits.append(width);
        values.erase(values.begin(), values.begin() + 3);
    }
    return true;
}
