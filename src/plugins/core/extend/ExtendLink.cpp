#include "ExtendLink.h"

#include "ConfigSetting.h"
#include "ControlLink.h"
#include "ProtocolUnits.h"
#include "RecordAssist.h"
#include "SystemMessages.h"

ExtendLink::ExtendLink(QObject* parent)
    : ExtendRequests(parent)
{
    connect(this, &ExtendRequests::changed, this, &ExtendLink::follow);
}

void ExtendLink::follow(bool records)
{
    // Asked of the instrument, whether or not it reports the change on the control link itself.
    const ProtocolUnits& units = ProtocolUnits::instance();
    if (!units.link.isConnected())
        return;
    units.system.askState();
    if (records && !ConfigSetting::instance()->isTransponder())
        RecordAssist::instance()->SeachRecord();
}
