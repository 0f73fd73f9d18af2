/*
 * Keeps the simulated record catalogue as a list of SimRecord and answers the record commands from
 * it through handle, which dispatches by command and checks the Faults switches to withhold, fail,
 * repeat, delay or precede replies. Changes to the list go through add, remove or clear, which
 * call takeSpace so that the profile's board and overall free-space figures follow the records'
 * sizes; seed fills the list without touching them. streamForm and textForm build the two
 * description forms that information replies carry and that TransferHandler reads back when a
 * download starts.
 */
#include "RecordHandler.h"

#include "InstrumentSim.h"
#include "SimBytes.h"

#include <QDateTime>
#include <QTimer>

using SimBytes::get;
using SimBytes::put;

namespace {
enum Cmd : quint8 {
    RecordList = 1,
    DeleteAll = 2,
    Info = 3,
    Delete = 4,
    Note = 5,
    InfoEx = 0x13,
};
} // namespace

void RecordHandler::takeSpace(qint64 mib)
{
    DeviceProfile& p = m_sim.profile();
    auto moved = [](quint32 free, quint32 total, qint64 amount) {
        return quint32(qBound<qint64>(0, qint64(free) - amount, qint64(total)));
    };
    // Each card holds its share of every record.
    const qint64 share = p.boards.isEmpty() ? 0 : mib / p.boards.size();
    for (DeviceProfile::Board& b : p.boards)
        b.diskFreeMb = moved(b.diskFreeMb, b.diskTotalMb, share);
    p.values[1] = moved(p.values[1], p.values[0], mib);
}

void RecordHandler::deleteAll(const SimFrame& request)
{
    clear();
    // Delete-all answers 1 on success, while Delete and Note answer 0.
    m_sim.reply(request, DeleteAll, QByteArray(1, '\x01'));
}

void RecordHandler::clear()
{
    // The sizes are summed before the list is emptied, so one takeSpace call gives all the space
    // back.
    qint64 held = 0;
    for (const SimRecord& r : qAsConst(m_records))
        held += r.size;
    m_records.clear();
    takeSpace(-held);
}

bool RecordHandler::remove(quint32 name)
{
    const int before = m_records.size();
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records.at(i).name == name) {
            takeSpace(-qint64(m_records.at(i).size));
            // i-- keeps the index on the element that slid into the removed slot, so every record
            // of that name goes and each gives its size back.
            m_records.removeAt(i--);
        }
    return m_records.size() < before;
}

void RecordHandler::seed(int n, quint32 firstName)
{
    // Replaces the list without moving any disk figures; names step 60 s from firstName, startTime
    // equals the name, and sizes run 2, 4, 6 MiB.
    m_records.clear();
    for (int i = 0; i < n; ++i) {
        SimRecord r;
        r.name = firstName + quint32(60 * i);
        r.startTime = r.name;
        r.duration = 30 + quint32(i);
        r.size = 2 * quint32(i + 1);
        r.bands = {1 + i % 3, 4};
        r.remark = QStringLiteral("record %1").arg(i);
        r.bandwidth = 20 + quint32(i);
        m_records << r;
    }
}

void RecordHandler::add(const SimRecord& r)
{
    if (SimRecord* old = find(r.name)) {
        // *old = r overwrites the stamp, so the next stamp is taken from the old record first;
        // space moves by the size difference only, so 10 MiB replaced by 14 MiB takes 4.
        const quint32 stamp = old->stamp + 1;
        takeSpace(qint64(r.size) - qint64(old->size));
        *old = r;
        old->stamp = stamp;
        return;
    }
    takeSpace(r.size);
    m_records << r;
}

quint32 RecordHandler::sizeMiB(const SimRecord& r, int cards)
{
    const quint64 bytes =
        quint64(r.duration) * quint64(r.bands.size()) * r.sampleRate * quint64(qMax<int>(1, r.bit)) / 8;
    // Rounds up to whole MiB, then up to a multiple of 2 MiB per card, capped at the largest such
    // multiple that fits in 32 bits: 20,000,000 bytes is 20 MiB, which on 3 cards (unit 6) becomes
    // 24.
    const quint64 unit = 2 * quint64(qMax(1, cards));
    const quint64 mib = (bytes + (1u << 20) - 1) >> 20;
    return quint32(qMin<quint64>((mib + unit - 1) / unit * unit, 0xFFFFFFFFull / unit * unit));
}

void RecordHandler::change(quint32 name)
{
    if (SimRecord* r = find(name)) {
        ++r->stamp;
        r->remark += QStringLiteral(" (edited)");
        r->bandwidth += 1000;
    }
}

RecordHandler::SimRecord* RecordHandler::find(quint32 name)
{
    for (SimRecord& r : m_records)
        if (r.name == name)
            return &r;
    return nullptr;
}

