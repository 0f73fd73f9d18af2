/*
 * Builds the protocol endpoint and wires its parts. The constructor creates the request rules, the
 * control link, a MessagePort over the link and the reply desk, one parser unit per message type
 * and the cached device values, then relays each unit's signals as this object's own. Received
 * bytes go to the link, which cuts them into frames and hands each back to ParseMsg(const
 * MsgHeader*), which picks the unit by message type. A link change cuts every open request and
 * resets the device state before NetSuccess is emitted. Most other methods forward to one unit.
 */
#include "ProtocolManager.h"

#include "CollectMessages.h"
#include "ConfigMessages.h"
#include "ConfigSetting.h"
#include "ControlLink.h"
#include "ControlRequests.h"
#include "Crc32Mpeg2.h"
#include "DevConfigCodec.h"
#include "DeviceConfigStore.h"
#include "DeviceReportDecoder.h"
#include "DeviceValues.h"
#include "ExtendMessages.h"
#include "FrameBuffer.h"
#include "FrameBytes.h"
#include "FtpIniFile.h"
#include "MessagePort.h"
#include "PluginManager.h"
#include "PluginSpec.h"
#include "ProtocolUnits.h"
#include "RecordedMessages.h"
#include "RunStatus.h"
#include "SystemMessages.h"
#include "TcpConnect.h"
#include "UploadDownloadMessages.h"

// A reference, not a copy: the static header builders and the control link read and write the same
// atomic byte.
std::atomic<quint8>& ProtocolManager::SourceMod = ControlLink::sourceId;

