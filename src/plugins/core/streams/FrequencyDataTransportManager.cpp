/*
 * Turns the instrument's spectrum datagrams into a curve of (frequency, level) points and emits it
 * with the peak and the highest truncated peak level seen on the current band. The extension link
 * reports the UDP port, which starts the FrequencyDataThread. `slot_UdpData` then runs in that
 * receiver thread, so every field it shares with the owner's thread is read or written under
 * `m_mutex`. Choosing a band sets the centre frequency and resets the running maximum. Per-band
 * gain and playback offsets are read from the device configuration store once settings arrive,
 * retried by a timer until the request goes out.
 */
#include "FrequencyDataTransportManager.h"

#include "ControlLink.h"
#include "DevConfigCodec.h"
#include "DeviceConfigStore.h"
#include "ExtendMessages.h"
#include "FrequencyDataThread.h"
#include "ProtocolUnits.h"
#include "RunStatus.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {
// A power value; one whose four bytes do not all lie in the datagram takes the missing ones as 0.
quint32 valueAt(const QByteArray& d, int at)
{
    // Assembles bytes little-endian. For example, only the bytes 01 02 remaining at `at` give
    // 0x0201.
    quint32 v = 0;
    for (int b = 0; b < 4; ++b)
        if (at + b < d.size())
            v |= quint32(quint8(d.at(at + b))) << (8 * b);
    return v;
}
} // namespace

FrequencyDataTransportManager::FrequencyDataTransportManager(const ProtocolUnits* units, QObject* parent)
    : QObject(parent)
    , m_units(units)
{
    // Needed because `UpdateFrequencyArray` is emitted from the receiver thread, and queued
    // delivery of this type needs it registered.
    qRegisterMetaType<QVector<QPointF>>("QVector<QPointF>");
    m_thread = new FrequencyDataThread;
    const ProtocolUnits& parts = this->units();
    connect(&parts.extend, &ExtendMessages::FrequencyControlResult, this,
            &FrequencyDataTransportManager::slot_FrequencyControlResult);
    connect(&parts.extend, &ExtendMessages::FrequencyControlUpdate, this,
            &FrequencyDataTransportManager::slot_FrequencyControlUpdate);
    // Direct, so the slot runs in the receiver thread; that is why it locks `m_mutex`.
    connect(m_thread, &FrequencyDataThread::sendUdpData, this, &FrequencyDataTransportManager::slot_UdpData,
            Qt::DirectConnection);
    // Queued: the offsets are read once the fetch and everything that follows its end are done.
    connect(&parts.store, &DeviceConfigStore::settingsFetched, this,
            &FrequencyDataTransportManager::slot_UpdateFrequencyGainOffset, Qt::QueuedConnection);
    // Reads the offsets at once in case the bands are already known. With no bands it returns
    // without reading.
    slot_UpdateFrequencyGainOffset();
}

FrequencyDataTransportManager::~FrequencyDataTransportManager()
{
    // The singleton lives for the process; a test's manager must not leave its receiver running.
    m_thread->Stop();
    delete m_thread;
}

FrequencyDataTransportManager* FrequencyDataTransportManager::Instance()
{
    // Built once and never deleted, so the destructor below never runs for it. It has no `units`,
    // so it uses the process-wide ones.
    static FrequencyDataTransportManager* instance = new FrequencyDataTransportManager;
    return instance;
}

const ProtocolUnits& FrequencyDataTransportManager::units() const
{
    // A null `m_units` falls back to the shared instance.
    return m_units ? *m_units : ProtocolUnits::instance();
}

uint FrequencyDataTransportManager::centreFrequency() const
{
    QMutexLocker lock(&m_mutex);
    return m_centre;
}

uint FrequencyDataTransportManager::bandId() const
{
    QMutexLocker lock(&m_mutex);
    return m_bandId;
}

uint FrequencyDataTransportManager::maxTouchedValue() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxTouchedValue;
}

double FrequencyDataTransportManager::gainOffset(uint freqId) const
{
    QMutexLocker lock(&m_mutex);
    return m_gainOffsets.value(freqId, 0.0);
}

double FrequencyDataTransportManager::playbackOffset(uint freqId) const
{
    QMutexLocker lock(&m_mutex);
    return m_playbackOffsets.value(freqId, 0.0);
}

