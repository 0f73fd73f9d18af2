/*
 * Simulates the instrument's run state for message type 3. Control-port requests, starts from
 * elsewhere and timer ticks move the shared device profile between Idle, Collecting, Playback and
 * Forwarding, and store the run's parameters and progress there for other handlers to report.
 * Every start goes through startRun, which resets progress and starts the progress timer and, if
 * set, the state-report timer. Every stop goes through endRun, which stops both timers and may add
 * a record built from the run's parameters before clearing them. Fault settings shape the replies,
 * and a separate poll sends periodic stop reports while a PC is connected.
 */
#include "CollectHandler.h"

#include "InstrumentSim.h"
#include "RecordHandler.h"
#include "SimBytes.h"
#include "SystemHandler.h"

using SimBytes::get;
using SimBytes::put;

namespace {
// Command codes within message type 3; replies and unasked reports reuse them as their own codes.
enum Cmd : quint8 {
    StartRecord = 1,
    StopRecord = 2,
    StartPlayback = 3,
    StopPlayback = 4,
    Attenuation = 5,
    ErrorStop = 7,
};

// Run states written to the profile; tick and the state-report timer treat anything other than
// Idle as a run in progress.
enum State : quint8 { Idle = 1, Collecting = 2, Playback = 3, Forwarding = 4 };
} // namespace

CollectHandler::CollectHandler(InstrumentSim& sim)
    : MessageHandler(sim)
{
    // In step mode a run moves one percent per tick, so it reaches 100 after about ten seconds.
    m_progress.setInterval(100);
    // The sim is the context object, so these connections go away when the sim is destroyed.
    QObject::connect(&m_progress, &QTimer::timeout, &m_sim, [this] { tick(); });
    // The error-report switch is looked at only while a PC is connected.
    m_errorPoll.setInterval(5);
    QObject::connect(&m_errorPoll, &QTimer::timeout, &m_sim, [this] { pollErrorReports(); });
    // Each connection restarts the error clock from zero, so reports are counted from this connect
    // and not from an earlier session.
    QObject::connect(&m_sim, &InstrumentSim::clientConnected, &m_sim, [this] {
        m_sinceErrorReport.start();
        m_lastErrorReportMs = 0;
        m_errorPoll.start();
    });
    QObject::connect(&m_sim, &InstrumentSim::clientDisconnected, &m_sim, [this] { m_errorPoll.stop(); });
    // The check skips the report if the state is already Idle when the timer fires.
    QObject::connect(&m_stateReports, &QTimer::timeout, &m_sim, [this] {
        if (m_sim.profile().state != Idle)
            m_sim.sendReport(1, 9, m_sim.system().deviceStatePayload());
    });
}

// Sends the error-stop reports due since the last poll, advancing m_lastErrorReportMs only by the
// whole multiples of `every` that were sent, so a remainder carries over to the next poll.
void CollectHandler::pollErrorReports()
{
    const int every = m_faults.errorReportEveryMs;
    const qint64 now = m_sinceErrorReport.elapsed();
    // With reports off the mark follows the clock, so turning them on later does not release a
    // backlog.
    if (every <= 0) {
        m_lastErrorReportMs = now;
        return;
    }
    // One every `every` ms on average, also where that is shorter than the poll: those due since the
    // last poll go out together, a few at most, so that a PC that fell behind is not flooded at once.
    const int most = 8;
    // Example: every 2 ms with the mark at 0, a poll at 5 ms gives 2 due and moves the mark to 4;
    // a poll at 10 ms gives 3 and moves it to 10. A gap worth 8 or more sends 8 and resets the
    // mark to now, dropping the rest.
    int due = int(qMin<qint64>(most, (now - m_lastErrorReportMs) / every));
    m_lastErrorReportMs = due == most ? now : m_lastErrorReportMs + qint64(due) * every;
    // Reasons cycle 1, 2, 3, 4, 1, ...; each report also ends any run through errorStop.
    while (due-- > 0)
        errorStop(1 + m_errorReports++ % 4);
}