// Nineteen fixed bytes (four 4-byte fields, three 1-byte fields) come before the band count;
// describedRecord in TransferHandler reads the same offsets.
QByteArray RecordHandler::streamForm(const SimRecord& r)
{
    QByteArray out;
    put(out, r.name, 4);
    put(out, r.startTime, 4);
    put(out, r.duration, 4);
    put(out, r.size, 4);
    put(out, r.available ? 1 : 0, 1);
    put(out, quint8(r.type), 1);
    put(out, quint8(r.bit), 1);
    put(out, quint32(r.bands.size()), 4);
    for (int b : r.bands)
        put(out, quint32(b), 4);
    const QByteArray remark = r.remark.toUtf8();
    put(out, quint32(remark.size()), 4);
    out += remark;
    return out;
}

QByteArray RecordHandler::textForm(const SimRecord& r, int cards)
{
    // Name is written as a date text while the other fields are plain numbers; SampleRate is
    // written only when nonzero.
    QString text = QStringLiteral("[LocalData]\nSingleTransSize=2\nNumOfBoards=%1\n\n[Record]\n").arg(cards);
    text += QStringLiteral("Name=%1\n").arg(QDateTime::fromSecsSinceEpoch(r.name, Qt::UTC).toString("yyyyMMdd-hhmmss"));
    text += QStringLiteral("StartTime=%1\nDuration=%2\nSize=%3\nAvailable=%4\nType=%5\nBit=%6\nRemark=%7\n")
                .arg(r.startTime)
                .arg(r.duration)
                .arg(r.size)
                .arg(r.available ? 1 : 0)
                .arg(r.type)
                .arg(r.bit)
                .arg(r.remark);
    text += QStringLiteral("Bandwidth=%1\n").arg(r.bandwidth);
    if (r.sampleRate != 0)
        text += QStringLiteral("SampleRate=%1\n").arg(r.sampleRate);
    text += QStringLiteral("FreqNum=%1\n\n").arg(r.bands.size());
    for (int i = 0; i < r.bands.size(); ++i)
        text += QStringLiteral("[Freq%1]\nNum=%2\n\n").arg(i + 1).arg(r.bands.at(i));
    return text.toUtf8();
}

void RecordHandler::handle(const SimFrame& request)
{
    // Every command reads a name from the first four payload bytes, even RecordList, which ignores
    // it.
    const quint32 name = get(request.payload, 0, 4);
    switch (request.cmd) {
    case RecordList: {
        if (m_faults.silentList)
            return;
        QByteArray out;
        put(out, quint32(m_records.size()), 4);
        for (const SimRecord& r : qAsConst(m_records)) {
            put(out, r.name, 4);
            put(out, r.stamp, 4);
        }
        m_sim.reply(request, RecordList, out);
        break;
    }
    case DeleteAll:
        // The lambda holds its own copy of the request, since the caller's frame is gone when the
        // timer fires.
        if (m_faults.deleteAllMs > 0)
            QTimer::singleShot(m_faults.deleteAllMs, &m_sim, [this, request] { deleteAll(request); });
        else
            deleteAll(request);
        break;
    case Info:
    case InfoEx: {
        if (m_faults.silentQueries != 0) {
            // A positive count is spent one reply at a time; a negative one is never decremented,
            // so all replies stay withheld.
            if (m_faults.silentQueries > 0)
                --m_faults.silentQueries;
            return;
        }
        const SimRecord* r = find(name);
        QByteArray out;
        // Result 2 for an unknown record or under failQueries, otherwise 0 followed by the
        // description in the command's form.
        if (!r || m_faults.failQueries)
            out = QByteArray(1, '\x02');
        else
            out = QByteArray(1, '\0')
                + (request.cmd == Info ? streamForm(*r) : textForm(*r, m_sim.profile().boards.size()));
        if (m_faults.otherRecordFirst) {
            // Only the first record with a different name is sent ahead; with no other record,
            // nothing is.
            for (const SimRecord& other : qAsConst(m_records))
                if (other.name != name) {
                    m_sim.reply(request, request.cmd,
                                QByteArray(1, '\0') + (request.cmd == Info ? streamForm(other) : textForm(other)));
                    break;
                }
        }
        m_sim.reply(request, request.cmd, out);
        if (m_faults.duplicateQueries)
            m_sim.reply(request, request.cmd, out);
        if (m_faults.bandwidthAgain && r) {
            QByteArray bandwidth;
            put(bandwidth, r->bandwidth, 4);
            m_sim.sendReport(6, 2, bandwidth);
        }
        break;
    }
    case Delete: {
        // The record goes before the silence check, so a withheld reply still deletes it.
        const bool removed = remove(name);
        if (m_faults.silentDeletes != 0) {
            if (m_faults.silentDeletes > 0)
                --m_faults.silentDeletes;
            return;
        }
        m_sim.reply(request, Delete, QByteArray(1, removed ? '\0' : '\x02'));
        break;
    }
    case Note: {
        SimRecord* r = find(name);
        if (r) {
            // Everything after the four name bytes becomes the UTF-8 remark; the edit is made even
            // when its reply is withheld.
            r->remark = QString::fromUtf8(request.payload.mid(4));
            ++r->stamp;
        }
        if (m_faults.silentNotes != 0) {
            if (m_faults.silentNotes > 0)
                --m_faults.silentNotes;
            return;
        }
        m_sim.reply(request, Note, QByteArray(1, r ? '\0' : '\x02'));
        break;
    }
    default:
        break;
    }
}
