/*
 * Runs one TCP socket in a thread of its own. The constructor moves the object into the thread it
 * represents. run() then builds the socket and a retry timer there and enters the event loop, and
 * the socket signals used here are handled directly on that thread. Connect and Reconnect only
 * start the thread, and the timer keeps retrying while m_keepConnected holds. Disconnect posts the
 * shutdown slot and waits for the thread to end. Host, port and local address cross threads under
 * the mutex, and the up and keep flags are atomics.
 */
#include "TcpConnect.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

TcpConnect::TcpConnect()
{
    // Owning itself puts the queued slots on the thread's own event loop instead of the creator's.
    moveToThread(this);
    // The sender blocks until slot_SendData returns its bool, which is why emitting SendData on
    // the link thread itself would wait for ever.
    connect(this, &TcpConnect::SendData, this, &TcpConnect::slot_SendData, Qt::BlockingQueuedConnection);
    connect(this, &TcpConnect::signal_disconnect_and_exit, this, &TcpConnect::slot_disconnect_and_exit,
            Qt::QueuedConnection);
}

TcpConnect::~TcpConnect()
{
    Disconnect();
    disconnect(this, nullptr, this, nullptr);
}

void TcpConnect::Connect(QString host, quint16 port)
{
    qDebug() << "void TcpConnect::Connect(QString, quint16)" << host << port;
    // While the thread runs but the link is not yet up, start() below does nothing, so only host
    // and port change; the next attempt reads them.
    if (m_up.load()) {
        qDebug() << "已存在TCP实例";
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_host = host;
        m_port = port;
    }
    m_keepConnected.store(true);
    start(QThread::InheritPriority);
}

void TcpConnect::Reconnect()
{
    if (m_up.load()) {
        qDebug() << "已存在TCP实例";
        return;
    }
    m_keepConnected.store(true);
    start(QThread::InheritPriority);
}

bool TcpConnect::Disconnect()
{
    if (!isRunning())
        return false;
    emit signal_disconnect_and_exit();
    wait();
    return true;
}

QHostAddress TcpConnect::GetLocalAddress()
{
    QMutexLocker lock(&m_mutex);
    if (isRunning() && m_up.load() && !m_localAddress.isNull())
        return m_localAddress;
    // Loopback is returned whenever the thread is stopped, the link is down or the socket gave no
    // address.
    return QHostAddress(QHostAddress::LocalHost);
}

void TcpConnect::run()
{
    qDebug() << "virtual void TcpConnect::run()" << QThread::currentThreadId();
    m_timer = new QTimer;
    connect(m_timer, &QTimer::timeout, this, &TcpConnect::slot_connection_timer_timeout, Qt::DirectConnection);

    m_socket = new QTcpSocket;
    connect(m_socket, &QTcpSocket::connected, this, &TcpConnect::slot_tcp_connected, Qt::DirectConnection);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpConnect::slot_tcp_disconnected, Qt::DirectConnection);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpConnect::slot_tcp_readready, Qt::DirectConnection);
    connect(m_socket, &QTcpSocket::stateChanged, this, &TcpConnect::slot_tcp_stateChanged, Qt::DirectConnection);
    startConnecting();

    qDebug() << "virtual void TcpConnect::run()"
             << "connectToHost"
             << "return";
    // The first retry comes one full interval after the first attempt; the interval is read here,
    // so a changed one applies from the next start.
    m_timer->start(m_reconnectInterval.load());
    exec();
}

void TcpConnect::startConnecting()
{
    QString host;
    quint16 port;
    {
        QMutexLocker lock(&m_mutex);
        host = m_host;
        port = m_port;
    }
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void TcpConnect::slot_connection_timer_timeout()
{
    if (!m_keepConnected.load() || !m_socket)
        return;
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState:
        startConnecting();
        break;
    case QAbstractSocket::ConnectingState:
        // An attempt that has not come through within one period is started afresh.
        m_socket->abort();
        startConnecting();
        break;
    default:
        break;
    }
}

void TcpConnect::slot_tcp_connected()
{
    {
        QMutexLocker lock(&m_mutex);
        m_localAddress = m_socket->localAddress();
    }
    // exchange reports only the edge: a second connected while already up emits nothing.
    if (!m_up.exchange(true))
        emit ConnectionChange(true);
}

void TcpConnect::slot_tcp_disconnected()
{
    {
        QMutexLocker lock(&m_mutex);
        m_localAddress = QHostAddress();
    }
    // Also called at shutdown; if the socket's own disconnected signal already reported the fall,
    // m_up is false and this emits nothing.
    if (m_up.exchange(false))
        emit ConnectionChange(false);
}

void TcpConnect::slot_tcp_stateChanged(QAbstractSocket::SocketState state)
{
    // A link that was up falls to unconnected before it reports its disconnection, so m_up
    // still holds then: only an attempt that never connected counts as failed.
    if (state == QAbstractSocket::UnconnectedState && m_keepConnected.load() && !m_up.load())
        emit ConnectFailed();
}

void TcpConnect::slot_tcp_readready()
{
    // Drain: bytes that arrive while we read are taken in the same pass.
    while (m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->readAll();
        // An empty read ends the loop even if bytesAvailable still claims data, so the loop cannot
        // spin.
        if (chunk.isEmpty())
            break;
        emit RecvData(chunk);
    }
}

bool TcpConnect::slot_SendData(const QByteArray& frame)
{
    // A socket that is not connected gets nothing written, so no frame waits in it for a later
    // connection.
    if (!isRunning() || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket->write(frame) > 0;
}

void TcpConnect::slot_disconnect_and_exit()
{
    qDebug() << "void TcpConnect::slot_disconnect_and_exit()"
             << "Network quite";
    // Cleared first, so the state changes caused by closing below raise no ConnectFailed and the
    // timer starts no new attempt.
    m_keepConnected.store(false);
    if (m_timer) {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_socket) {
        m_socket->disconnectFromHost();
        // Unwritten bytes would keep the socket closing after the loop has gone; cut it now so
        // the fall of the link is still reported.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        m_socket->disconnect();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Ensures the fall is reported once even when closing raised no disconnected signal.
    slot_tcp_disconnected();
    // Ending the event loop lets run() return, which releases the wait() in Disconnect.
    quit();
}