QVector<QPointF> FrequencyDataTransportManager::lastCurve() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastCurve;
}

// The band table is copied before the lock is taken. Id 0 clears the centre. An unknown id keeps
// the previous centre, yet still resets the maximum and becomes the band. The centre truncates: 2
// 450 500 000 gives 2450.
void FrequencyDataTransportManager::chooseBand(uint freqId)
{
    const auto& bands = units().store.bands();
    QMutexLocker lock(&m_mutex);
    m_maxTouchedValue = 0;
    m_bandId = freqId;
    if (freqId == 0)
        m_centre = 0;
    else if (bands.contains(freqId))
        m_centre = bands.value(freqId).freq / 1000000;
}

void FrequencyDataTransportManager::SwitchTransportStatus(bool enable, uint freqId)
{
    {
        QMutexLocker lock(&m_mutex);
        // Playback mode is sampled once per switch, not per datagram, and picks which offset table
        // `slot_UdpData` uses.
        m_playbackMode = RunStatus::CurrentStatus() == SystemState::Playback;
    }
    chooseBand(freqId);
    units().extend.SetFrequencyData(enable, freqId);
}

void FrequencyDataTransportManager::slot_FrequencyControlResult(ushort udpPort)
{
    qDebug() << "UDP" << udpPort;
    // Port 0 leaves the receiver as it is.
    if (udpPort != 0)
        m_thread->Start(udpPort);
}

void FrequencyDataTransportManager::slot_FrequencyControlUpdate(bool enable, uint freqId, ushort udpPort)
{
    Q_UNUSED(enable)
    Q_UNUSED(udpPort)
    chooseBand(freqId);
    // Listeners are told only while datagrams can arrive.
    if (m_thread->isRunning())
        emit UpdateFrequencyId(freqId);
}

void FrequencyDataTransportManager::slot_UdpData(const QByteArray& udpData)
{
    if (udpData.size() < kMinDatagram)
        return;

    // The offset and centre are copied under the lock, so the curve is built without holding it.
    double offset = 0.0;
    double centre = 0.0;
    {
        QMutexLocker lock(&m_mutex);
        offset = m_playbackMode ? m_playbackOffsets.value(m_bandId, 0.0) : m_gainOffsets.value(m_bandId, 0.0);
        centre = m_centre;
    }

    double peakFreq = 0.0;
    double peakLevel = 0.0;
    const QVector<QPointF> points = curveOf(udpData, centre, offset, &peakFreq, &peakLevel);

    uint touched = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_lastCurve = points;
        // The maximum only rises, until `chooseBand` resets it. For example, peaks of 37.9 then
        // 35.2 leave 37.
        const uint truncated = touchedValue(peakLevel);
        if (truncated > m_maxTouchedValue)
            m_maxTouchedValue = truncated;
        touched = m_maxTouchedValue;
    }
    emit UpdateFrequencyArray(points, touched, peakFreq, peakLevel);
}

uint FrequencyDataTransportManager::touchedValue(double peakLevel)
{
    // A lying level correction or an offset of "inf" in the configuration puts the level outside
    // what 32 bits hold, where truncating is undefined: such a level is held at the nearer end.
    if (std::isnan(peakLevel))
        return 0;
    // NaN gives 0; any other value is clamped into the qint32 range before truncation.
    const double held =
        qBound(double(std::numeric_limits<qint32>::min()), peakLevel, double(std::numeric_limits<qint32>::max()));
    return uint(qint32(held));
}

