/*
 * Keeps the cached device values current. Reads queue in m_reads and go out together as one get of
 * the store, while each write goes out at once as one set. A read waits while a get is open, and
 * the 100 ms timer retries it; when the link is gone it is told Cut instead. Answers are stored by
 * position against the get's codes, and announce then emits each value's signal from the cache.
 */
#include "DeviceValues.h"

#include "DevConfigCodec.h"
#include "MsgHeader.h"

#include <QTimer>

namespace {
QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

DeviceValues::DeviceValues(Store store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
{
    // Reads asked while a get of the store is open try again every 100 ms until it has left.
    m_readTimer = new QTimer(this);
    m_readTimer->setInterval(100);
    connect(m_readTimer, &QTimer::timeout, this, &DeviceValues::sendReads);
}

// Emits from the cache, not from a reply, so it must follow setValue; a code without a case here
// emits nothing.
void DeviceValues::announce(DevConfigValue code)
{
    const QVariant v = DeviceCapabilities::value(code);
    switch (code) {
    case DevConfigValue::TranspondDelay:
        emit transpondDelayChanged(v.toInt());
        break;
    case DevConfigValue::Doppler:
        emit dopplerChanged(int(v.toUInt()));
        break;
    case DevConfigValue::Bandwidth:
        emit bandwidthChanged(v.toUInt());
        break;
    case DevConfigValue::MGCMode:
        emit mgcStatusChanged(v.toBool());
        break;
    case DevConfigValue::MGC:
        emit mgcValueChanged(v.toInt());
        break;
    case DevConfigValue::FeedSwitch:
        emit feedSwitchStatusChanged(v.toBool());
        break;
    default:
        break; // sample rate, lists and the low-power switch have no signal
    }
}

// Queues before sending, so a read asked while a get is open joins the next batch.
void DeviceValues::read(DevConfigValue code, const ReplyOwner& owner)
{
    m_reads.append(ValueRead{code, owner});
    sendReads();
}

void DeviceValues::dropReads()
{
    // A read asked on this link is not sent on the next one, ahead of that link's own fetch.
    m_readTimer->stop();
    // The queue is swapped out first, so an owner that reads again from its callback queues onto a
    // fresh list.
    const QList<ValueRead> dropped = std::exchange(m_reads, QList<ValueRead>());
    for (const ValueRead& r : dropped) {
        ReplyNotice cut;
        cut.outcome = ReplyOutcome::Cut;
        cut.type = quint8(Msg_Type::System);
        cut.cmd = quint8(Msg_Cmd::DevConfig);
        r.owner.tell(cut);
    }
}

void DeviceValues::sendReads()
{
    if (m_reads.isEmpty()) {
        m_readTimer->stop();
        return;
    }
    // With no link the queued reads cannot go out, so their owners hear Cut now rather than
    // waiting.
    if (!m_store.connected()) {
        dropReads();
        return;
    }
    if (m_store.getOpen()) {
        m_readTimer->start();
        return;
    }
    // Codes are deduplicated in asked order so keys and codes stay parallel: reads of Doppler,
    // MGC, Doppler send two keys, yet all three reads are kept for the answer.
    const QList<ValueRead> reads = std::exchange(m_reads, QList<ValueRead>());
    QList<DevConfigValue> codes;
    QStringList keys;
    for (const ValueRead& r : reads) {
        if (!codes.contains(r.code)) {
            codes << r.code;
            keys << DeviceCapabilities::key(r.code);
        }
    }
    if (!m_store.get(keys,
                     ReplyOwner(this, [this, reads, codes](const ReplyNotice& n) { valuesRead(reads, codes, n); }))) {
        // Not sent: the batch goes back ahead of anything queued since, keeping the asked order,
        // and the timer retries it.
        m_reads = reads + m_reads;
        m_readTimer->start();
        return;
    }
    m_readTimer->stop();
}

void DeviceValues::valuesRead(const QList<ValueRead>& reads, const QList<DevConfigValue>& codes,
                              const ReplyNotice& notice)
{
    const bool answered = notice.outcome == ReplyOutcome::InTime || notice.outcome == ReplyOutcome::Late;
    if (answered) {
        const QStringList values = DevConfigCodec::valuesIn(notice.reply);
        // Values pair with codes by position, bounded by the shorter list: three codes answered
        // with two values leave the third cached value unchanged.
        for (int i = 0; i < codes.size() && i < values.size(); ++i)
            DeviceCapabilities::setValue(codes.at(i), DeviceCapabilities::fromText(codes.at(i), values.at(i)));
        // Each read asked is answered by its signal, a value asked twice included.
        for (const ValueRead& r : reads)
            if (r.code != DevConfigValue::LowPowerSwitch && r.code != DevConfigValue::SampleRate)
                announce(r.code);
    }
    for (const ValueRead& r : reads) {
        // A read nobody waits on is asked again until the instrument answers or the link drops.
        if (!answered && !r.owner.isSet() && notice.outcome != ReplyOutcome::TimedOut
            && notice.outcome != ReplyOutcome::Cut)
            m_reads.append(r);
        // Owners hear after the cache and signals are updated, so a handler calling a getter sees
        // the new value.
        r.owner.tell(notice);
    }
    // After a timeout the timer is not started: a late answer may still come to this same
    // callback.
    if (notice.outcome != ReplyOutcome::TimedOut && !m_reads.isEmpty())
        m_readTimer->start();
}

bool DeviceValues::write(DevConfigValue code, const QString& text, const QVariant& value, bool announceIt,
                         const ReplyOwner& owner)
{
    // The cache takes the caller's value, not one read back, and only when the store reports it
    // stored; the owner is told either way.
    const auto written = [this, code, value, announceIt, owner](const ReplyNotice& n) {
        if ((n.outcome == ReplyOutcome::InTime || n.outcome == ReplyOutcome::Late)
            && DevConfigCodec::storedIn(n.reply)) {
            DeviceCapabilities::setValue(code, value);
            if (announceIt)
                announce(code);
            // Read back with no owner, so a failure other than a timeout or a cut queues it again.
            if (code == DevConfigValue::LowPowerSwitch)
                read(code);
        }
        owner.tell(n);
    };
    return m_store.set(DeviceCapabilities::key(code), text, ReplyOwner(this, written));
}

// Returns the value held before the refresh; the refreshed one arrives later through the cache and
// its signal.
QVariant DeviceValues::cached(DevConfigValue code, bool refresh)
{
    const QVariant v = DeviceCapabilities::value(code);
    if (refresh)
        read(code);
    return v;
}

int DeviceValues::transpondDelay(bool refresh)
{
    return cached(DevConfigValue::TranspondDelay, refresh).toInt();
}

uint DeviceValues::doppler(bool refresh)
{
    return cached(DevConfigValue::Doppler, refresh).toUInt();
}

uint DeviceValues::bandwidth(bool refresh)
{
    return cached(DevConfigValue::Bandwidth, refresh).toUInt();
}

uint DeviceValues::sampleRate(bool refresh)
{
    return cached(DevConfigValue::SampleRate, refresh).toUInt();
}

bool DeviceValues::mgcStatus(bool refresh)
{
    return cached(DevConfigValue::MGCMode, refresh).toBool();
}

int DeviceValues::mgcValue(bool refresh)
{
    return cached(DevConfigValue::MGC, refresh).toInt();
}

bool DeviceValues::feedSwitchStatus(bool refresh)
{
    return cached(DevConfigValue::FeedSwitch, refresh).toBool();
}

bool DeviceValues::setTranspondDelay(int delay, const ReplyOwner& owner)
{
    return write(DevConfigValue::TranspondDelay, QString::number(delay), delay, true, owner);
}

bool DeviceValues::setDoppler(uint value, const ReplyOwner& owner)
{
    return write(DevConfigValue::Doppler, QString::number(value), value, true, owner);
}

bool DeviceValues::setBandwidth(uint bandwidth, const ReplyOwner& owner)
{
    return write(DevConfigValue::Bandwidth, QString::number(bandwidth), bandwidth, true, owner);
}

bool DeviceValues::setSampleRate(uint sampleRate, const ReplyOwner& owner)
{
    return write(DevConfigValue::SampleRate, QString::number(sampleRate), sampleRate, false, owner);
}

bool DeviceValues::setMgcStatus(bool on, const ReplyOwner& owner)
{
    return write(DevConfigValue::MGCMode, boolText(on), on, true, owner);
}

bool DeviceValues::setMgcValue(int value, const ReplyOwner& owner)
{
    return write(DevConfigValue::MGC, QString::number(value), value, true, owner);
}

// Not announced on write, though feedSwitchStatusChanged exists; that signal comes only from a
// read.
bool DeviceValues::setFeedSwitchStatus(bool on, const ReplyOwner& owner)
{
    return write(DevConfigValue::FeedSwitch, boolText(on), on, false, owner);
}

bool DeviceValues::setLowPowerStatus(bool on, const ReplyOwner& owner)
{
    return write(DevConfigValue::LowPowerSwitch, boolText(on), on, false, owner);
}