ProtocolManager::ProtocolManager(QObject* parent)
    : QObject(parent)
{
    // m_desk is declared ahead of every pointer member, so it is already built when the rules are
    // given it here.
    m_requests = new ControlRequests(m_desk, this);
    connect(m_requests, &ControlRequests::ReplyCut, this, &ProtocolManager::ReplyCut);
    // The link comes before m_port and every unit, since the port is built over *m_control and
    // each unit over the port.
    m_control = new ControlLink(SourceMod, this);
    m_link = m_control->socket();
    connect(m_link, &TcpConnect::RecvData, this, &ProtocolManager::slot_tcp_dataRecv);
    connect(m_link, &TcpConnect::ConnectionChange, this, &ProtocolManager::slot_tcp_connectionChange);
    connect(m_link, &TcpConnect::ConnectFailed, this, &ProtocolManager::ConnectFailed);
    // Each frame the link cuts from the stream comes back here and is dispatched by ParseMsg(const
    // MsgHeader*).
    connect(m_control, &ControlLink::frameReceived, this, [this](const MsgHeader* frame) { ParseMsg(frame); });
    connect(m_control, &ControlLink::instrumentAddressChanged, this, &ProtocolManager::InstrumentAddressChanged);
    connect(m_control, &ControlLink::heartbeatTimeout, this, &ProtocolManager::HeartBeatTimeout);
    m_port = std::make_unique<MessagePort>(*m_control, m_desk);
    m_store = new DeviceConfigStore(*m_port, freqBands, bitNames, singleBits, this);
    connect(m_store, &DeviceConfigStore::valuesUnowned, this, &ProtocolManager::ReceivedConfigValueList);
    // The extended heartbeat is switched on before GetDeviceSettingsFinished is emitted, so that
    // receivers of the finish already see it when the ProtocolEx flag is set.
    connect(m_store, &DeviceConfigStore::settingsFetched, this, [this] {
        if (UseProtocolEx())
            m_control->setExtendedHeartbeat(true);
        emit GetDeviceSettingsFinished();
    });
    // The debug-channel setting is read once, here; changing it later does not reach this
    // SystemMessages.
    m_system = new SystemMessages(
        *m_port, SourceMod, quint8(ConfigSetting::instance()->GetInit(ConfigKey::DebugEnableChannel).toInt()), this);
    connect(m_system, &SystemMessages::heartbeatAnswered, m_control, &ControlLink::heartbeatAnswered);
    connect(m_system, &SystemMessages::HeartBeatMsg, this, &ProtocolManager::HeartBeatMsg);
    connect(m_system, &SystemMessages::HeartBeatMsgEx, this, &ProtocolManager::HeartBeatMsgEx);
    connect(m_system, &SystemMessages::TimeRequestResult, this, &ProtocolManager::TimeRequestResult);
    connect(m_system, &SystemMessages::SetAutoTimeResult, this, &ProtocolManager::SetAutoTimeResult);
    connect(m_system, &SystemMessages::UpdateDeviceInfo, this, &ProtocolManager::UpdateDeviceInfo);
    connect(m_system, &SystemMessages::ReceivedDiskVolume, this, &ProtocolManager::ReceivedDiskVolume);
    connect(m_system, &SystemMessages::SetIPSuccess, this, &ProtocolManager::SetIPSuccess);
    connect(m_system, &SystemMessages::ProgressUpdate, this, &ProtocolManager::ProgressUpdate);
    connect(m_system, &SystemMessages::UpdateDeviceState, this, &ProtocolManager::UpdateDeviceState);
    connect(m_system, &SystemMessages::SetCustomFreq, this, &ProtocolManager::SetCustomFreq);
    connect(m_system, &SystemMessages::SearchCustomFreq, this, &ProtocolManager::SearchCustomFreq);
    connect(m_system, &SystemMessages::RecvAskTimeout, this, &ProtocolManager::RecvAskTimeout);
    connect(m_system, &SystemMessages::ResetStateResult, this, &ProtocolManager::ResetStateResult);
    connect(m_system, &SystemMessages::DeviceCheckResult, this, &ProtocolManager::DeviceCheckResult);
    m_records = new RecordedMessages(*m_port, this);
    connect(m_records, &RecordedMessages::RecordListMsg, this, &ProtocolManager::RecordListMsg);
    connect(m_records, &RecordedMessages::DeleteAllRecordSuccess, this, &ProtocolManager::DeleteAllRecordSuccess);
    connect(m_records, &RecordedMessages::QueryRecordInfo, this, &ProtocolManager::QueryRecordInfo);
    connect(m_records, &RecordedMessages::DeleteRecordSuccess, this, &ProtocolManager::DeleteRecordSuccess);
    connect(m_records, &RecordedMessages::ChangeRecordNoteSuccess, this, &ProtocolManager::ChangeRecordNoteSuccess);
    connect(m_records, &RecordedMessages::RecordsChangedUnasked, this, &ProtocolManager::RecordsChangedUnasked);
    connect(m_records, &RecordedMessages::RecordCheckNeeded, this, &ProtocolManager::RecordCheckNeeded);
    // The lambda reads m_system when it is called; m_system is already set above, so it is not
    // null by then.
    m_collect = new CollectMessages(
        *m_port, [this](quint8 asked) { return m_system->wireChannels(asked); }, this);
    connect(m_collect, &CollectMessages::ErrorStopMsg, this, &ProtocolManager::ErrorStopMsg);
    connect(m_collect, &CollectMessages::AttenuationPowerChanged, this, &ProtocolManager::AttenuationPowerChanged);
    connect(m_collect, &CollectMessages::ProgressUpdate, this, &ProtocolManager::ProgressUpdate);
    connect(m_collect, &CollectMessages::ControlResult, this, &ProtocolManager::ControlResult);
    connect(m_collect, &CollectMessages::StateChange, this, &ProtocolManager::StateChange);
    // A refusal or a question about the state from the collect unit is answered by the system
    // unit, which owns the run-state query.
    connect(m_collect, &CollectMessages::refused, m_system, &SystemMessages::noteRefusal);
    connect(m_collect, &CollectMessages::stateQuestion, m_system, &SystemMessages::askState);
    m_transfers = new UploadDownloadMessages(*m_port, this);
    connect(m_transfers, &UploadDownloadMessages::StartUploadRecord, this, &ProtocolManager::StartUploadRecord);
    connect(m_transfers, &UploadDownloadMessages::StartDownlaodRecord, this, &ProtocolManager::StartDownlaodRecord);
    connect(m_transfers, &UploadDownloadMessages::StopUploadRecord, this, &ProtocolManager::StopUploadRecord);
    connect(m_transfers, &UploadDownloadMessages::StopDownloadRecord, this, &ProtocolManager::StopDownloadRecord);
    connect(m_transfers, &UploadDownloadMessages::AckUploadingOrDownloading, this,
            &ProtocolManager::AckUploadingOrDownloading);
    m_config = new ConfigMessages(*m_port, this);
    connect(m_config, &ConfigMessages::GetConfigParam, this, &ProtocolManager::GetConfigParam);
    m_extend = new ExtendMessages(*m_port, this);
    connect(m_extend, &ExtendMessages::UpdateRecordBandwidth, this, &ProtocolManager::UpdateRecordBandwidth);
    connect(m_extend, &ExtendMessages::FrequencyControlUpdate, this, &ProtocolManager::FrequencyControlUpdate);
    connect(m_extend, &ExtendMessages::FrequencyControlResult, this, &ProtocolManager::FrequencyControlResult);
    connect(m_extend, &ExtendMessages::PowerAmplifierStatusUpdate, this, &ProtocolManager::PowerAmplifierStatusUpdate);
    connect(m_extend, &ExtendMessages::PowerAmplifierSetResult, this, &ProtocolManager::PowerAmplifierSetResult);
    // The store is DeviceValues' only route to the instrument. Every read and write goes through
    // GetDevConfig and SetDevConfig in DevConfigCodec's group, and getOpen checks whether a
    // System/DevConfig request is open on the desk.
    DeviceValues::Store store;
    store.connected = [this] { return isConnected(); };
    store.getOpen = [this] { return m_desk.table().isOpen(quint8(Msg_Type::System), quint8(Msg_Cmd::DevConfig)); };
    store.get = [this](const QStringList& keys, const ReplyOwner& owner) {
        return GetDevConfig(DevConfigCodec::group(), keys, owner);
    };
    store.set = [this](const QString& key, const QString& text, const ReplyOwner& owner) {
        // One key and one value per write: each setter of DeviceValues stores a single value.
        return SetDevConfig(DevConfigCodec::group(), {key}, {text}, owner);
    };
    m_values = new DeviceValues(store, this);
    connect(m_values, &DeviceValues::transpondDelayChanged, this, &ProtocolManager::UpdateTranspondDelay);
    connect(m_values, &DeviceValues::dopplerChanged, this, &ProtocolManager::UpdateDopplerValue);
    connect(m_values, &DeviceValues::feedSwitchStatusChanged, this, &ProtocolManager::UpdateFeedSwitchStatus);
    connect(m_values, &DeviceValues::mgcValueChanged, this, &ProtocolManager::UpdateMGCValue);
    connect(m_values, &DeviceValues::mgcStatusChanged, this, &ProtocolManager::UpdateMGCStatus);
    connect(m_values, &DeviceValues::bandwidthChanged, this, &ProtocolManager::UpdateBandwidth);

    DeviceReportDecoder::registerMetaTypes();
    // These are the checks for requests past their wait. A run-state check asks the instrument's
    // state, and a record-list check asks the records unit to fetch the list.
    m_requests->setCheck(OpenRequests::Check::RunState, SystemMessages::readsState, [this] { m_system->askState(); });
    m_requests->setCheck(OpenRequests::Check::RecordList, RecordedMessages::readsList,
                         [this] { m_records->askCheck(); });
    // Device-check replies are matched to their round by SystemMessages::checkAnswered, given the
    // payload the round was sent with.
    m_requests->setRound(
        Msg_Type::System, Msg_Cmd::DeviceCheck,
        [this](const QByteArray& round) { return m_system->checkAnswered(round); }, SystemMessages::automaticCheck);
    // Connected in the constructor, so these slots come ahead of any receiver connected later when
    // the connection is direct.
    connect(this, &ProtocolManager::StateChange, RunStatus::instance(), &RunStatus::slot_GlobalStatus);
    connect(this, &ProtocolManager::UpdateDeviceState, RunStatus::instance(), &RunStatus::slot_SyncDeviceState);
    // Before the pages: what they show of the run's time has taken the count.
    connect(this, &ProtocolManager::ProgressUpdate, RunStatus::instance(), &RunStatus::slot_RunProgress);

    // Names are gathered in the plug-in manager's order, which is the order findsQmlUi judges.
    QStringList names;
    const auto plugins = Ns::Lib::ExtensionSystem::PluginManager::plugins();
    for (const auto* plugin : plugins)
        names << plugin->name();
    m_qmlUi = findsQmlUi(names);
    m_system->setKeepsSourceId(m_qmlUi);

    // The services behind the face hear the link's edge from the link, ahead of the face's other
    // receivers.
    connect(this, &ProtocolManager::NetSuccess, m_control, &ControlLink::connectionChanged);
    // Built last because it holds a reference to every unit; units() dereferences m_units, so it
    // is valid only once the constructor has returned.
    m_units.reset(new ProtocolUnits{*m_control, m_desk, *m_requests, *m_store, *m_values, *m_system, *m_records,
                                    *m_collect, *m_transfers, *m_config, *m_extend});
}

