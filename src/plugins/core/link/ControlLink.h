#pragma once

#include "MsgHeader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>

class FrameBuffer;
class QTimer;
class TcpConnect;

// The control link as the protocol sees it: the connection (TcpConnect.h) and the address it
// goes to, the heartbeat that keeps it alive (one at link-up, then one each interval; the third
// miss in a row closes and re-opens the link), the sequence numbers of the frames it sends and
// the cutting of the received bytes into frames (frameReceived, one per whole frame, in order).
// It knows no message type: what a frame means is its receiver's.
//
// Every send is gated on the link: while it is down nothing is handed to the link thread.
class ControlLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHeartbeatIntervalMs = 1000;
    static constexpr int kHeartbeatMissLimit = 3;
    // How long a request waits for the reply that confirms it: as long as the pages wait. A
    // transfer card connects only after its start was answered, so its channel waits this too.
    static constexpr int kReplyWaitMs = 5000;

    // The source byte of every header, assigned by the instrument in its heartbeat reply. One for
    // the process: the transfer channels' block requests carry it too, from their own threads.
    static std::atomic<quint8> sourceId;

    // `source` is the source byte every header carries, assigned by the instrument.
    explicit ControlLink(const std::atomic<quint8>& source, QObject* parent = nullptr);
    ~ControlLink() override;

    TcpConnect* socket() const { return m_socket; }

    // Header, payload and CRC with the next sequence number; nothing is sent.
    QByteArray makeFrame(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload = QByteArray(), uchar card = 0,
                         Target_Dev target = Target_Dev::Device);
    // Hands a whole frame to the link thread while the link is up; true when bytes went out.
    bool sendFrame(const QByteArray& frame);

    // Bytes from the link thread: every whole frame at the front of the buffer is told.
    void received(const QByteArray& data);
    void cut(FrameBuffer& buffer);

    // Starts connecting; a new address is announced (instrumentAddressChanged).
    void connectTo(const QString& host, quint16 port);
    // Where the link was last told to go, or the configured address before the first connection.
    QString instrumentAddress() const;
    bool disconnect();
    bool isConnected() const { return m_connected; }
    // The PC's address on the link while it is up, empty otherwise.
    QString localAddress() const;

    // The link rose or fell: the connection's state is reset (counts, the half frame received).
    void changed(bool connected);
    // After the protocol cleared what the link answered: on the way up the first heartbeat
    // leaves, on the way down the heartbeat stops.
    void cameUp();
    void wentDown();

    void sendHeartbeat();
    void heartbeatTick();
    void heartbeatMissed();
    void heartbeatAnswered();
    void setHeartbeatInterval(int milliseconds);
    // The extended heartbeat asks for the instrument's status sections; on until the link drops.
    void setExtendedHeartbeat(bool on) { m_extendedHeartbeat = on; }

signals:
    // The link rose or fell, told once the protocol has followed the edge (the requests open on it
    // cut, the device values dropped), before anyone else hears of it.
    void connectionChanged(bool connected);
    // connectTo started connecting.
    void attemptStarted();
    void frameReceived(const MsgHeader* frame);
    void instrumentAddressChanged(const QString& address);
    void heartbeatTimeout(uchar missed);

private:
    const std::atomic<quint8>& m_source;
    TcpConnect* m_socket = nullptr;
    ushort m_sequence = 0;
    QHostAddress m_localAddress;
    bool m_connected = false;
    bool m_closedHere = false;   // disconnect() until the link's next change arrives
    QString m_instrumentAddress; // empty until the first connectTo
    QTimer* m_heartbeatTimer = nullptr;
    QTimer* m_heartbeatTimeoutTimer = nullptr;
    quint8 m_missedHeartbeats = 0;
    bool m_extendedHeartbeat = false;
};
