#pragma once

#include <QByteArray>
#include <QObject>

class QMutex;
class QTcpServer;
class QTcpSocket;

// The relay's agent inside its worker thread: while the relay runs it lives there and carries
// out the socket work that other threads ask for by queued signal, so that the server and the
// receiver client are only ever touched by the thread they belong to. It reads the relay's
// server and client under the relay's lock, and goes home to the relay's thread at the end.
class ReceiverDataTransportManagerPrivateSignals : public QObject
{
    Q_OBJECT
public:
    ReceiverDataTransportManagerPrivateSignals(QObject* home, QMutex& mutex, QTcpSocket* const& client,
                                               QTcpServer* const& server);

public slots:
    void CloseTcp();
    void SendTcpData(QByteArray data);
    // Runs in the ending worker thread: brings this object home so a later start can move it again.
    void ThreadFinished();

private:
    QObject* m_home;
    QMutex& m_mutex;
    QTcpSocket* const& m_client;
    QTcpServer* const& m_server;
};