void CollectHandler::handle(const SimFrame& request)
{
    DeviceProfile& p = m_sim.profile();
    const QByteArray& in = request.payload;
    // Attenuation is answered before the silent and refuse faults are checked, so it is echoed
    // even under those faults: the channel byte, then the four-byte value as stored.
    if (request.cmd == Attenuation) {
        m_attChannel = quint8(get(in, 0, 1));
        m_attenuation = get(in, 1, 4);
        QByteArray out;
        put(out, m_attChannel, 1);
        put(out, m_attenuation, 4);
        m_sim.reply(request, Attenuation, out);
        return;
    }
    // Codes outside 1 to 4, including 7, get no reply; with the silent fault neither do starts and
    // stops.
    if (request.cmd < StartRecord || request.cmd > StopPlayback || m_faults.silent)
        return;
    const bool ok = !m_faults.refuse;
    switch (request.cmd) {
    case StartRecord: {
        // Kept whatever the outcome, so a refused start can still be inspected.
        m_lastStart = in;
        // Channel entries start at offset 16; the run only forwards when none of them records.
        const int count = int(get(in, 15, 1));
        // Forward-only needs every entry to have a nonzero byte 2 and a zero byte 3; one entry
        // that fails this, or a count of zero, makes the run a collection.
        bool forwardOnly = count > 0;
        for (int i = 0; i < count; ++i) {
            if (get(in, 16 + 4 * i + 3, 1) != 0 || get(in, 16 + 4 * i + 2, 1) == 0)
                forwardOnly = false;
        }
        // A start while a run is already going changes nothing, but the reply still reads 1
        // because the state is not Idle.
        if (ok && p.state == Idle) {
            // The state report carries the start's fields in the same order.
            p.runParameters = in;
            startRun(forwardOnly ? Forwarding : Collecting);
        }
        m_sim.reply(request, StartRecord, QByteArray(1, ok && p.state != Idle ? '\x01' : '\0'));
        break;
    }
    case StartPlayback: {
        m_playbackName = get(in, 0, 4);
        // The record handler is looked up as message type 2; without it, or without the named
        // record, the playback cannot start.
        auto* records = m_sim.handler<RecordHandler>(2);
        const RecordHandler::SimRecord* record = records ? records->find(m_playbackName) : nullptr;
        const bool started = ok && record && p.state == Idle;
        if (started) {
            m_loops = get(in, 4, 4);
            const quint32 asked = get(in, 12, 4);
            // A requested length of 0 falls back to the record's duration, and the floor of 1
            // keeps tick's division and modulo by m_loopSeconds off zero.
            m_loopSeconds = qMax<quint32>(1, asked != 0 ? asked : record->duration);
            // Name, loops, start, duration and trigger: the state report's playback block.
            p.runParameters = in.left(17);
            startRun(Playback);
        }
        m_sim.reply(request, StartPlayback, QByteArray(1, started ? '\x01' : '\0'));
        break;
    }
    case StopRecord:
    case StopPlayback: {
        // A stop is accepted in any state; when already Idle, endRun only clears the parameters.
        if (ok)
            endRun();
        QByteArray out(1, ok ? '\x01' : '\0');
        m_sim.reply(request, request.cmd, out);
        break;
    }
    default:
        break;
    }
}

// Builds parameters laid out like a control-port start, so the state report and addCollectedRecord
// read them at the same offsets.
bool CollectHandler::startElsewhere(quint8 state, quint32 name)
{
    DeviceProfile& p = m_sim.profile();
    if (p.state != Idle)
        return false;
    QByteArray parameters;
    // 17 bytes: name, loops 0 (without limit), two zero words and a zero byte, the same size as
    // in.left(17) in handle.
    if (state == Playback) {
        auto* records = m_sim.handler<RecordHandler>(2);
        const RecordHandler::SimRecord* record = records ? records->find(name) : nullptr;
        if (!record)
            return false;
        m_playbackName = name;
        m_loops = 0;
        m_loopSeconds = qMax<quint32>(1, record->duration);
        put(parameters, name, 4);
        put(parameters, 0, 4);
        put(parameters, 0, 4);
        put(parameters, 0, 4);
        parameters.append(char(0));
    } else {
        // The state report's collection block: the name, 8-bit samples, one channel entry (band
        // 7, BDS B3I in the standard store) that records or only forwards.
        const bool records = state == Collecting;
        // The count lands at offset 15 and the single entry at 16 to 19; forwarding gets name 0
        // and an entry that handle would class as forward-only (byte 2 is 1, byte 3 is 0).
        put(parameters, records ? name : 0, 4);
        parameters.append(QByteArray::fromHex("000800"));
        put(parameters, 0, 4);
        put(parameters, 0, 4);
        parameters.append(char(1));
        parameters.append(char(7));
        parameters.append(char(0));
        parameters.append(char(records ? 0 : 1));
        parameters.append(char(records ? 1 : 0));
    }
    p.runParameters = parameters;
    startRun(state);
    return true;
}

