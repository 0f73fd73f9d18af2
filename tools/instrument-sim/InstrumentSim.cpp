/*
 * Simulates an instrument on a TCP control port. The constructor fills a map from message type to
 * handler. One accepted socket at a time feeds a frame reader. `dispatch` logs each frame, then
 * applies the request-side faults. `act` hands the frame to its handler, which answers through
 * `reply` (reply-side faults), then `write` (frame-level faults and coalescing), then
 * `writeBytes`. `m_connections` counts connections, so delayed timers can tell the link changed
 * under them. The fault counts in `m_faults` are used up as requests and replies pass.
 */
#include "InstrumentSim.h"

#include "CollectHandler.h"
#include "ConfigHandler.h"
#include "Db9Sender.h"
#include "ExtProtocolDevice.h"
#include "ExtendHandler.h"
#include "ReceiverRelayPeer.h"
#include "ReceiverStream.h"
#include "RecordHandler.h"
#include "SimPresets.h"
#include "SpectrumSender.h"
#include "SystemHandler.h"
#include "TransferHandler.h"

#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

// Every handler is in the map before the preset is applied, and the server signal is connected
// last.
InstrumentSim::InstrumentSim(Preset preset, QObject* parent)
    : QObject(parent)
{
    // Registering the type lets `Request` travel through queued signal connections.
    qRegisterMetaType<InstrumentSim::Request>();
    m_relay = new ReceiverRelayPeer(this);
    m_spectrum = new SpectrumSender(this);
    m_receiver = new ReceiverStream(*m_relay, this);
    m_db9 = new Db9Sender(this);
    auto system = std::make_unique<SystemHandler>(*this);
    // The raw pointer is taken before the move, because moving leaves `system` empty.
    m_system = system.get();
    m_handlers[system->type()] = std::move(system);
    // An array of move-only pointers, moved one by one into the map; a second handler with the
    // same `type()` would replace the first.
    std::unique_ptr<MessageHandler> more[] = {
        std::make_unique<RecordHandler>(*this), std::make_unique<CollectHandler>(*this),
        std::make_unique<TransferHandler>(*this), std::make_unique<ConfigHandler>(*this),
        std::make_unique<ExtendHandler>(*this)};
    for (auto& h : more)
        m_handlers[h->type()] = std::move(h);
    SimPresets::apply(*this, preset);
    connect(&m_server, &QTcpServer::newConnection, this, &InstrumentSim::onNewConnection);
}

void InstrumentSim::serveExtension(ExtProtocolDevice& device)
{
    // Each lookup yields null when the handler of that type is not of the named class.
    auto* collect = handler<CollectHandler>(3);
    auto* records = handler<RecordHandler>(2);
    // A change made there is this instrument's own: said on the control port as any other.
    const auto told = [this] {
        // The unasked System 9 report goes out only while a PC is connected and
        // `quietElsewhereRuns` is off.
        if (!m_faults.quietElsewhereRuns && hasConnection())
            sendReport(1, 9, m_system->deviceStatePayload());
    };
    ExtProtocolDevice::Backing b;
    b.mode = [this] { return qint8(m_profile.state); };
    // The run is reported on the control port only when `startElsewhere` accepts it, and the
    // result goes back to the device.
    b.start = [collect, told](quint8 state, quint32 name) {
        if (!collect->startElsewhere(state, name))
            return false;
        told();
        return true;
    };
    b.stop = [collect, told] {
        collect->stopElsewhere();
        told();
    };
    b.records = [records] {
        QList<quint32> names;
        for (const RecordHandler::SimRecord& r : qAsConst(records->records()))
            names << r.name;
        return names;
    };
    b.remove = [records](quint32 name) { return records->remove(name); };
    b.clear = [records] { records->clear(); };
    // Summed in 64 bits and clamped to 32: two boards of 3,000,000,000 MB each give 6,000,000,000,
    // which is sent as 4294967295.
    b.freeMB = [this] {
        quint64 sum = 0;
        for (const DeviceProfile::Board& board : qAsConst(m_profile.boards))
            sum += board.diskFreeMb;
        return quint32(qMin<quint64>(sum, 0xFFFFFFFFu));
    };
    b.totalMB = [this] {
        quint64 sum = 0;
        for (const DeviceProfile::Board& board : qAsConst(m_profile.boards))
            sum += board.diskTotalMb;
        return quint32(qMin<quint64>(sum, 0xFFFFFFFFu));
    };
    device.setBacking(b);
}