// m_control is a child of this object. Deleting it here, in the body, ends the link before the
// QObject base deletes the remaining children.
ProtocolManager::~ProtocolManager()
{
    // The link thread must not outlive the object its signals are queued to.
    delete m_control;
}

// The manager is created on the first call, a function-local static initialised once, and it is
// never deleted.
ProtocolManager* ProtocolManager::instance()
{
    static ProtocolManager* manager = new ProtocolManager;
    return manager;
}

// The first call of either instance() creates the manager.
const ProtocolUnits& ProtocolUnits::instance()
{
    return ProtocolManager::instance()->units();
}

// The first of the two names wins. For example, {"KeloUI_Qml", "KeloUI"} gives true, {"KeloUI",
// "KeloUI_Qml"} gives false, and a list with neither gives false.
bool ProtocolManager::findsQmlUi(const QStringList& pluginNames)
{
    for (const QString& name : pluginNames) {
        if (name == QLatin1String("KeloUI"))
            return false;
        if (name == QLatin1String("KeloUI_Qml"))
            return true;
    }
    return false;
}

void ProtocolManager::setHeartbeatInterval(int milliseconds)
{
    m_control->setHeartbeatInterval(milliseconds);
}

// ---- frames ---------------------------------------------------------------------------------

QByteArray ProtocolManager::U32toByte(uint value)
{
    return FrameBytes::u32(value);
}

