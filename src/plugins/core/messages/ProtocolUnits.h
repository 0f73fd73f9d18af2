#pragma once

#include "core_global.h"

class CollectMessages;
class ConfigMessages;
class ControlLink;
class ControlRequests;
class DeviceConfigStore;
class DeviceValues;
class ExtendMessages;
class RecordedMessages;
class ReplyDesk;
class SystemMessages;
class UploadDownloadMessages;

// The parts behind the protocol's face (ProtocolManager), for the services of Core that send
// through them and listen to them: the control link, the desk where its requests wait for their
// answers and the rules they wait by, the device-configuration store with the cached device
// values, and one unit per message type. The pages keep to the face; a service here never needs
// it.
//
// Every part lives as long as the face that made it. The face forwards the units' signals and
// was connected first, in its own constructor: a service reaches the units only through
// instance(), which builds the face before it returns, so the face's receivers hear a signal
// before a service that listens to the unit. The services are built in the order
// CorePlugin::initialize states.
// The link's edge (ControlLink::connectionChanged) is the other way round: it reaches the
// services first, once the face has followed it.
class CORE_EXPORT ProtocolUnits
{
public:
    // The system's parts: those of ProtocolManager::instance(), made on the first call of either.
    static const ProtocolUnits& instance();

    ControlLink& link;
    ReplyDesk& desk;
    ControlRequests& requests;
    DeviceConfigStore& store;
    DeviceValues& values;
    SystemMessages& system;
    RecordedMessages& records;
    CollectMessages& collect;
    UploadDownloadMessages& transfers;
    ConfigMessages& config;
    ExtendMessages& extend;
};
