/*
 * Simulates an instrument's extension protocol over UDP, talking only with loopback addresses.
 * Each datagram is one frame: bytes 0x10 0x02, a code, the payload and a 16-bit checksum.
 * onReadyRead parses and logs each frame, dispatches it through the per-code handlers in
 * m_handlers, and emits it. Handlers queue replies through reply, which applies the fault settings
 * and gathers frames in m_out; handle then writes them as one datagram to the last peer heard
 * from. Where m_backing supplies callbacks the handlers act through them; otherwise they use this
 * object's own public fields.
 */
#include "ExtProtocolDevice.h"

#include <QUdpSocket>

namespace {
// Writes the low `bytes` bytes of value, most significant first.
void putBE(QByteArray& out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Reads big-endian; a field that runs past the end reads as 0, so a short payload yields zero
// fields rather than an error.
quint64 getBE(const QByteArray& in, int at, int bytes)
{
    if (at < 0 || in.size() < at + bytes)
        return 0;
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(in.at(at + i));
    return v;
}

bool isLoopback(const QHostAddress& a)
{
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    return ok ? (v4 >> 24) == 127 : a.isLoopback();
}
} // namespace

ExtProtocolDevice::ExtProtocolDevice(QObject* parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
{
    // Registered so that Request can travel through queued signal connections.
    qRegisterMetaType<ExtProtocolDevice::Request>();
    // Zero-filled bodies for codes 33, 34 and 49; their handlers pad or cut them back to these
    // sizes, so any length may be assigned.
    timing = QByteArray(27, '\0');
    leap = QByteArray(11, '\0');
    composite = QByteArray(117, '\0');
    composite[0] = char(0xCC);
    connect(m_socket, &QUdpSocket::readyRead, this, &ExtProtocolDevice::onReadyRead);

    // Code 0 answers the current mode as a single byte.
    m_handlers[0] = [this](const Request&) { reply(0, QByteArray(1, char(currentMode()))); };
    // Code 17: kind 0xAA starts mode 3 and any other kind mode 4; action 0xFF starts and any other
    // value stops. The reply echoes kind, action and name.
    m_handlers[17] = [this](const Request& r) {
        const quint8 kind = quint8(getBE(r.payload, 0, 1));
        const quint8 action = quint8(getBE(r.payload, 1, 1));
        const quint32 name = quint32(getBE(r.payload, 2, 4));
        if (m_backing.mode) {
            // A start the instrument cannot make (busy, no such record) fails as a command does.
            if (action == 0xFF && !m_backing.start(kind == 0xAA ? 3 : 4, name)) {
                reply(193, QByteArray(1, char(17)));
                return;
            }
            if (action != 0xFF)
                m_backing.stop();
        } else if (action == 0xFF) {
            mode = kind == 0xAA ? 3 : 4;
        } else {
            mode = 1;
        }
        QByteArray p;
        p.append(char(kind));
        p.append(char(action));
        putBE(p, name, 4);
        reply(17, p);
    };
    // Code 18 starts (0xFF) or stops a recording in mode 2; without a backing, the name joins the
    // local list as soon as the recording starts.
    m_handlers[18] = [this](const Request& r) {
        const quint8 action = quint8(getBE(r.payload, 0, 1));
        const quint32 name = quint32(getBE(r.payload, 1, 4));
        if (m_backing.mode) {
            // The record joins the catalogue as a collection there leaves it: when it ends.
            if (action == 0xFF && !m_backing.start(2, name)) {
                reply(193, QByteArray(1, char(18)));
                return;
            }
            if (action != 0xFF)
                m_backing.stop();
        } else if (action == 0xFF) {
            mode = 2;
            records.append(name);
        } else {
            mode = 1;
        }
        QByteArray p;
        p.append(char(action));
        putBE(p, name, 4);
        reply(18, p);
    };
    m_handlers[19] = [this](const Request&) {
        QByteArray p;
        // Free and total space as two big-endian words, each taken from the backing when it
        // supplies one.
        putBE(p, m_backing.freeMB ? m_backing.freeMB() : freeMB, 4);
        putBE(p, m_backing.totalMB ? m_backing.totalMB() : totalMB, 4);
        reply(19, p);
    };
    m_handlers[20] = [this](const Request&) {
        QByteArray p;
        const QList<quint32> names = currentRecords();
        // A count word followed by each record name.
        putBE(p, quint32(names.size()), 4);
        for (quint32 n : names)
            putBE(p, n, 4);
        reply(20, p);
    };
    m_handlers[21] = [this](const Request& r) {
        const quint32 name = quint32(getBE(r.payload, 0, 4));
        // An unknown record is answered with the name 0, which the PC takes as a failure.
        QByteArray p;
        // Without a backing, removeAll drops every copy of the name from the local list.
        const bool removed = m_backing.remove ? m_backing.remove(name) : records.removeAll(name) > 0;
        putBE(p, removed ? name : 0, 4);
        reply(21, p);
    };
    m_handlers[22] = [this](const Request&) {
        QByteArray p;
        putBE(p, faultWord, 4);
        reply(22, p);
    };
    // Attenuation is taken without an answer, as the instrument does.
    m_handlers[23] = [this](const Request& r) { power = quint8(getBE(r.payload, 0, 1)); };
    m_handlers[24] = [this](const Request& r) {
        ip = quint32(getBE(r.payload, 0, 4));
        mask = quint32(getBE(r.payload, 4, 4));
        gateway = quint32(getBE(r.payload, 8, 4));
        // The echo is 12 bytes: a shorter request is padded with zeros and a longer one cut.
        reply(24, r.payload.left(12).leftJustified(12, '\0'));
    };
    m_handlers[25] = [this](const Request&) {
        if (m_backing.clear)
            m_backing.clear();
        else
            records.clear();
        reply(25, QByteArray());
    };
    m_handlers[33] = [this](const Request&) { reply(33, timing.leftJustified(27, '\0', true)); };
    m_handlers[34] = [this](const Request&) { reply(34, leap.leftJustified(11, '\0', true)); };
    m_handlers[35] = [this](const Request& r) {
        pulseWidth = getBE(r.payload, 0, 8);
        pulseCount = quint16(getBE(r.payload, 8, 2));
        QByteArray p;
        putBE(p, pulseWidth, 8);
        putBE(p, pulseCount, 2);
        reply(35, p);
    };
    m_handlers[49] = [this](const Request&) { reply(49, composite.leftJustified(117, '\0', true)); };
    // Ephemeris sets go out through sendEphemeris, which may need several datagrams.
    m_handlers[65] = [this](const Request&) { sendEphemeris(65, b3i); };
    m_handlers[66] = [this](const Request&) { sendEphemeris(66, b3a); };
}

ExtProtocolDevice::~ExtProtocolDevice() = default;

qint8 ExtProtocolDevice::currentMode() const
{
    return m_backing.mode ? m_backing.mode() : mode;
}

QList<quint32> ExtProtocolDevice::currentRecords() const
{
    return m_backing.records ? m_backing.records() : records;
}

bool ExtProtocolDevice::listen(const QHostAddress& address, quint16 port)
{
    if (!isLoopback(address))
        return false;
    return m_socket->bind(address, port);
}

quint16 ExtProtocolDevice::port() const
{
    return m_socket->localPort();
}

// Adds the bytes as 16-bit little-endian pairs, an odd last byte as a low byte, and folds carries
// back into the low 16 bits. Example: 10 02 11 sums 0x0210 + 0x11 = 0x0221.
quint16 ExtProtocolDevice::checksum(const QByteArray& bytes)
{
    quint32 sum = 0;
    int i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += quint8(bytes[i]) | (quint32(quint8(bytes[i + 1])) << 8);
    if (i < bytes.size())
        sum += quint8(bytes[i]);
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(sum);
}

// The checksum covers header, code and payload and is appended low byte first, so frame(0x11,
// empty) ends in 21 02.
QByteArray ExtProtocolDevice::frame(quint8 code, const QByteArray& payload)
{
    QByteArray f;
    f.append(char(0x10));
    f.append(char(0x02));
    f.append(char(code));
    f.append(payload);
    const quint16 sum = checksum(f);
    f.append(char(sum & 0xFF));
    f.append(char(sum >> 8));
    return f;
}

void ExtProtocolDevice::onReadyRead()
{
    while (m_socket->hasPendingDatagrams()) {
        // pendingDatagramSize can be -1, so the size is floored at 0.
        QByteArray d(int(qMax<qint64>(0, m_socket->pendingDatagramSize())), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 got = m_socket->readDatagram(d.data(), d.size(), &from, &fromPort);
        if (got < 0)
            break;
        d.resize(int(got));
        // Datagrams from elsewhere are dropped before the peer is recorded, so the reply target
        // only changes to a loopback sender.
        if (!isLoopback(from))
            continue;
        // Every loopback datagram, even one that fails the checks below, becomes the target for
        // later replies.
        m_peer = from;
        m_peerPort = fromPort;
        // The PC sends one whole frame per datagram.
        if (d.size() < 5 || quint8(d[0]) != 0x10 || quint8(d[1]) != 0x02)
            continue;
        Request r;
        r.code = quint8(d[2]);
        r.payload = d.mid(3, d.size() - 5);
        r.raw = d;
        const quint16 sum = checksum(d.left(d.size() - 2));
        r.checksumGood = quint8(d[d.size() - 2]) == (sum & 0xFF) && quint8(d[d.size() - 1]) == (sum >> 8);
        // Requests with a bad checksum are still logged and signalled; only handle ignores them.
        m_requests.append(r);
        handle(r);
        emit requestReceived(r);
    }
}

void ExtProtocolDevice::handle(const Request& r)
{
    // Bad checksums and unknown codes get no reply at all.
    if (!r.checksumGood)
        return;
    auto it = m_handlers.find(r.code);
    if (it == m_handlers.end())
        return;
    // An errorCodes fault replaces the handler, so the command has no effect and only the 193
    // error frame is queued.
    if (m_faults.errorCodes.contains(r.code))
        reply(193, QByteArray(1, char(r.code)));
    else
        it->second(r);
    if (!m_out.isEmpty() && m_faults.coalesce) {
        // A state report rides along with the answer in the same datagram.
        m_out.append(frame(0, QByteArray(1, char(currentMode()))));
    }
    // All frames from one request, including released held ones, go out together in one datagram.
    if (!m_out.isEmpty()) {
        write(m_out);
        m_out.clear();
    }
}

void ExtProtocolDevice::reply(quint8 code, const QByteArray& payload)
{
    // Faults apply in order: drop the reply, cut the payload before the checksum so the sum still
    // matches it, corrupt the high checksum byte, then prepend garbage outside the frame.
    if (m_faults.silent || m_faults.silentCodes.contains(code))
        return;
    const auto cut = m_faults.shortCodes.constFind(code);
    QByteArray f = frame(code, cut == m_faults.shortCodes.constEnd() ? payload : payload.left(cut.value()));
    if (m_faults.badChecksum)
        f[f.size() - 1] = char(f[f.size() - 1] ^ 0x5A);
    f.prepend(m_faults.garbage);
    // operator[] adds a 0 entry for an unseen code. Example: with hold 1 the first reply is kept,
    // and the next reply with that code releases it ahead of itself, so both leave together.
    int& hold = m_faults.holdUntilNext[code];
    if (hold > 0) {
        --hold;
        m_held[code] << f;
        return;
    }
    for (const QByteArray& late : m_held.take(code))
        m_out.append(late);
    m_out.append(f);
}

void ExtProtocolDevice::write(const QByteArray& bytes)
{
    if (m_peerPort == 0)
        return;
    // The split fault sends the bytes as two datagrams, the first bytes.size()/2 long.
    if (m_faults.split && bytes.size() > 1) {
        const int half = bytes.size() / 2;
        m_socket->writeDatagram(bytes.left(half), m_peer, m_peerPort);
        m_socket->writeDatagram(bytes.mid(half), m_peer, m_peerPort);
        return;
    }
    m_socket->writeDatagram(bytes, m_peer, m_peerPort);
}

void ExtProtocolDevice::sendRaw(const QByteArray& datagram)
{
    // Sends the bytes exactly as given, with no framing or faults, to the last peer.
    if (m_peerPort != 0)
        m_socket->writeDatagram(datagram, m_peer, m_peerPort);
}

void ExtProtocolDevice::sendEphemeris(quint8 code, const QList<QByteArray>& set)
{
    // Records are 210 bytes for code 65 and 233 otherwise; each is padded or cut to that size, and
    // at most 63 are sent.
    const int recordSize = code == 65 ? 210 : 233;
    const quint8 count = quint8(qMin(set.size(), 63));
    // Up to six records fit one reply; a larger set goes out six records a datagram, each
    // carrying the count of the whole set.
    int at = 0;
    // The do-while means an empty set still answers one frame with count 0. Example: 14 records go
    // out as 6, 6 and 2, each datagram starting with 14.
    do {
        QByteArray p(1, char(count));
        for (int k = 0; k < 6 && at < count; ++k, ++at)
            p.append(set.at(at).leftJustified(recordSize, '\0', true));
        reply(code, p);
        // Flushing here sends each part as its own datagram; handle then finds m_out empty and
        // adds no coalesced state report.
        if (!m_out.isEmpty()) {
            write(m_out);
            m_out.clear();
        }
    } while (at < count);
}