// progressTimes starts at 1 for a real-time playback because loops count from 1; otherwise it
// counts ticks from 0.
void CollectHandler::startRun(quint8 state)
{
    DeviceProfile& p = m_sim.profile();
    p.state = state;
    p.progress = 0;
    p.progressTimes = state == Playback && m_model.realTime ? 1 : 0;
    m_runClock.start();
    m_progress.start();
    // The state-report period is read only here, so a change takes effect at the next start.
    if (m_faults.stateReportEveryMs > 0)
        m_stateReports.start(m_faults.stateReportEveryMs);
}

// The parameters are cleared only after addCollectedRecord, because the record is built from them.
void CollectHandler::endRun()
{
    DeviceProfile& p = m_sim.profile();
    const quint8 was = p.state;
    p.state = Idle;
    m_progress.stop();
    m_stateReports.stop();
    if (was == Collecting && m_model.recordOnStop)
        addCollectedRecord();
    p.runParameters.clear();
}

void CollectHandler::tick()
{
    DeviceProfile& p = m_sim.profile();
    // A tick that finds the instrument idle stops its own timer.
    if (p.state == Idle) {
        m_progress.stop();
        return;
    }
    if (m_model.realTime) {
        // Whole seconds since startRun; collection and forwarding report just that.
        const quint32 seconds = quint32(m_runClock.elapsed() / 1000);
        if (p.state != Playback) {
            p.progress = seconds;
            return;
        }
        // Example: a 10 s loop, 3 loops and 25 s elapsed give loop 2, progress 5 and progressTimes
        // 3. At 30 s loop 3 reaches the count, so progress holds at 10 and times at 3, and the
        // playback ends if endPlaybackOnOwn is set. With m_loops 0 it never ends.
        const quint32 loop = seconds / m_loopSeconds;
        if (m_loops != 0 && loop >= m_loops) {
            p.progress = m_loopSeconds;
            p.progressTimes = m_loops;
            if (m_faults.endPlaybackOnOwn)
                endPlaybackOnOwn();
            return;
        }
        p.progress = seconds % m_loopSeconds;
        p.progressTimes = loop + 1;
        return;
    }
    // In step mode progressTimes counts every tick without bound, while progress stops at 100.
    ++p.progressTimes;
    if (p.progress < 100)
        ++p.progress;
    if (p.state == Playback && p.progress >= 100 && m_faults.endPlaybackOnOwn)
        endPlaybackOnOwn();
}

// Progress is read before endRun, and the report carries 1 followed by that four-byte progress.
void CollectHandler::endPlaybackOnOwn()
{
    const quint32 progress = m_sim.profile().progress;
    endRun();
    QByteArray out(1, '\x01');
    put(out, progress, 4);
    m_sim.sendReport(3, StopPlayback, out);
}

// The name also serves as the start time and byte 5 as the bit width, and each channel entry with
// a nonzero byte 3 adds its byte 0 as a band.
void CollectHandler::addCollectedRecord()
{
    auto* records = m_sim.handler<RecordHandler>(2);
    const DeviceProfile& p = m_sim.profile();
    const QByteArray& in = p.runParameters;
    if (!records || in.size() < 16)
        return;
    RecordHandler::SimRecord r;
    r.name = get(in, 0, 4);
    r.startTime = r.name;
    // Elapsed time rounded to the nearest second, at least 1: 1499 ms gives 1, and 1500 ms gives
    // 2.
    r.duration = quint32(qMax<qint64>(1, (m_runClock.elapsed() + 500) / 1000));
    r.bit = qint8(get(in, 5, 1));
    const int count = int(get(in, 15, 1));
    int at = 16;
    for (int i = 0; i < count && at + 4 <= in.size(); ++i, at += 4) {
        if (get(in, at + 3, 1) != 0)
            r.bands << int(get(in, at, 1));
    }
    if (r.bands.isEmpty())
        return; // a run that only forwarded leaves no record
    // The remark is whatever follows the last entry read; with startElsewhere's parameters it is
    // empty.
    r.remark = QString::fromUtf8(in.mid(at));
    r.bandwidth = p.devConfig.values.value(QStringLiteral("Bandwidth/Bandwidth")).toUInt();
    r.sampleRate = p.devConfig.values.value(QStringLiteral("SampleRate/SampleRate")).toUInt();
    r.size = RecordHandler::sizeMiB(r, p.boards.size());
    records->add(r);
}

// Ends any run first, then reports the reason as type 3 code 7, even when nothing was running.
void CollectHandler::errorStop(quint32 reason)
{
    endRun();
    QByteArray out;
    put(out, reason, 4);
    m_sim.sendReport(3, ErrorStop, out);
}
