#include "LinkLifecycle.h"

#include "ConfigSetting.h"
#include "ControlLink.h"
#include "ControlRequests.h"
#include "DeviceConfigStore.h"
#include "FileLogger.h"
#include "InstrumentAddress.h"
#include "LinkWords.h"
#include "ProtocolUnits.h"
#include "RecordAssist.h"
#include "RecordCheck.h"
#include "RunStatus.h"
#include "RunWords.h"
#include "SystemMessages.h"
#include "TcpConnect.h"
#include "UpDownLoadAssist.h"
#include "ntpserver.h"

#include <utility>

LinkLifecycle* LinkLifecycle::instance()
{
    static LinkLifecycle* lifecycle = new LinkLifecycle(ProtocolUnits::instance(), *RecordAssist::instance());
    return lifecycle;
}

LinkLifecycle::LinkLifecycle(const ProtocolUnits& units, RecordAssist& records, QObject* parent)
    : QObject(parent)
    , m_units(units)
    , m_records(records)
{
    qRegisterMetaType<LinkLifecycle::Health>();
    qRegisterMetaType<LinkLifecycle::Step>();
    ControlLink& link = units.link;
    connect(&link, &ControlLink::connectionChanged, this, &LinkLifecycle::linkChanged);
    connect(&link, &ControlLink::attemptStarted, this, &LinkLifecycle::attemptStarted);
    connect(&link, &ControlLink::heartbeatTimeout, this, &LinkLifecycle::missed);
    connect(link.socket(), &TcpConnect::ConnectFailed, this, &LinkLifecycle::attemptFailed);
    connect(&units.system, &SystemMessages::HeartBeatMsg, this, &LinkLifecycle::answered);
    connect(&units.system, &SystemMessages::UpdateDeviceInfo, this, &LinkLifecycle::deviceInfo);
    connect(&units.system, &SystemMessages::UpdateDeviceState, this, &LinkLifecycle::stateReport);
    connect(&units.store, &DeviceConfigStore::settingsFetched, this, &LinkLifecycle::settingsFetched);
    connect(&units.store, &DeviceConfigStore::settingsNotFetched, this, &LinkLifecycle::settingsNotFetched);
    connect(&units.requests, &ControlRequests::ReplyCut, this, &LinkLifecycle::cut);
    connect(&records, &RecordAssist::RecordListReady, this, &LinkLifecycle::recordListReady);
    m_health = link.isConnected() ? Health::Connecting : link.socket()->isRunning() ? Health::Connecting : Health::Lost;
}

void LinkLifecycle::start()
{
    m_started = true;
    // One for the process, never freed: the instrument takes its clock from it.
    static ntpserver* const ntp = new ntpserver(nullptr);
    Q_UNUSED(ntp)
    connectConfigured();
}

bool LinkLifecycle::connectConfigured()
{
    ConfigSetting* config = ConfigSetting::instance();
    QString ipText = config->GetInit(ConfigKey::NetworkIp).toString();
    const QString portText = config->GetInit(ConfigKey::NetworkPort).toString();
    // As the person types it: "127.000.000.010" is 127.0.0.10, not an octal 127.0.0.8.
    QString host;
    quint16 port = 0;
    m_addressRefused = !InstrumentAddress::forLink(ipText, portText, &host, &port);
    if (m_addressRefused) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "配置的设备地址无效：%1:%2"), ipText,
                               portText);
        return false;
    }
    // Stored in the decimal form the link uses, so a later reconnection goes to the same place.
    config->SetInit(ConfigKey::NetworkIp, ipText);
    m_units.link.connectTo(host, port);
    return true;
}

void LinkLifecycle::setHealth(Health health)
{
    if (health == m_health)
        return;
    const Health before = std::exchange(m_health, health);
    if (health == Health::NotAnswering)
        FileLogger::LogMessage(FileLogger::Warning,
                               m_answered ? QT_TRANSLATE_NOOP("FileLogger", "设备无应答：连接仍在，心跳未得到回复")
                                          : QT_TRANSLATE_NOOP("FileLogger", "设备无应答：网络已连接，设备未回复心跳"));
    else if (health == Health::Answering && before == Health::NotAnswering)
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "设备恢复应答"));
    emit healthChanged(health);
}