InstrumentSim::~InstrumentSim()
{
    // The sockets die with the server below; their last signals must not reach a half-gone object.
    const auto sockets = m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* s : sockets)
        s->disconnect(this);
}

bool InstrumentSim::listen(const QHostAddress& address, quint16 port)
{
    if (!m_server.listen(address, port))
        return false;
    m_address = address;
    // `serverPort` gives the port chosen when `port` was 0, so `setRefusing` can listen again on
    // the same port.
    m_port = m_server.serverPort();
    return true;
}

void InstrumentSim::setRefusing(bool refusing)
{
    // Closing the server stops new connections only; the accepted socket stays open.
    if (refusing)
        m_server.close();
    else if (!m_server.isListening())
        m_server.listen(m_address, m_port);
}

void InstrumentSim::setHung(bool hung)
{
    m_faults.hung = hung;
    if (hung)
        return;
    // Connections that queued while hung are taken now, each one replacing the one before.
    onNewConnection();
    // Bytes that arrived while hung were never read, and the socket only signals new data, so
    // `readyRead` is raised again by a queued call.
    if (m_socket && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(m_socket, "readyRead", Qt::QueuedConnection);
}

void InstrumentSim::closeConnection()
{
    if (m_socket)
        m_socket->abort();
}

QHostAddress InstrumentSim::peerAddress() const
{
    return hasConnection() ? m_socket->peerAddress() : QHostAddress();
}

bool InstrumentSim::hasConnection() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void InstrumentSim::onNewConnection()
{
    // While hung, new connections stay in the server's pending queue.
    if (m_faults.hung)
        return;
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // One PC at a time: a new connection replaces the one before.
        if (m_socket)
            m_socket->abort();
        m_socket = socket;
        // Per-connection state starts fresh: partial frames, coalesced bytes and held replies of
        // the old link are dropped.
        m_reader = SimFrameReader();
        m_held.clear();
        m_heldCount = 0;
        m_heldUntilNext.clear();
        // Timers started on an earlier connection compare this count and give up.
        ++m_connections;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &InstrumentSim::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            // A socket that has been replaced is still deleted, but only the current one reports a
            // disconnect.
            if (socket == m_socket)
                emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void InstrumentSim::onReadyRead()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    // Data from replaced sockets is ignored.
    if (!socket || socket != m_socket || m_faults.hung)
        return;
    m_reader.append(socket->readAll());
    SimFrame frame;
    // Re-checked for each frame, so parsing stops once the socket is no longer the current one.
    while (m_socket == socket && m_reader.next(frame))
        dispatch(frame);
}

void InstrumentSim::dispatch(const SimFrame& frame)
{
    Request r;
    r.type = frame.type;
    r.cmd = frame.cmd;
    r.card = frame.card;
    r.source = frame.source;
    r.target = frame.target;
    r.sequence = frame.sequence;
    r.payload = frame.payload;
    r.crcGood = frame.crcGood;
    m_requests << r;
    emit requestReceived(r);

    // -1 means off. With 2, the next two requests go through, and the third closes the link
    // without being acted on; the count then sits at -1.
    if (m_faults.closeAfterRequests >= 0 && m_faults.closeAfterRequests-- == 0) {
        closeConnection();
        return;
    }
    if (!frame.crcGood)
        return; // an instrument ignores a corrupt request
    // A kind packs type and command: type 2, command 5 gives 0x0205.
    if (takeOne(Counted::Lose, quint16(frame.type << 8 | frame.cmd)))
        return;
    const int slow = m_faults.slowMs.value(quint16(frame.type << 8 | frame.cmd));
    if (slow > 0) {
        const int connection = m_connections;
        // The delayed request is dropped if a new connection came or none is left.
        QTimer::singleShot(slow, this, [this, frame, connection] {
            if (connection == m_connections && m_socket)
                act(frame);
        });
        return;
    }
    act(frame);
}

void InstrumentSim::act(const SimFrame& frame)
{
    // The answers held back for this kind come now, ahead of the answer to this request.
    for (const SimFrame& held : m_heldUntilNext.take(quint16(frame.type << 8 | frame.cmd)))
        write(held);
    auto it = m_handlers.find(frame.type);
    if (it != m_handlers.end())
        it->second->handle(frame);
}

void InstrumentSim::reply(const SimFrame& request, quint8 cmd, const QByteArray& payload)
{
    SimFrame f;
    f.card = request.card;
    f.sequence = request.sequence;
    f.type = request.type;
    f.cmd = cmd;
    f.payload = payload;
    const quint16 kind = quint16(request.type << 8 | cmd);
    // Holding comes before every other reply fault, and each held reply uses up one of the count.
    int& hold = m_faults.holdUntilNext[kind];
    if (hold > 0) {
        --hold;
        m_heldUntilNext[kind] << f;
        return;
    }
    if (takeOne(Counted::Unsent, kind))
        return;
    if (takeOne(Counted::Malformed, kind))
        f.payload.clear();
    const int copies = takeOne(Counted::Repeat, kind) ? 2 : 1;
    const int late = m_faults.lateMs.value(kind);
    if (late <= 0) {
        for (int i = 0; i < copies; ++i)
            write(f);
        return;
    }
    const int connection = m_connections;
    // Both the connection and the socket are checked before each copy.
    QTimer::singleShot(late, this, [this, f, connection, copies] {
        for (int i = 0; i < copies && connection == m_connections && m_socket; ++i)
            write(f);
    });
}

QHash<quint16, int>& InstrumentSim::countsOf(Counted counted)
{
    // The array order must follow `Counted`: Lose, Repeat, Malformed, Unsent.
    QHash<quint16, int>* const counts[] = {&m_faults.loseRequests, &m_faults.repeatReplies, &m_faults.malformedReplies,
                                           &m_faults.unsentReplies};
    return *counts[int(counted)];
}

bool InstrumentSim::takeOne(Counted counted, quint16 kind)
{
    QHash<quint16, int>& left = countsOf(counted);
    // Passes are only used up while a count is left. With count 1 and pass 2, the first two pass,
    // the third is taken, and later ones pass.
    if (left.value(kind) <= 0)
        return false;
    const auto pass = m_faults.passFirst.find(passKey(counted, kind));
    if (pass != m_faults.passFirst.end() && pass.value() > 0) {
        --pass.value();
        return false;
    }
    return takeOne(left, kind);
}

bool InstrumentSim::takeOne(QHash<quint16, int>& counts, quint16 kind)
{
    const auto it = counts.find(kind);
    if (it == counts.end() || it.value() <= 0)
        return false;
    --it.value();
    return true;
}

bool InstrumentSim::setKindFault(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 3 || parts.size() > 5)
        return false;
    static const QHash<QString, Counted> kCounted = {{QStringLiteral("lose"), Counted::Lose},
                                                     {QStringLiteral("repeat"), Counted::Repeat},
                                                     {QStringLiteral("malformed"), Counted::Malformed},
                                                     {QStringLiteral("unanswered"), Counted::Unsent}};
    const bool late = parts.at(0) == QLatin1String("late") || parts.at(0) == QLatin1String("slow");
    if (late ? parts.size() != 4 : !kCounted.contains(parts.at(0)))
        return false;
    bool typeOk = false;
    bool cmdOk = false;
    bool countOk = true;
    bool passOk = true;
    // Base 0 accepts hex, so "lose:0x2:5:1:3" sets type 2, command 5, count 1 and three passes.
    const uint type = parts.at(1).toUInt(&typeOk, 0);
    const uint cmd = parts.at(2).toUInt(&cmdOk, 0);
    const int count = parts.size() >= 4 ? parts.at(3).toInt(&countOk) : 1; // late: the delay in ms
    const int pass = parts.size() == 5 ? parts.at(4).toInt(&passOk) : 0;
    if (!typeOk || !cmdOk || !countOk || !passOk || type > 0xFF || cmd > 0xFF || count < 0 || pass < 0)
        return false;
    const quint16 kind = quint16(type << 8 | cmd);
    if (late) {
        (parts.at(0) == QLatin1String("slow") ? m_faults.slowMs : m_faults.lateMs)[kind] = count;
        return true;
    }
    const Counted counted = kCounted.value(parts.at(0));
    countsOf(counted)[kind] = count;
    // Setting a counted switch also resets its passes, to 0 when AFTER is left out.
    m_faults.passFirst[passKey(counted, kind)] = pass;
    return true;
}