QByteArray ProtocolManager::U16toByte(ushort value)
{
    return FrameBytes::u16(value);
}

// SourceMod is loaded at the moment the header is built. A header built before the heartbeat reply
// assigns the byte keeps the earlier value.
QByteArray ProtocolManager::MsgHead(Target_Dev target, uchar card, ushort sequence, Msg_Type type, Msg_Cmd cmd,
                                    uint length)
{
    return FrameBytes::header(SourceMod.load(), target, card, sequence, type, cmd, length);
}

QByteArray ProtocolManager::MsgHeadToTerminal(uchar card, ushort sequence, Msg_Type type, Msg_Cmd cmd, uint length)
{
    return MsgHead(Target_Dev::Terminal, card, sequence, type, cmd, length);
}

uint ProtocolManager::crc32Mpeg2(const uchar* data, uint length)
{
    return Crc32Mpeg2::compute(data, length);
}

bool ProtocolManager::CrcCheck(const uchar* data, uint length, uint crc)
{
    return Crc32Mpeg2::compute(data, length) == crc;
}

// Only writes a log line, at debug on success and at error otherwise; nothing is sent.
void ProtocolManager::SendCmdOK(bool ok)
{
    if (ok)
        FileLogger::LogMessage(FileLogger::Debug, QT_TRANSLATE_NOOP("FileLogger", "指令发送成功"));
    else
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "指令发送失败，设备未连接"));
}

