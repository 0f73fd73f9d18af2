#include "ControlLink.h"

#include "ConfigSetting.h"
#include "FileLogger.h"
#include "FrameBuffer.h"
#include "FrameBytes.h"
#include "TcpConnect.h"

#include <QDebug>
#include <QTimer>

std::atomic<quint8> ControlLink::sourceId{0};

namespace {
// The one receive buffer of the process: frames of the control link are cut from its front.
FrameBuffer& receiveBuffer()
{
    static FrameBuffer buffer;
    return buffer;
}
} // namespace

ControlLink::ControlLink(const std::atomic<quint8>& source, QObject* parent)
    : QObject(parent)
    , m_source(source)
{
    m_socket = new TcpConnect;
    m_heartbeatTimer = new QTimer(this);
    m_heartbeatTimer->setInterval(kHeartbeatIntervalMs);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &ControlLink::heartbeatTick);
    m_heartbeatTimeoutTimer = new QTimer(this);
    m_heartbeatTimeoutTimer->setInterval(kHeartbeatIntervalMs);
    connect(m_heartbeatTimeoutTimer, &QTimer::timeout, this, &ControlLink::heartbeatMissed);
}

ControlLink::~ControlLink()
{
    // The link thread must not outlive the object its signals are queued to.
    delete m_socket;
}

QByteArray ControlLink::makeFrame(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, uchar card, Target_Dev target)
{
    return FrameBytes::frame(m_source.load(), target, card, m_sequence++, type, cmd, payload);
}

bool ControlLink::sendFrame(const QByteArray& frame)
{
    // The hand-off blocks until the link thread has run it, so it needs that thread alive.
    if (!m_connected || !m_socket->isRunning())
        return false;
    return emit m_socket->SendData(frame);
}

void ControlLink::received(const QByteArray& data)
{
    // Bytes the link thread received before the PC closed the link reach this thread after the
    // close, ahead of the link's fall: they answer nothing the PC still waits for. What came
    // before a drop is read: nobody closed that link here.
    if (m_closedHere)
        return;
    FrameBuffer& buffer = receiveBuffer();
    buffer.append(data);
    if (buffer.pending() == 0) {
        qDebug() << "数据缓存区为空";
        return;
    }
    cut(buffer);
}

void ControlLink::cut(FrameBuffer& buffer)
{
    QByteArray frame;
    for (;;) {
        switch (buffer.takeFrame(frame)) {
        case FrameBuffer::Next::Frame:
            emit frameReceived(reinterpret_cast<const MsgHeader*>(frame.constData()));
            break;
        case FrameBuffer::Next::NeedMore:
        case FrameBuffer::Next::BadMagic:
            return;
        case FrameBuffer::Next::Oversized:
            FileLogger::LogMessage(FileLogger::Error,
                                   QT_TRANSLATE_NOOP("FileLogger", "接收数据长度超出上限，已清空接收缓存"));
            return;
        }
    }
}

void ControlLink::connectTo(const QString& host, quint16 port)
{
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "开始连接网络 %1:%2"), host, port);
    m_socket->Connect(host, port);
    emit attemptStarted();
    if (host != m_instrumentAddress) {
        m_instrumentAddress = host;
        emit instrumentAddressChanged(host);
    }
}

QString ControlLink::instrumentAddress() const
{
    if (!m_instrumentAddress.isEmpty())
        return m_instrumentAddress;
    return ConfigSetting::instance()->GetInit(ConfigKey::NetworkIp).toString();
}

bool ControlLink::disconnect()
{
    const bool stopped = m_socket->Disconnect();
    m_connected = false;
    m_closedHere = true;
    m_extendedHeartbeat = false;
    return stopped;
}

QString ControlLink::localAddress() const
{
    if (!m_connected) {
        FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "设备未连接，获取本地IP失败"));
        return QString();
    }
    return FrameBytes::ipToText(m_localAddress.toIPv4Address());
}

void ControlLink::changed(bool connected)
{
    m_missedHeartbeats = 0;
    m_connected = connected;
    m_closedHere = false;
    // Half a frame from the connection before must not become the front of the next one.
    receiveBuffer().clear();
    if (!connected)
        m_extendedHeartbeat = false;
}

void ControlLink::cameUp()
{
    m_localAddress = m_socket->GetLocalAddress();
    sendHeartbeat();
    m_heartbeatTimer->start();
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "设备网络连接成功"));
}

void ControlLink::wentDown()
{
    m_localAddress = QHostAddress();
    m_heartbeatTimeoutTimer->stop();
    m_heartbeatTimer->stop();
    FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "设备网络连接断开，等待重连"));
}

void ControlLink::sendHeartbeat()
{
    const QByteArray frame = m_extendedHeartbeat
                               ? makeFrame(Msg_Type::System, Msg_Cmd::HeartBeatEx)
                               : makeFrame(Msg_Type::System, Msg_Cmd::HeartBeat, QByteArray(1, '\x01'));
    sendFrame(frame);
}

void ControlLink::heartbeatTick()
{
    if (!m_connected)
        return;
    // The time-out still running means the last heartbeat has gone a second without a reply: that
    // is a miss, counted now, before the next heartbeat leaves, so that a quick reply to the next
    // one cannot hide it. A time-out armed only while idle would count a miss every second tick.
    if (m_heartbeatTimeoutTimer->isActive()) {
        heartbeatMissed();
        if (!m_heartbeatTimer->isActive())
            return; // the third miss closed the link
    }
    sendHeartbeat();
    m_heartbeatTimeoutTimer->start();
}

void ControlLink::heartbeatMissed()
{
    // Fires by itself only when the heartbeat tick is late; either way one miss per heartbeat.
    m_heartbeatTimeoutTimer->stop();
    ++m_missedHeartbeats;
    emit heartbeatTimeout(m_missedHeartbeats);
    if (m_missedHeartbeats < kHeartbeatMissLimit) {
        FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "心跳超时,超时计数 %1"),
                               m_missedHeartbeats);
        return;
    }
    FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "心跳超时断开,超时计数 %1"),
                           m_missedHeartbeats);
    m_heartbeatTimer->stop();
    m_socket->Disconnect();
    m_socket->Reconnect();
}

void ControlLink::heartbeatAnswered()
{
    m_missedHeartbeats = 0;
    m_heartbeatTimeoutTimer->stop();
}

void ControlLink::setHeartbeatInterval(int milliseconds)
{
    m_heartbeatTimer->setInterval(milliseconds);
    m_heartbeatTimeoutTimer->setInterval(milliseconds);
}
