#include "ConfigMessages.h"

#include "ReplyDesk.h"

#include <QtEndian>

ConfigMessages::ConfigMessages(MessagePort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
{}

void ConfigMessages::parse(uchar cmd, const uchar* payload, uint length)
{
    // A shorter reply cannot fill the record and is not passed on: it fails its request.
    if (Msg_Cmd(cmd) != Msg_Cmd::QueryConfigParam
        || !m_port.desk().asked(quint8(Msg_Type::Config), cmd, nullptr, OpenRequests::Match(),
                                !MessagePort::hasLength(Msg_Type::Config, cmd, length, 12)))
        return;
    ConfigParam param;
    param.AttenuationAdjust = qFromLittleEndian<quint32>(payload);
    param.ClockDelay = qFromLittleEndian<quint32>(payload + 4);
    param.PhaseGainOffset = qFromLittleEndian<quint32>(payload + 8);
    emit GetConfigParam(param);
}