QByteArray ProtocolManager::MakeFrame(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, uchar card,
                                      Target_Dev target)
{
    return m_control->makeFrame(type, cmd, payload, card, target);
}

bool ProtocolManager::SendFrame(const QByteArray& frame)
{
    return m_control->sendFrame(frame);
}

// On the System branch no request is opened: the frame goes out with card 0, the owner is never
// told anything, and no check for an open request of the same kind is made.
bool ProtocolManager::SendCmd(Msg_Type type, Msg_Cmd cmd, Target_Dev target, const ReplyOwner& owner)
{
    // The System reports asked for this way (device information, disks, progress) act whoever
    // asked; every other reply is asked for now. A state query waits all the same: its report is
    // the check of the starts and stops sent before it.
    if (type == Msg_Type::System && cmd != Msg_Cmd::DeviceState)
        return SendFrame(MakeFrame(type, cmd, QByteArray(), 0, target));
    // MessagePort::sendAs does the desk part: it refuses when a request of this kind is open and
    // opens one once the frame has gone out.
    return m_port->sendAs(type, cmd, cmd, QByteArray(), owner, 0, target);
}

OpenRequests::Rule ProtocolManager::ruleOf(quint8 type, quint8 cmd) const
{
    return m_requests->ruleOf(type, cmd);
}

// Only the wait is taken from the kind's rule. For example, a kind whose rule has waitMs 3000
// returns 3000.
int ProtocolManager::replyWaitMs(Msg_Type type, Msg_Cmd cmd) const
{
    return ruleOf(quint8(type), quint8(cmd)).waitMs;
}

bool ProtocolManager::sendAwaited(Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, uchar card,
                                  const ReplyOwner& owner)
{
    return m_port->sendAwaited(type, cmd, payload, card, owner);
}

// ---- receiving ------------------------------------------------------------------------------

void ProtocolManager::slot_tcp_dataRecv(const QByteArray& data)
{
    m_control->received(data);
}

void ProtocolManager::ParseMsg(FrameBuffer& buffer)
{
    m_control->cut(buffer);
}

// The payload starts right after the MsgHeader::kSize header bytes, and its length is the header's
// own length field, which this method takes as it stands.
void ProtocolManager::ParseMsg(const MsgHeader* frame)
{
    const auto* payload = reinterpret_cast<const uchar*>(frame) + MsgHeader::kSize;
    const uint length = frame->length;
    // What a late answer carried goes with its report; the frame outlives the parse. Owners are
    // told once it is parsed.
    const ReplyDesk::Frame parsing(m_desk,
                                   QByteArray::fromRawData(reinterpret_cast<const char*>(payload), int(length)));
    switch (Msg_Type(frame->type)) {
    case Msg_Type::System:
        // The device-configuration store has a command of its own.
        if (Msg_Cmd(frame->cmd) == Msg_Cmd::DevConfig)
            m_store->parse(payload, length);
        else
            m_system->parse(frame->cmd, payload, length);
        break;
    case Msg_Type::RecordedManager:
        m_records->parse(frame->cmd, payload, length);
        break;
    case Msg_Type::Collect:
        m_collect->parse(frame->cmd, payload, length);
        break;
    case Msg_Type::UploadDownload:
        m_transfers->parse(frame->cmd, payload, length);
        break;
    case Msg_Type::Config:
        m_config->parse(frame->cmd, payload, length);
        break;
    case Msg_Type::Extend:
        m_extend->parse(frame->cmd, payload, length);
        break;
    default:
        // Types without a parser are consumed and ignored.
        break;
    }
}