QVector<QPointF> FrequencyDataTransportManager::curveOf(const QByteArray& udpData, double centre, double offset,
                                                        double* peakFreq, double* peakLevel)
{
    // The first four bytes are a signed correction subtracted from every level.
    const qint32 correction = qint32(valueAt(udpData, 0));
    // The rest of the datagram is split into two halves of 4-byte values. For example, a size of
    // 8196 gives half 4096 and count 1024.
    const int half = (udpData.size() - 4) / 2;
    const int count = ((half - 1) / 4) + 1;

    auto level = [&](quint32 x) {
        // A zero power marks a gap with `kGap`. Otherwise the level is 10·(log10 x −
        // kFullScaleLog) − offset − correction.
        return x == 0 ? kGap : 10.0 * (std::log10(double(x)) - kFullScaleLog) - offset - correction;
    };

    QVector<QPointF> points(2 * count);
    // A later point must beat the best by more than 1e-9, so a tie keeps the point found first.
    // Levels at or below −300 never become the peak.
    double bestLevel = -300.0;
    double bestFreq = 0.0;
    for (int k = 0; k < count; ++k) {
        // The second half gives the points below the centre, starting 1024 bins down; the first
        // half gives the points from the centre upward. They are stored in that order, lower
        // points first.
        const QPointF lower(centre - (1024 - k) * kBinMHz, level(valueAt(udpData, 4 + half + 4 * k)));
        const QPointF upper(centre + k * kBinMHz, level(valueAt(udpData, 4 + 4 * k)));
        if (lower.y() > bestLevel + 1e-9) {
            bestLevel = lower.y();
            bestFreq = lower.x();
        }
        if (upper.y() > bestLevel + 1e-9) {
            bestLevel = upper.y();
            bestFreq = upper.x();
        }
        points[k] = lower;
        points[count + k] = upper;
    }

    // Gaps (powers of 0) take their neighbours' levels; the peak stays as found.
    const int n = points.size();
    // End gaps copy their only neighbour; if that neighbour is also a gap, the end stays a gap.
    if (n >= 2) {
        if (points[0].y() == kGap)
            points[0].setY(points[1].y());
        if (points[n - 1].y() == kGap)
            points[n - 1].setY(points[n - 2].y());
    }
    // Interior gaps take the mean of both neighbours. The left one has already been filled in this
    // pass.
    for (int i = 1; i < n - 1; ++i)
        if (points[i].y() == kGap)
            points[i].setY((points[i - 1].y() + points[i + 1].y()) / 2.0);
    if (peakFreq)
        *peakFreq = bestFreq;
    if (peakLevel)
        *peakLevel = bestLevel;
    return points;
}

void FrequencyDataTransportManager::slot_UpdateFrequencyGainOffset()
{
    // With no bands there is nothing to request, and no timer is made.
    const QMap<uint, FreqBand> bands = units().store.bands();
    if (bands.isEmpty())
        return;
    const QList<uint> ids = bands.keys();
    // Parented so that a manager that goes takes a pending read with it. It tries every 100 ms
    // until its get goes out: one get of the store is open at a time.
    auto* timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this, timer, ids] {
        // The timer also stops once the link is down, so offsets are not read again until the next
        // settings fetch.
        if (!units().link.isConnected() || readOffsets(ids)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

bool FrequencyDataTransportManager::readOffsets(const QList<uint>& ids)
{
    QStringList keys;
    // Each id contributes its keys in order, and the reply is read as pairs of (gain, playback)
    // values.
    for (uint id : ids)
        keys << DevConfigCodec::offsetKeys(int(id));
    // Returns whether the get went out; a false keeps the timer trying.
    return units().store.get(DevConfigCodec::group(), keys, ReplyOwner(this, [this, ids](const ReplyNotice& n) {
                                 // Only an answered request carries values; any other outcome
                                 // leaves the offsets as they were.
                                 if (n.outcome != ReplyOutcome::InTime && n.outcome != ReplyOutcome::Late)
                                     return;
                                 const QStringList values = DeviceConfigStore::valuesOf(n);
                                 // A reply of the wrong length is ignored whole, keeping the
                                 // previous offsets.
                                 if (values.size() != 2 * ids.size())
                                     return;
                                 QMutexLocker lock(&m_mutex);
                                 // The tables are rebuilt from scratch, so a band missing from
                                 // `ids` falls back to 0.0. Text that does not parse as a number
                                 // becomes 0.0.
                                 m_gainOffsets.clear();
                                 m_playbackOffsets.clear();
                                 for (int i = 0; i < ids.size(); ++i) {
                                     m_gainOffsets.insert(ids.at(i), values.at(2 * i).trimmed().toDouble());
                                     m_playbackOffsets.insert(ids.at(i), values.at(2 * i + 1).trimmed().toDouble());
                                 }
                             }));
}