void InstrumentSim::sendReport(quint8 type, quint8 cmd, const QByteArray& payload, quint8 card)
{
    SimFrame f;
    f.card = card;
    f.type = type;
    f.cmd = cmd;
    f.payload = payload;
    write(f);
}

void InstrumentSim::write(SimFrame frame)
{
    if (m_faults.silent || m_faults.hung)
        return;
    // Heartbeats are type 1, command 1 or 0x81; they keep their last byte and trigger the hostile
    // and unasked extras.
    const bool heartbeat = frame.type == 1 && (frame.cmd == 1 || frame.cmd == 0x81);
    if (m_faults.shortByOne && !heartbeat && !frame.payload.isEmpty())
        frame.payload.chop(1);
    frame.crcGood = !m_faults.badCrc;
    QByteArray bytes = frame.encode();
    if (m_faults.lyingLength != 0) {
        // Overwrites bytes 12 to 15, low byte first, with a false length: a 10-byte payload with
        // `lyingLength` 3 states 13.
        const quint32 stated = quint32(frame.payload.size() + m_faults.lyingLength);
        for (int i = 0; i < 4; ++i)
            bytes[12 + i] = char((stated >> (8 * i)) & 0xFF);
    }
    // With 3, the first two encoded frames are kept and the third writes all three at once;
    // `flush` sends a partial batch.
    if (m_faults.coalesce > 1) {
        m_held += bytes;
        if (++m_heldCount < m_faults.coalesce)
            return;
        bytes = m_held;
        m_held.clear();
        m_heldCount = 0;
    }
    writeBytes(bytes);
    if (m_faults.hostile > 0) {
        m_hostile.remember(bytes);
        // Right after a heartbeat reply, so the junk has the whole period to be read before the
        // next reply comes.
        if (heartbeat)
            writeBytes(m_hostile.burst(m_faults.hostile));
    }
    // After the junk, whose filler leaves the PC's buffer empty, so these are read whole.
    for (int i = 0; heartbeat && i < m_faults.unasked; ++i) {
        const UnaskedReplies::Reply r = m_unasked.next(*this);
        SimFrame f;
        f.type = r.type;
        f.cmd = r.cmd;
        f.payload = r.payload;
        writeBytes(f.encode());
    }
}

void InstrumentSim::flush()
{
    // Sends whatever coalescing holds even when fewer than `coalesce` frames are queued.
    if (!m_held.isEmpty()) {
        const QByteArray bytes = m_held;
        m_held.clear();
        m_heldCount = 0;
        writeBytes(bytes);
    }
    // On the wire now, not at this thread's next turn of its event loop.
    if (m_socket)
        m_socket->flush();
}

void InstrumentSim::writeBytes(const QByteArray& bytes)
{
    // Without a connected socket the bytes are dropped.
    if (!hasConnection())
        return;
    if (!m_faults.splitBytes) {
        m_socket->write(bytes);
        return;
    }
    // One write and flush per byte, so each byte is handed to the socket on its own.
    for (char c : bytes) {
        m_socket->write(&c, 1);
        m_socket->flush();
    }
}