void LinkLifecycle::linkChanged(bool up)
{
    const bool hung = m_health == Health::NotAnswering;
    m_answered = false;
    m_configFailures = 0;
    m_configWait = 0;
    if (up) {
        m_stateKnownAtDrop = false;
        // A hung instrument takes the next connection too: it stays not answering until it answers.
        if (!hung)
            setHealth(Health::Connecting);
        return;
    }
    m_stateKnownAtDrop = m_phase == 3;
    // Only a state the instrument reported can have ended meanwhile.
    if (m_stateKnownAtDrop && !m_awaitingStateAfterDrop) {
        m_awaitingStateAfterDrop = true;
        m_heldAtDrop = RunStatus::CurrentStatus();
        m_listSinceDrop = false;
    }
    m_phase = 0;
    // Closed for missed heartbeats, the link is tried again at once; closed by the person, nothing
    // tries it.
    const bool retried = m_units.link.socket()->isRunning();
    setHealth(hung && retried ? Health::NotAnswering : Health::Lost);
    // A link the person closed starts afresh at the next connection, wherever it goes.
    if (!retried)
        m_missed = 0;
    if (!m_cut.isEmpty())
        emit requestsCut(std::exchange(m_cut, QStringList()), hung);
}

void LinkLifecycle::attemptStarted()
{
    if (!m_units.link.isConnected())
        setHealth(Health::Connecting);
}

void LinkLifecycle::attemptFailed()
{
    if (!m_units.link.isConnected())
        setHealth(Health::Lost);
}

void LinkLifecycle::missed(uchar count)
{
    m_missed = count;
    if (!m_units.link.isConnected())
        return;
    if (count >= kMissesNotAnswering || !m_answered)
        setHealth(Health::NotAnswering);
}

void LinkLifecycle::cut(quint8 type, quint8 cmd, const QByteArray& sent)
{
    // The program's own requests (lists, queries, a transfer's, whose page tells its end) are
    // none of the person's.
    if (!ControlRequests::isPersons(type, cmd))
        return;
    QString what;
    switch (Msg_Type(type)) {
    case Msg_Type::Collect:
        what = RunWords::title(cmd);
        break;
    case Msg_Type::RecordedManager:
        // Named as their checks name them.
        what = RecordCheck::unknown(RecordCheck::ofRequest(cmd, sent)).text;
        break;
    default:
        if (Msg_Cmd(cmd) == Msg_Cmd::SetIP)
            what = LinkWords::networkChange();
        else if (Msg_Cmd(cmd) == Msg_Cmd::DeviceCheck)
            what = LinkWords::selfCheck();
        else
            what = LinkWords::settingWrite();
        break;
    }
    if (!what.isEmpty() && !m_cut.contains(what))
        m_cut << what;
}

void LinkLifecycle::answered(const HeartMsg& msg)
{
    if (msg.Accepted == 0) {
        FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "心跳回包注册状态失败"));
        // A refused registration is no successful connection.
        emit registrationRefused();
        return;
    }
    m_answered = true;
    setHealth(Health::Answering);
    if (!m_started)
        return;
    if (m_missed != 0 && m_step > 1 && m_phase == 0) {
        // The link was dropped for missed heartbeats and is back. The way down cleared the device
        // configuration (capability flags, cached values, the extended heartbeat), so it is
        // fetched again before the state; the record list only if it never arrived.
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "重连设备成功"));
        m_missed = 0;
        m_step = 1;
        m_phase = 1;
        askStep(m_step);
    } else if (m_missed != 0 && m_phase >= 2) {
        // Missed heartbeats on a link that stayed up: the configuration still holds, the state
        // may have changed meanwhile.
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "重连设备成功"));
        m_phase = 2;
        m_missed = 0;
        queryState();
    } else {
        m_missed = 0;
        if (m_phase == 0) {
            // The first accepted reply only arms the sequence.
            m_step = 0;
            m_phase = 1;
            m_listFetched = false;
            return;
        }
        // A miss in the middle of the sequence lands here too: the step it was on is asked again.
        if (m_phase == 1 && m_step == 1 && m_configWait > 0) {
            --m_configWait;
        } else if (m_phase == 1) {
            quint8 step = m_step;
            askStep(step);
            // A reply handled inside the request may already have moved the sequence on.
            while (m_phase == 1 && m_step > step && m_step < 3) {
                step = m_step;
                askStep(step);
            }
        } else if (m_phase == 2) {
            queryState();
        }
    }
    emit heartbeatAccepted();
}

