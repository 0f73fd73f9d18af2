/*
 * Runs its own event loop, in which run() creates the UDP socket and frees it when the loop ends.
 * open() rebinds the socket and records the target, send() writes datagrams to that target only
 * while bound, and handleUdp() drains incoming datagrams and emits each through recv. Until run()
 * has made the socket, open, close and send do nothing.
 */
#include "UdpNetworkThread.h"

#include <QList>
#include <QUdpSocket>

#include <new>

UdpNetworkThread::UdpNetworkThread(QObject* parent)
    : QThread(parent)
{
    // The object lives on its own thread, so queued slot calls execute in run()'s event loop.
    moveToThread(this);
}

UdpNetworkThread::~UdpNetworkThread()
{
    // The socket belongs to the thread: it is closed and freed there when the loop ends.
    if (isRunning()) {
        quit();
        wait();
    }
}

void UdpNetworkThread::run()
{
    m_socket = new QUdpSocket;
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpNetworkThread::handleUdp);
    exec();
    m_socket->close();
    disconnect(m_socket, nullptr, this, nullptr);
    delete m_socket;
    m_socket = nullptr;
    // Reset after teardown so that later bound checks report unbound.
    m_bound = false;
    m_localPort = 0;
}

void UdpNetworkThread::open(ushort localport, QString targetip, ushort targetport)
{
    if (!m_socket)
        return;
    m_socket->close();
    const bool bound = m_socket->bind(QHostAddress::AnyIPv4, localport);
    m_bound = bound;
    // With localport 0 the system picks the port, read back here.
    m_localPort = bound ? m_socket->localPort() : quint16(0);
    m_targetAddress = QHostAddress(targetip);
    m_targetPort = targetport;
}

void UdpNetworkThread::close()
{
    if (!m_socket)
        return;
    m_socket->close();
    m_bound = false;
    m_localPort = 0;
}

void UdpNetworkThread::send(QByteArray data)
{
    if (!m_socket || !m_bound)
        return;
    m_socket->writeDatagram(data, m_targetAddress, m_targetPort);
}

void UdpNetworkThread::handleUdp()
{
    QList<QByteArray> datagrams;
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->pendingDatagramSize();
        QByteArray d;
        try {
            // A negative size becomes 0, and an allocation failure stops draining, leaving the
            // remaining datagrams pending.
            d.resize(int(qMax<qint64>(0, size)));
        } catch (const std::bad_alloc&) {
            break;
        }
        const qint64 got = m_socket->readDatagram(d.data(), d.size());
        if (got < 0)
            break;
        d.resize(int(got));
        datagrams.append(d);
    }
    // Emitted only after reading finishes, so receivers never run mid-drain.
    for (const QByteArray& d : datagrams)
        emit recv(d);
}
