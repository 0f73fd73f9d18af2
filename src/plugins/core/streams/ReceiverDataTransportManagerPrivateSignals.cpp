#include "ReceiverDataTransportManagerPrivateSignals.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

ReceiverDataTransportManagerPrivateSignals::ReceiverDataTransportManagerPrivateSignals(QObject* home, QMutex& mutex,
                                                                                       QTcpSocket* const& client,
                                                                                       QTcpServer* const& server)
    : QObject(nullptr)
    , m_home(home)
    , m_mutex(mutex)
    , m_client(client)
    , m_server(server)
{}

void ReceiverDataTransportManagerPrivateSignals::CloseTcp()
{
    QTcpSocket* client = nullptr;
    QTcpServer* server = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        client = m_client;
        server = m_server;
    }
    // Closed outside the lock: closing the client runs its disconnected handler, which takes it.
    if (client && client->thread() == QThread::currentThread())
        client->close();
    if (server && server->thread() == QThread::currentThread())
        server->close();
}

void ReceiverDataTransportManagerPrivateSignals::SendTcpData(QByteArray data)
{
    qDebug() << "SendTcpData" << QThread::currentThread();
    QMutexLocker lock(&m_mutex);
    // A client only exists while this object lives in the client's thread; the check keeps a
    // write that was queued across a stop from touching a socket of another thread.
    QTcpSocket* client = m_client;
    if (client && client->thread() == QThread::currentThread())
        client->write(data);
}

void ReceiverDataTransportManagerPrivateSignals::ThreadFinished()
{
    moveToThread(m_home->thread());
}