// The second argument of the callback, the frame's size, goes unused: ParseMsg reads the length
// from the header itself.
void ProtocolManager::DataChecker(QByteArray data)
{
    FrameBuffer::scanValidFrames(
        data, [this](const uchar* frame, quint32) { ParseMsg(reinterpret_cast<const MsgHeader*>(frame)); });
}

// ---- connection and heartbeat ---------------------------------------------------------------

void ProtocolManager::ConnectTcp(QString host, quint16 port)
{
    m_control->connectTo(host, port);
}

QString ProtocolManager::instrumentAddress() const
{
    return m_control->instrumentAddress();
}

bool ProtocolManager::DisConnectTcp()
{
    return m_control->disconnect();
}

QString ProtocolManager::GetLocalIpAddress()
{
    return m_control->localAddress();
}

bool ProtocolManager::isConnected() const
{
    return m_control->isConnected();
}

void ProtocolManager::HeartBeatCmd()
{
    m_control->sendHeartbeat();
}

// The link hears the change first, and every open request is cut on both edges. Only on the way
// down are their owners told, through ReplyCut, which comes before NetSuccess(false). On the way
// up the cut requests end without ReplyCut.
void ProtocolManager::slot_tcp_connectionChange(bool connected)
{
    m_control->changed(connected);
    // Nothing asked on the link before is answered on the next one.
    const QList<OpenRequests::Request> cut = m_desk.cut();
    // The cached record list is dropped on either edge, so the list is asked for again after a
    // reconnect.
    m_records->forgetList();

    if (connected) {
        m_control->cameUp();
    } else {
        // Capabilities and cached values are reset before wentDown and before NetSuccess(false),
        // so no receiver of the drop sees the old device's flags.
        resetDeviceCapabilities();
        m_control->wentDown();
        m_requests->tellCut(cut);
    }
    emit NetSuccess(connected);
}

void ProtocolManager::resetDeviceCapabilities()
{
    // Flags first, then the cached reads that DeviceValues holds.
    DeviceCapabilities::clear();
    m_values->dropReads();
}

// Both timer slots only pass the tick on; the miss count and the closing of the link after
// kHeartbeatMissLimit misses are kept in ControlLink.
void ProtocolManager::slot_heartbeat_timer()
{
    m_control->heartbeatTick();
}

void ProtocolManager::slot_heartbeat_timeout_timer()
{
    m_control->heartbeatMissed();
}

// ---- System commands ------------------------------------------------------------------------

uint ProtocolManager::ipString2Int(QString text)
{
    return FrameBytes::ipToInt(text);
}

QString ProtocolManager::ipInt2String(uint address)
{
    return FrameBytes::ipToText(address);
}

// Forwards to MessagePort, which logs the type and command when `length` is under `needed`.
bool ProtocolManager::hasLength(Msg_Type type, uchar cmd, uint length, uint needed)
{
    return MessagePort::hasLength(type, cmd, length, needed);
}

// ---- FTP configuration file -----------------------------------------------------------------

QByteArray ProtocolManager::ftpIniKey()
{
    return FtpIniFile::key();
}

bool ProtocolManager::GetFtpIniFile(QString host, QString user, QString password, QString path, QString& content,
                                    bool encrypted, quint16 port)
{
    return FtpIniFile::get(host, user, password, path, content, encrypted, port);
}

bool ProtocolManager::SetFtpIniFile(QString host, QString user, QString password, QString path, QString& content,
                                    bool encrypted, quint16 port)
{
    return FtpIniFile::put(host, user, password, path, content, encrypted, port);
}

// Any notice other than one for System/SetIP gives an empty string, so a caller can pass every
// notice it gets.
QString ProtocolManager::addressAsked(const ReplyNotice& notice)
{
    if (Msg_Type(notice.type) != Msg_Type::System || Msg_Cmd(notice.cmd) != Msg_Cmd::SetIP)
        return QString();
    return SystemMessages::addressAsked(notice.request);
}

// ---- device-configuration store -------------------------------------------------------------

