/*
 * Passes framing and sending through to the control link, but routes every awaited send through
 * the reply desk, whose callback is the only place such a frame is built and sent. `sendAwaited`
 * is `sendAs` with the desk's kind and the wire command equal, and `hasLength` guards the reading
 * of answers.
 */
#include "MessagePort.h"

#include "ControlLink.h"
#include "FileLogger.h"
#include "ReplyDesk.h"

MessagePort::MessagePort(ControlLink& link, ReplyDesk& desk)
    : m_link(link)
    , m_desk(desk)
{}

QByteArray MessagePort::frame(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, uchar card,
                              Target_Dev target) const
{
    return m_link.makeFrame(type, cmd, payload, card, target);
}

bool MessagePort::send(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, uchar card) const
{
    return m_link.sendFrame(frame(type, cmd, payload, card));
}

bool MessagePort::sendAwaited(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, uchar card,
                              const ReplyOwner& owner) const
{
    return sendAs(type, cmd, cmd, payload, owner, card);
}

bool MessagePort::sendAs(Msg_Type type, Msg_Cmd cmd, Msg_Cmd wire, const QByteArray& payload, const ReplyOwner& owner,
                         uchar card, Target_Dev target) const
{
    // The lambda runs only if the desk lets the request go; any desk outcome other than
    // `Sent::Out` gives false.
    return m_desk.send(quint8(type), quint8(cmd), payload, owner, [&] {
        return m_link.sendFrame(frame(type, wire, payload, card, target));
    }) == ReplyDesk::Sent::Out;
}

bool MessagePort::hasLength(Msg_Type type, uchar cmd, uint length, uint needed)
{
    // Exactly enough passes: a length of 4 with 4 needed is true.
    if (length >= needed)
        return true;
    // Read no further; a request it may answer is told so by the caller.
    FileLogger::LogMessage(FileLogger::Error,
                           QT_TRANSLATE_NOOP("FileLogger", "设备应答长度不足[类型:%1][指令:%2][长度:%3/%4]"), int(type),
                           cmd, length, needed);
    return false;
}
