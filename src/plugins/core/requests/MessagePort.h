#pragma once

#include "MsgHeader.h"
#include "ReplyOwner.h"

#include <QByteArray>

class ControlLink;
class ReplyDesk;

// What a message-type unit needs of the control link and of the reply desk: frames with the next
// sequence number, sends that wait for their answer at the desk, and the desk itself, which says
// whether an answer answers an open request. It knows no message type.
class MessagePort
{
public:
    MessagePort(ControlLink& link, ReplyDesk& desk);

    ReplyDesk& desk() const { return m_desk; }
    QByteArray frame(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload = QByteArray(), uchar card = 0,
                     Target_Dev target = Target_Dev::Device) const;
    // Sent without waiting for an answer; false while the link is down (the sequence number is
    // used up all the same).
    bool send(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload = QByteArray(), uchar card = 0) const;
    // Sent to wait at the desk for its answer: not while one of its kind is open. True once out.
    bool sendAwaited(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, uchar card = 0,
                     const ReplyOwner& owner = ReplyOwner()) const;
    // The same for a kind of the desk's table that goes out as another command on the wire
    // (`wire`). A frame is built only once it may go: a refused one uses up no sequence number.
    bool sendAs(Msg_Type type, Msg_Cmd cmd, Msg_Cmd wire, const QByteArray& payload,
                const ReplyOwner& owner = ReplyOwner(), uchar card = 0, Target_Dev target = Target_Dev::Device) const;
    // False, with a log line, when an answer is shorter than the fields it is read by.
    static bool hasLength(Msg_Type type, uchar cmd, uint length, uint needed);

private:
    ControlLink& m_link;
    ReplyDesk& m_desk;
};
