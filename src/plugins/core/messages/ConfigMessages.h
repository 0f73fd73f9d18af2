#pragma once

#include "ConfigParam.h"
#include "MessagePort.h"

#include <QObject>

// The Config message type: only the answer to a configuration-parameter query (command 10) is
// read, and only while its request is open: three u32, attenuation adjustment, clock delay and
// phase-gain offset. 3, 100 and 65535 arrive as 03 00 00 00 64 00 00 00 ff ff 00 00; a shorter
// answer fails its request.
class ConfigMessages : public QObject
{
    Q_OBJECT
public:
    explicit ConfigMessages(MessagePort& port, QObject* parent = nullptr);

    void parse(uchar cmd, const uchar* payload, uint length);

signals:
    void GetConfigParam(ConfigParam param);

private:
    MessagePort& m_port;
};