QStringList ProtocolManager::configValues(const ReplyNotice& notice)
{
    // Both read the answer carried by the notice itself; neither sends anything or touches the
    // desk.
    return DeviceConfigStore::valuesOf(notice);
}

bool ProtocolManager::configStored(const ReplyNotice& notice)
{
    return DeviceConfigStore::storedBy(notice);
}

// ---- cached device values -------------------------------------------------------------------

void ProtocolManager::readDeviceValue(DevConfigValue code, const ReplyOwner& owner)
{
    // The read is queued in DeviceValues and joins the next get of the store, so several codes
    // asked in a row may share one request.
    m_values->read(code, owner);
}

// Each getter answers from the DeviceValues cache at once; with `refresh` set it also asks for the
// one value again, and the new value comes later through its Update signal.
int ProtocolManager::GetTranspondDelay(bool refresh)
{
    return m_values->transpondDelay(refresh);
}

uint ProtocolManager::GetDopplerValue(bool refresh)
{
    return m_values->doppler(refresh);
}

uint ProtocolManager::GetBandwidth(bool refresh)
{
    return m_values->bandwidth(refresh);
}

// The lists and flags below come straight from DeviceCapabilities, with no request and no refresh,
// so they show whatever the last fetch stored.
QStringList ProtocolManager::GetBandwidthList()
{
    return DeviceCapabilities::value(DevConfigValue::BandwidthList).toStringList();
}

uint ProtocolManager::GetSampleRate(bool refresh)
{
    return m_values->sampleRate(refresh);
}

QStringList ProtocolManager::GetSampleRateList()
{
    return DeviceCapabilities::value(DevConfigValue::SampleRateList).toStringList();
}

bool ProtocolManager::IsSampleRateBindBandwidth()
{
    return DeviceCapabilities::value(DevConfigValue::BindBandwidth).toBool();
}

bool ProtocolManager::GetMGCStatus(bool refresh)
{
    return m_values->mgcStatus(refresh);
}

int ProtocolManager::GetMGCValue(bool refresh)
{
    return m_values->mgcValue(refresh);
}

bool ProtocolManager::GetFeedSwitchStatus(bool refresh)
{
    return m_values->feedSwitchStatus(refresh);
}

bool ProtocolManager::GetLowPowerStatus()
{
    return DeviceCapabilities::value(DevConfigValue::LowPowerSwitch).toBool();
}

// Each setter writes one key through store.set, that is SetDevConfig. It returns false while a set
// of the store is open or the link is down, and the cache changes only once the instrument reports
// the value stored.
bool ProtocolManager::SetTranspondDelay(int delay, const ReplyOwner& owner)
{
    return m_values->setTranspondDelay(delay, owner);
}

bool ProtocolManager::SetDopplerValue(uint value, const ReplyOwner& owner)
{
    return m_values->setDoppler(value, owner);
}

bool ProtocolManager::SetBandwidth(uint bandwidth, const ReplyOwner& owner)
{
    return m_values->setBandwidth(bandwidth, owner);
}

bool ProtocolManager::SetSampleRate(uint sampleRate, const ReplyOwner& owner)
{
    return m_values->setSampleRate(sampleRate, owner);
}

bool ProtocolManager::SetMGCStatus(bool on, const ReplyOwner& owner)
{
    return m_values->setMgcStatus(on, owner);
}

bool ProtocolManager::SetMGCValue(int value, const ReplyOwner& owner)
{
    return m_values->setMgcValue(value, owner);
}

bool ProtocolManager::SetFeedSwitchStatus(bool on, const ReplyOwner& owner)
{
    return m_values->setFeedSwitchStatus(on, owner);
}

// Unlike the other setters, this one has no getter with a refresh; GetLowPowerStatus reads the
// capability value, which DeviceValues reads back once the write is stored.
bool ProtocolManager::SetLowPowerStatus(bool on, const ReplyOwner& owner)
{
    return m_values->setLowPowerStatus(on, owner);
}
