#pragma once

#include "core_global.h"

#include "DeviceInfo.h"
#include "HeartMsg.h"
#include "SyncDeviceState.h"
#include "SystemState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class ProtocolUnits;
class RecordAssist;

// The control link's lifecycle, without a widget: the sequence after each connection (device
// information, configuration items, the record list but for a transponder, then the device
// state; paced by the heartbeat, each accepted reply asking again for the step it waits in), the
// heartbeat's health, and which of the person's requests a drop or a hang cut. The main window
// shows it and asks nothing of the instrument itself.
//
// The link is in one of four states:
//   Connecting    an attempt is under way, or the link is up and nothing has answered on it yet;
//   Answering     the link is up and the instrument answers its heartbeat;
//   NotAnswering  the link is up and its heartbeat goes unanswered (two misses in a row, or one
//                 before any answer), or it was closed for that and is being tried again: a hung
//                 instrument keeps its link and stays here until it answers again;
//   Lost          an attempt failed, the instrument closed the link, or the person did.
// Only an answer of the instrument makes the link Answering: a link nothing answers is never
// shown as connected.
class CORE_EXPORT LinkLifecycle : public QObject
{
    Q_OBJECT
public:
    enum class Health : quint8 { Connecting, Answering, NotAnswering, Lost };
    // The step of the sequence a request was just sent for.
    enum class Step : quint8 { DeviceInfo, Configuration, RecordList, DeviceState };
    Q_ENUM(Health)
    Q_ENUM(Step)
    // Misses in a row that make a link that has answered NotAnswering.
    static constexpr int kMissesNotAnswering = 2;
    // The configuration items the PC could not get are asked again after 1, 2, 4 ... heartbeats,
    // at most this many: an answer it cannot use comes again as often as it is asked.
    static constexpr int kMostConfigurationWait = 32;

    // What a run the PC knew of at a drop became, once the first state report after the drop
    // says: nothing to say (the same state); only logged (this PC's own transfer, whose end was
    // told as it ended here, `transferEndedHere`); told to the person; told, and the record list
    // asked for again (`listWanted`: none came since the drop, and the instrument keeps records),
    // as what ended may have left a record or removed one.
    enum class DropChange : quint8 { None, Logged, Told, ToldListAsked };
    static DropChange acrossDrop(SystemState held, SystemState reported, bool transferEndedHere, bool listWanted);

    // The process's one, made over the protocol's parts and the record-list service.
    static LinkLifecycle* instance();
    LinkLifecycle(const ProtocolUnits& units, RecordAssist& records, QObject* parent = nullptr);

    // The start of the program's link: the NTP server the instrument takes its clock from (one for
    // the process), the connection to the configured address, and the sequence after each
    // connection from then on. The health is followed from the unit's making.
    void start();
    // Connects to the configured address, its leading zeros read as decimal; false, with a log
    // line, when the configuration holds no address and port (addressRefused).
    bool connectConfigured();
    bool addressRefused() const { return m_addressRefused; }

    Health health() const { return m_health; }
    // The instrument answered on the link since it last came up.
    bool answeredSinceUp() const { return m_answered; }
    // The sequence ended with a state report since the link last came up; at a drop, whether it
    // had (read while the drop is told).
    bool stateKnown() const { return m_phase == 3; }
    bool stateKnownAtDrop() const { return m_stateKnownAtDrop; }

    // What the record-list service tells when a list came (RecordAssist::RecordListReady).
    void recordListReady();

signals:
    void healthChanged(LinkLifecycle::Health health);
    void stepAsked(LinkLifecycle::Step step);
    // The device identifier of the device information the sequence asked for.
    void identified(const QString& serial);
    // An accepted heartbeat reply past the first of the link.
    void heartbeatAccepted();
    void registrationRefused();
    // The person's requests a drop or a hang left unconfirmed, named; told before the link's
    // fall reaches the face's receivers, once per drop that cut any.
    void requestsCut(const QStringList& requests, bool hung);
    // A run that ended, or a state that changed, while the link was down: to be shown once.
    void changedDuringDrop(const QString& title, const QString& text);

private:
    void linkChanged(bool up);
    void attemptStarted();
    void attemptFailed();
    void missed(uchar count);
    void answered(const HeartMsg& msg);
    void deviceInfo(const DeviceInfo& info);
    void settingsFetched();
    void settingsNotFetched();
    void stateReport(const SyncDeviceState& report);
    void cut(quint8 type, quint8 cmd, const QByteArray& sent);

    void setHealth(Health health);
    void askStep(quint8 step);
    void queryState();

    const ProtocolUnits& m_units;
    RecordAssist& m_records;
    bool m_started = false;
    bool m_addressRefused = false;
    Health m_health = Health::Connecting;
    bool m_answered = false;
    // The sequence: the step of InitStep (0 device information, 1 configuration items, 2 record
    // list, 3 done) and the phase (0 link down or not armed, 1 walking the steps, 2 waiting for
    // the state, 3 state received). The step is kept across a drop.
    quint8 m_step = 0;
    quint8 m_phase = 0;
    uchar m_missed = 0;
    bool m_listFetched = false;
    // Configuration fetches in a row that failed, and the heartbeats still to let pass before
    // the next.
    int m_configFailures = 0;
    int m_configWait = 0;
    bool m_stateKnownAtDrop = false;
    // The run state at the drop, compared with the first report after it; a second drop before
    // that report keeps the first's.
    bool m_awaitingStateAfterDrop = false;
    SystemState m_heldAtDrop = SystemState::Idle;
    bool m_listSinceDrop = false;
    QStringList m_cut;
};