void LinkLifecycle::askStep(quint8 step)
{
    switch (step) {
    case 0:
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "获取设备信息"));
        emit stepAsked(Step::DeviceInfo);
        m_units.system.askDeviceInfo();
        break;
    case 1:
        emit stepAsked(Step::Configuration);
        m_units.store.fetch();
        break;
    case 2:
        emit stepAsked(Step::RecordList);
        // RecordListReady moves the sequence on; a failed search is repeated on the next heartbeat.
        m_records.SeachRecord();
        break;
    default:
        break;
    }
}

void LinkLifecycle::queryState()
{
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "同步设备状态"));
    emit stepAsked(Step::DeviceState);
    m_units.system.queryState();
}

void LinkLifecycle::deviceInfo(const DeviceInfo& info)
{
    if (m_step != 0 || m_phase != 1)
        return;
    m_step = 1;
    emit identified(QString::fromLatin1(info.DeviceId, int(qstrnlen(info.DeviceId, sizeof info.DeviceId))));
    emit stepAsked(Step::Configuration);
    m_units.store.fetch();
}

void LinkLifecycle::settingsNotFetched()
{
    if (m_step != 1 || m_phase != 1)
        return;
    // Asked at every heartbeat, an answer the PC cannot use would fill the log for as long as it
    // lasts; the instrument is still asked, less and less often.
    if (m_configFailures == 0)
        FileLogger::LogMessage(FileLogger::Warning,
                               QT_TRANSLATE_NOOP("FileLogger", "未能取得设备配置项，重试间隔逐次加倍，最长 %1 个心跳"),
                               kMostConfigurationWait);
    m_configWait = qMin(kMostConfigurationWait, 1 << qMin(m_configFailures, 5));
    ++m_configFailures;
}

void LinkLifecycle::settingsFetched()
{
    m_configFailures = 0;
    m_configWait = 0;
    if (m_step != 1 || m_phase != 1)
        return;
    m_step = 2;
    if (ConfigSetting::instance()->isTransponder()) {
        m_phase = 2;
        queryState();
    } else if (m_listFetched) {
        // A reconnection: the list from before the drop stands.
        m_step = 3;
        m_phase = 2;
        queryState();
    } else {
        emit stepAsked(Step::RecordList);
        m_records.SeachRecord();
    }
}

void LinkLifecycle::recordListReady()
{
    m_listSinceDrop = true;
    if (m_step != 2 || m_phase != 1)
        return;
    m_phase = 2;
    m_step = 3;
    m_listFetched = true;
    queryState();
}

LinkLifecycle::DropChange LinkLifecycle::acrossDrop(SystemState held, SystemState reported, bool transferEndedHere,
                                                    bool listWanted)
{
    if (held == reported)
        return DropChange::None;
    // A transfer is this PC's own: its end was told when it ended here, with its reason, and the
    // record manager fetched the list after it. A second notice would tell it again.
    const bool transfer = held == SystemState::Uploading || held == SystemState::Downloading;
    if (transfer && transferEndedHere)
        return DropChange::Logged;
    return listWanted ? DropChange::ToldListAsked : DropChange::Told;
}

void LinkLifecycle::stateReport(const SyncDeviceState& report)
{
    if (std::exchange(m_awaitingStateAfterDrop, false)) {
        const auto reported = SystemState(report.State);
        const bool endedHere = UpDownLoadAssist::instance()->GetLastMethod() == quint8(SystemState::Idle);
        const bool listWanted = !ConfigSetting::instance()->isTransponder() && !m_listSinceDrop;
        const DropChange change = acrossDrop(m_heldAtDrop, reported, endedHere, listWanted);
        if (change != DropChange::None) {
            const LogText text = LinkWords::changedDuringDrop(m_heldAtDrop, reported);
            FileLogger::LogMessage(change == DropChange::Logged ? FileLogger::Info : FileLogger::Warning, text);
            if (change != DropChange::Logged)
                emit changedDuringDrop(LinkWords::changedDuringDropTitle(), text.translated());
            if (change == DropChange::ToldListAsked)
                m_records.SeachRecord();
        }
    }
    // A report the instrument sends on its own during the sequence is shown, but only the answer
    // awaited at its end ends it: taken earlier, it would leave the device information, the
    // configuration and the record list unasked.
    if (m_phase == 2)
        m_phase = 3;
}
