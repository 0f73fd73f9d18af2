/*
 * Integration tests that run a ProtocolManager against an InstrumentSim over a live link and check
 * the device-configuration traffic: the full settings fetch for each store profile, single gets
 * and sets, their waits, late and missing answers, link loss, malformed store replies, setters and
 * refreshes. init gives each test a fresh simulator and manager with DeviceCapabilities cleared,
 * and cleanup tears them down. Tests reach the simulator's config store through store() and flip
 * its values and fault switches before or during a request. Requests carry a ReplyOwner from
 * owner(), which records each ReplyNotice into a shared Told; get() and stored() reduce that to a
 * yes or no, and fetch() connects and waits for one GetDeviceSettingsFinished.
 */
#include <DeviceCapabilities.h>
#include <FileLogger.h>
#include <InstrumentSim.h>
#include <LinkTest.h>
#include <ProtocolManager.h>
#include <TcpConnect.h>
#include <TestAppDir.h>
#include <TestTime.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <QueuedSignalSpy.h>

#include <functional>
#include <memory>

using LinkTest::waitCount;

namespace {
// True when some line ends with `text`, so a log check matches a message whatever precedes it on
// the line; false for an empty list.
bool anyEndsWith(const QStringList& lines, const QString& text)
{
    for (const QString& l : lines)
        if (l.endsWith(text))
            return true;
    return false;
}

// Runs the event loop for about `ms`, by waiting on a timer's own signal.
void settle(int ms)
{
    // The spy waits 5000 ms beyond `ms` so a slow machine still sees the single shot fire instead
    // of failing the wait.
    QTimer t;
    t.setSingleShot(true);
    QSignalSpy fired(&t, &QTimer::timeout);
    t.start(ms);
    QVERIFY(fired.wait(ms + 5000));
}

// Group name passed to every GetDevConfig and SetDevConfig in these tests.
const QString kGroup = QStringLiteral("devConfig");

// What one request of the store was told, in order; the last notice carries its answer.
struct Told
{
    // Each notice's outcome in arrival order, so a TimedOut followed by Late or Unknown shows as
    // two entries.
    QList<ReplyOutcome> outcomes;
    ReplyNotice last;
    // A lone TimedOut is not an end: the same request may still be told Late or Unknown
    // afterwards, as lateAnswerIsItsOwn and getReplyDoesNotEndWaitingSet show.
    bool ended() const { return !outcomes.isEmpty() && outcomes.last() != ReplyOutcome::TimedOut; }
    bool answered() const
    {
        // Only InTime and Late mean the instrument replied; Cut, Unknown or Malformed end a
        // request without an answer.
        return ended() && (outcomes.last() == ReplyOutcome::InTime || outcomes.last() == ReplyOutcome::Late);
    }
};
} // namespace

// Members are rebuilt per test by init and cleanup, except m_app, which lives for the whole run.
class tst_DeviceConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The app directory with its log stays alive until the object goes; the metatype
        // registration lets FileLogger::LogType travel through queued signals and QueuedSignalSpy.
        m_app = LinkTest::appWithLog();
        qRegisterMetaType<FileLogger::LogType>();
    }
    void init()
    {
        // Clearing first keeps one test's capabilities from leaking into the next before startSim
        // fills m_sim and m_pm.
        DeviceCapabilities::clear();
        QVERIFY(LinkTest::startSim(m_sim, m_pm));
    }
    void cleanup()
    {
        // The manager goes first, while the simulator it talks to still exists.
        m_pm.reset();
        m_sim.reset();
    }

    void profiles_data()
    {
        // The profile is carried as an int and turned back into DevConfigStore::Profile after
        // QFETCH.
        QTest::addColumn<int>("profile");
        QTest::newRow("standard, as scripts/run shows it") << int(DevConfigStore::Profile::Standard);
        QTest::newRow("full-featured") << int(DevConfigStore::Profile::FullFeatured);
        QTest::newRow("transponder") << int(DevConfigStore::Profile::Transponder);
        QTest::newRow("no rate control") << int(DevConfigStore::Profile::NoRateControl);
    }
    void profiles()
    {
        QFETCH(int, profile);
        // The profile is loaded before connecting so the fetch reads it; before any fetch the
        // transponder flag is still off.
        store().load(DevConfigStore::Profile(profile));
        QVERIFY(!m_pm->IsTranspondEnable());
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        QSignalSpy finished(m_pm.get(), &ProtocolManager::GetDeviceSettingsFinished);
        m_pm->GetDeviceConfigSettingData();
        QVERIFY(waitCount(finished, 1));

        switch (DevConfigStore::Profile(profile)) {
        case DevConfigStore::Profile::Standard: {
            // Entry 1 of both lists pairs up: a bandwidth of 40000000 goes with the rate 62500000
            // checked below.
            QVERIFY(m_pm->IsBandwidthEnable() && m_pm->IsSampleRateEnable() && m_pm->IsSampleRateBindBandwidth());
            // Hz, and entry k of the rates belongs to entry k of the bandwidths.
            QCOMPARE(m_pm->GetBandwidth(), 40000000u);
            QCOMPARE(m_pm->GetBandwidthList(), (QStringList{"20000000", "40000000", "62500000", "125000000"}));
            QCOMPARE(m_pm->GetSampleRateList(), (QStringList{"31250000", "62500000", "125000000", "250000000"}));
            QCOMPARE(m_pm->GetSampleRate(), 62500000u);
            // The band table is keyed from 1, so with eight entries the last key is 8.
            QCOMPARE(m_pm->freqBands.size(), 8);
            for (auto it = m_pm->freqBands.cbegin(); it != m_pm->freqBands.cend(); ++it)
                QCOMPARE(int(it->mask), 0xFF); // every channel, every width
            QCOMPARE(m_pm->freqBands[1].freq, 1575420000u);
            QVERIFY(m_pm->freqBands[8].custom && !m_pm->freqBands[7].custom);
            QCOMPARE(m_pm->bitNames, (QMap<uchar, QString>{{2, "2bit"}, {4, "4bit"}, {8, "8bit"}, {16, "16bit"}}));
            QCOMPARE(m_pm->singleBits, QVector<uchar>{16});
            break;
        }
        case DevConfigStore::Profile::FullFeatured: {
            // This profile turns on each capability flag the manager exposes here.
            for (bool on : {m_pm->IsCustomFrequencyEnable(), m_pm->IsSerialPortEnable(), m_pm->IsTranspondEnable(),
                            m_pm->IsDopplerEnable(), m_pm->IsBandwidthEnable(), m_pm->IsSampleRateEnable(),
                            m_pm->IsGainControlEnable(), m_pm->IsFeedSwtichControlEnable(), m_pm->IsFrequencyEnable(),
                            m_pm->IsLowPowerEnable(), m_pm->UseProtocolEx()})
                QVERIFY(on);
            QCOMPARE(m_pm->GetTranspondDelay(), 1500);
            // 4294967000 is 296 below 2^32, so the value must come through as unsigned without
            // wrapping.
            QCOMPARE(m_pm->GetDopplerValue(), 4294967000u);
            // Here widths are listed as small numbers rather than Hz, and the current value is
            // compared as the store gives it.
            QCOMPARE(m_pm->GetBandwidth(), 40u);
            QCOMPARE(m_pm->GetBandwidthList(), (QStringList{"10", "20", "40"}));
            QCOMPARE(m_pm->GetSampleRate(), 62500000u);
            QCOMPARE(m_pm->GetSampleRateList(), (QStringList{"31250000", "62500000"}));
            QVERIFY(m_pm->IsSampleRateBindBandwidth());
            QVERIFY(m_pm->GetMGCStatus());
            QCOMPARE(m_pm->GetMGCValue(), -12);
            QVERIFY(!m_pm->GetFeedSwitchStatus());
            QVERIFY(!m_pm->GetLowPowerStatus());
            // Three bands keyed 1 to 3; keys 2 and 3 are custom and key 1 is not.
            QCOMPARE(m_pm->freqBands.size(), 3);
            QCOMPARE(m_pm->freqBands[1].name, QStringLiteral("BDS B1I"));
            QCOMPARE(m_pm->freqBands[1].freq, 1561098000u);
            QCOMPARE(int(m_pm->freqBands[1].mask), 0x37);
            QVERIFY(!m_pm->freqBands[1].custom);
            QCOMPARE(int(m_pm->freqBands[2].mask), 0xF8);
            QVERIFY(m_pm->freqBands[2].custom);
            QCOMPARE(m_pm->freqBands[3].name, QStringLiteral("自定义1"));
            QCOMPARE(int(m_pm->freqBands[3].mask), 0xF0);
            QVERIFY(m_pm->freqBands[3].custom);
            QCOMPARE(m_pm->bitNames, (QMap<uchar, QString>{{2, "2bit"}, {4, "4bit"}, {8, "8bit"}}));
            QCOMPARE(m_pm->singleBits, QVector<uchar>{2});
            break;
        }
        case DevConfigStore::Profile::Transponder:
            // Without the extended protocol, the heartbeat loop below expects 0x01.
            QVERIFY(m_pm->IsTranspondEnable());
            QVERIFY(m_pm->IsDopplerEnable());
            QVERIFY(!m_pm->IsBandwidthEnable());
            QVERIFY(!m_pm->IsCustomFrequencyEnable());
            QVERIFY(!m_pm->UseProtocolEx());
            QCOMPARE(m_pm->GetTranspondDelay(), 250);
            QCOMPARE(m_pm->GetDopplerValue(), 1200u);
            QCOMPARE(m_pm->GetBandwidth(), 0u);
            QCOMPARE(m_pm->freqBands.size(), 2);
            QCOMPARE(int(m_pm->freqBands[1].mask), 0x12);
            QCOMPARE(int(m_pm->freqBands[2].mask), 0x69);
            QCOMPARE(m_pm->bitNames, (QMap<uchar, QString>{{4, "4bit"}}));
            QCOMPARE(m_pm->singleBits, QVector<uchar>{4});
            break;
        case DevConfigStore::Profile::NoRateControl:
            // Neither bandwidth nor sample rate is offered, while gain and frequency control are.
            QVERIFY(!m_pm->IsBandwidthEnable());
            QVERIFY(!m_pm->IsSampleRateEnable());
            QVERIFY(m_pm->IsGainControlEnable());
            QVERIFY(m_pm->IsFrequencyEnable());
            // Held by the instrument but not offered, so never read.
            QCOMPARE(m_pm->GetSampleRate(), 0u);
            QVERIFY(m_pm->GetSampleRateList().isEmpty());
            QVERIFY(!m_pm->GetMGCStatus());
            QCOMPARE(m_pm->GetMGCValue(), 3);
            QCOMPARE(int(m_pm->freqBands[1].mask), 0xF3);
            QCOMPARE(int(m_pm->freqBands[2].mask), 0x04);
            // The later name of a repeated width wins; either entry may mark it single.
            QCOMPARE(m_pm->bitNames, (QMap<uchar, QString>{{2, "2bit-b"}}));
            QCOMPARE(m_pm->singleBits, QVector<uchar>{2});
            break;
        }

        // Heartbeats after the fetch: extended exactly when the instrument says so.
        // One heartbeat sent before the switch may still reach the instrument after the fetch
        // (a busy machine); once one of the right kind has arrived, every later one is of it.
        QSignalSpy requests(m_sim.get(), &InstrumentSim::requestReceived);
        // Clearing the log means requests() holds only what arrives after the fetch, so each pass
        // recounts from scratch.
        m_sim->clearRequests();
        // The expected heartbeat follows the flag the fetch set: 0x81 when extended, 0x01
        // otherwise.
        const quint8 heartbeat = m_pm->UseProtocolEx() ? 0x81 : 0x01;
        int rightKind = 0;
        QElapsedTimer clock;
        clock.start();
        // Stops after two heartbeats of the right kind or ten seconds.
        while (rightKind < 2 && clock.elapsed() < 10000) {
            requests.wait(200);
            rightKind = 0;
            int wrongKind = 0;
            for (const auto& r : m_sim->requests()) {
                // Only type 1 requests with command 1 or 0x81 are heartbeats; anything else is
                // skipped.
                if (r.type != 1 || (r.cmd != 1 && r.cmd != 0x81))
                    continue;
                // With the extended protocol, 0x01, 0x81, 0x81 passes (one early wrong one, then
                // two right ones), while 0x81, 0x01 fails because a wrong one follows a right one.
                if (r.cmd == heartbeat)
                    ++rightKind;
                else
                    QVERIFY2(rightKind == 0 && ++wrongKind == 1, "a heartbeat of the wrong kind after the switch");
            }
        }
        // A busy machine may deliver more than two within one wait.
        QVERIFY2(rightKind >= 2, qPrintable(QString::number(rightKind)));
        // The heartbeats started no second fetch.
        QCOMPARE(finished.size(), 1);
    }

    void oneFinishedPerConnection()
    {
        // Spies are set before the connect so the first NetSuccess and the first finished are
        // counted.
        QSignalSpy net(m_pm.get(), &ProtocolManager::NetSuccess);
        QSignalSpy finished(m_pm.get(), &ProtocolManager::GetDeviceSettingsFinished);
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        // Each NetSuccess(true) starts a fetch, so a reconnect fetches again on its own.
        connect(m_pm.get(), &ProtocolManager::NetSuccess, this, [this](bool up) {
            if (up)
                m_pm->GetDeviceConfigSettingData();
        });
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        QVERIFY(waitCount(finished, 1));
        // The default profile uses the extended protocol.
        QVERIFY(m_pm->UseProtocolEx());

        // A second fetch while the first waits: it fails at once, the first one still ends.
        m_pm->GetDeviceConfigSettingData();
        // Called straight after the first, while it still waits.
        m_pm->GetDeviceConfigSettingData();
        QVERIFY(waitCount(finished, 2));
        // The refused second fetch logs this error.
        QVERIFY(anyEndsWith(LinkTest::logTexts(log, FileLogger::Error), QStringLiteral("获取设备配置项信息错误:0")));

        m_sim->closeConnection();
        // Three NetSuccess signals: the first connect, the drop and the reconnect, which starts
        // the third fetch.
        QVERIFY(waitCount(net, 3));
        QVERIFY(waitCount(finished, 3));
        // After 300 quiet milliseconds nothing has added a fourth finished.
        settle(300);
        QCOMPARE(finished.size(), 3);
        // The store counts nine gets across the three fetches that finished.
        QCOMPARE(store().gets, 9);
    }

    void flagsClearedOnLinkLoss()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        QSignalSpy finished(m_pm.get(), &ProtocolManager::GetDeviceSettingsFinished);
        m_pm->GetDeviceConfigSettingData();
        QVERIFY(waitCount(finished, 1));
        QVERIFY(m_pm->IsBandwidthEnable());
        QSignalSpy net(m_pm.get(), &ProtocolManager::NetSuccess);
        // Refusing keeps the simulator from accepting a reconnect, so the link stays down for the
        // checks below.
        m_sim->setRefusing(true);
        m_sim->closeConnection();
        QVERIFY(waitCount(net, 1));
        // Capability flags and cached values are reset by the drop itself.
        QVERIFY(!m_pm->IsBandwidthEnable());
        QVERIFY(!m_pm->UseProtocolEx());
        QCOMPARE(m_pm->GetBandwidth(), 0u);
        QVERIFY(m_pm->GetBandwidthList().isEmpty());
        QCOMPARE(m_pm->GetTranspondDelay(), 0);
        // The tables stay until the next fetch.
        QCOMPARE(m_pm->freqBands.size(), 3);
        // Nothing goes out on a link that is down.
        QVERIFY(!m_pm->SetBandwidth(20));
        // GetDevConfig is refused as well as the setter.
        QVERIFY(!m_pm->GetDevConfig(kGroup, {"Bandwidth/Bandwidth"}));
    }

    void getWithoutWait_data()
    {
        // The case is carried as an int; the meanings follow.
        QTest::addColumn<int>("before"); // 0 nothing, 1 a read never answered, 2 one answered too late
        QTest::newRow("answered") << 0;
        // A read whose answer never came leaves at its expiry: the next read's answer is its own.
        QTest::newRow("after a read left at its expiry") << 1;
        // Its answer, past its quiet wait, comes first: it fits no read open and answers nothing.
        QTest::newRow("after a read whose answer comes past its wait") << 2;
    }
    void getWithoutWait()
    {
        QFETCH(int, before);
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        QSignalSpy list(m_pm.get(), &ProtocolManager::ReceivedConfigValueList);
        if (before != 0) {
            // Case 1 makes the store ignore gets; case 2 holds their answers until released.
            store().faults.silentGets = before == 1;
            store().faults.holdGets = before == 2;
            // A short 200 ms wait lets the first read give up quickly.
            m_pm->setConfigWaitForTest(TestTime::ms(200));
            QVERIFY(m_pm->GetDevConfig(kGroup, {"Bandwidth/Bandwidth"}));
            // Waits until that read no longer holds the DevConfig kind open, at most 5000 ms.
            QTRY_VERIFY_WITH_TIMEOUT(!m_pm->isOpen(Msg_Type::System, Msg_Cmd::DevConfig), TestTime::ms(5000));
            store().faults.silentGets = false;
            // The next read runs under the normal wait again.
            m_pm->setConfigWaitForTest(ProtocolManager::kConfigWaitMs);
        }
        QVERIFY(m_pm->GetDevConfig(kGroup, {"Bandwidth/Bandwidth", "MGC/MGC"}));
        // Only now is the held answer of the earlier read sent, ahead of the new read's answer,
        // which must not take it.
        if (before == 2) {
            store().faults.holdGets = false;
            store().releaseHeldGets(*m_sim);
        }
        QVERIFY(waitCount(list, 1));
        // Values come back in the order the keys were asked: Bandwidth 40, then MGC −12.
        QCOMPARE(list.at(0).at(0).toStringList(), (QStringList{"40", "-12"}));
        // An empty list is a 5-byte reply, which tells nobody anything.
        QVERIFY(m_pm->GetDevConfig(kGroup, {}));
        // The empty request still closes the kind once its reply arrives.
        QTRY_VERIFY(!m_pm->isOpen(Msg_Type::System, Msg_Cmd::DevConfig));
        // Seeded with "x" so the check shows get() overwrote it with an empty list.
        QStringList values{"x"};
        QVERIFY(get({}, &values));
        QVERIFY(values.isEmpty());
        // The empty reply emitted no ReceivedConfigValueList.
        QCOMPARE(list.size(), 1);
    }

    void setReplyDoesNotEndWaitingGet()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        // A 3000 ms wait gives the held get room to stay open while the set completes.
        m_pm->setConfigWaitForTest(TestTime::ms(3000));
        store().faults.holdGets = true;
        auto get = std::make_shared<Told>();
        // FBPS is read alongside Bandwidth; its stored value is "false".
        QVERIFY(m_pm->GetDevConfig(kGroup, {"Bandwidth/Bandwidth", "FBPS/FBPS"}, owner(get)));
        // Gets and sets are separate kinds, so the set goes out and is stored while the get is
        // still held.
        QVERIFY(stored(
            [this](const ReplyOwner& o) { return m_pm->SetDevConfig(kGroup, {"Bandwidth/Bandwidth"}, {"20"}, o); }));
        QVERIFY(get->outcomes.isEmpty()); // still waiting
        store().faults.holdGets = false;
        store().releaseHeldGets(*m_sim);
        QVERIFY(LinkTest::waitUntil([&] { return get->ended(); }));
        // The get was answered before the set was stored, with its own values.
        QCOMPARE(get->outcomes, QList<ReplyOutcome>{ReplyOutcome::InTime});
        QCOMPARE(ProtocolManager::configValues(get->last), (QStringList{"40", "false"}));
        // The store ends with the set's value even though the get reported the earlier 40.
        QCOMPARE(store().values["Bandwidth/Bandwidth"], QStringLiteral("20"));
    }

    void getReplyDoesNotEndWaitingSet()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        // With silentSets the set never hears back and must run its whole 600 ms wait.
        m_pm->setConfigWaitForTest(TestTime::ms(600));
        store().faults.silentSets = true;
        auto set = std::make_shared<Told>();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_pm->SetDevConfig(kGroup, {"MGC/MGC"}, {"5"}, owner(set)));
        QStringList got;
        // The get is answered with the unchanged −12 while the set is still waiting.
        QVERIFY(get({"MGC/MGC"}, &got));
        QCOMPARE(got, QStringList{"-12"});
        QVERIFY(LinkTest::waitUntil([&] { return set->ended(); }));
        // It ran its own wait and its quiet one, not the get's reply.
        QCOMPARE(set->outcomes, (QList<ReplyOutcome>{ReplyOutcome::TimedOut, ReplyOutcome::Unknown}));
        // Two 600 ms waits would make 1200; requiring at least 1100 leaves slack for timers while
        // still ruling out an end after the first 600.
        QVERIFY(clock.elapsed() >= TestTime::ms(1100));
    }

    void secondWaitOfOneKindRefused()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        // Holding gets keeps the first one open while the second is tried.
        store().faults.holdGets = true;
        auto first = std::make_shared<Told>();
        auto second = std::make_shared<Told>();
        QVERIFY(m_pm->GetDevConfig(kGroup, {"MGC/MGC"}, owner(first)));
        // A second get while one of the kind is open is refused at once, and openReason gives the
        // reason.
        QVERIFY(!m_pm->GetDevConfig(kGroup, {"MGC/MGC"}, owner(second)));
        QCOMPARE(m_pm->openReason(Msg_Type::System, Msg_Cmd::DevConfig), QStringLiteral("等待设备应答…"));
        store().faults.holdGets = false;
        store().releaseHeldGets(*m_sim);
        QVERIFY(LinkTest::waitUntil([&] { return first->answered(); }));
        QCOMPARE(store().gets, 1); // the refused one sent nothing
        // A refused request is never told anything.
        QVERIFY(second->outcomes.isEmpty());
    }

    void staleTimerDoesNotEndLaterWait()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        // Timeline with a 1000 ms wait: the second get starts at 500 and is released at 1250, past
        // the first get's 1000 ms expiry but only 750 into its own.
        const int wait = TestTime::ms(1000);
        m_pm->setConfigWaitForTest(wait);
        QStringList first;
        // The first get is answered, so its wait should no longer be running.
        QVERIFY(get({"MGC/MGC"}, &first));
        // The second get starts half a wait later and is answered after the first one's
        // time-out would have fallen, but well within its own.
        settle(wait / 2);
        store().faults.holdGets = true;
        QTimer::singleShot(wait * 3 / 4, this, [this] {
            store().faults.holdGets = false;
            store().releaseHeldGets(*m_sim);
        });
        auto second = std::make_shared<Told>();
        QVERIFY(m_pm->GetDevConfig(kGroup, {"Bandwidth/Bandwidth"}, owner(second)));
        QVERIFY(LinkTest::waitUntil([&] { return second->ended(); }));
        // A single InTime shows no stray time-out from the first get's timer reached the second.
        QCOMPARE(second->outcomes, QList<ReplyOutcome>{ReplyOutcome::InTime});
        QCOMPARE(ProtocolManager::configValues(second->last), QStringList{"40"});
    }

    void linkDropEndsWaitAtOnce()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        // Neither request is answered, so only the drop can end them.
        store().faults.silentGets = true;
        store().faults.silentSets = true;
        QElapsedTimer clock;
        clock.start();
        auto get = std::make_shared<Told>();
        auto set = std::make_shared<Told>();
        QVERIFY(m_pm->GetDevConfig(kGroup, {"MGC/MGC"}, owner(get)));
        QVERIFY(m_pm->SetDevConfig(kGroup, {"MGC/MGC"}, {"1"}, owner(set)));
        // The link drops 50 ms in, with reconnects refused.
        QTimer::singleShot(50, this, [this] {
            m_sim->setRefusing(true);
            m_sim->closeConnection();
        });
        QVERIFY(LinkTest::waitUntil([&] { return get->ended() && set->ended(); }));
        QCOMPARE(get->outcomes, QList<ReplyOutcome>{ReplyOutcome::Cut});
        QCOMPARE(set->outcomes, QList<ReplyOutcome>{ReplyOutcome::Cut});
        // Both ended well before a normal wait would have run out.
        QVERIFY2(clock.elapsed() < ProtocolManager::kConfigWaitMs - 1000, qPrintable(QString::number(clock.elapsed())));
    }

    // An instrument that answers the store past the PC's wait: each answer is its own request's,
    // told late, and the next request of the kind does not go out meanwhile.
    void lateAnswerIsItsOwn_data()
    {
        // One row per request kind, get or set.
        QTest::addColumn<bool>("write");
        QTest::newRow("get") << false;
        QTest::newRow("set") << true;
    }
    void lateAnswerIsItsOwn()
    {
        QFETCH(bool, write);
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        // The wait is 300 ms while the simulator answers DevConfig requests after 400, so each
        // answer arrives about 100 ms too late.
        m_pm->setConfigWaitForTest(TestTime::ms(300));
        // The delay key packs the message type into the high byte and the command into the low
        // one; it uses Msg_Cmd::DevConfig for both rows.
        m_sim->faults().lateMs[quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DevConfig))] = TestTime::ms(400);
        // For a set the argument is the value written to MGC; for a get it is the key read.
        const auto send = [&](const QString& value, const std::shared_ptr<Told>& told) {
            return write ? m_pm->SetDevConfig(kGroup, {"MGC/MGC"}, {value}, owner(told))
                         : m_pm->GetDevConfig(kGroup, {value}, owner(told));
        };
        // Open waits are tracked under ProtocolManager::DevConfigWrite for sets and
        // Msg_Cmd::DevConfig for gets.
        const Msg_Cmd kind = write ? ProtocolManager::DevConfigWrite : Msg_Cmd::DevConfig;
        auto a = std::make_shared<Told>();
        auto b = std::make_shared<Told>();
        QVERIFY(send(write ? "7" : "Bandwidth/Bandwidth", a));
        QVERIFY(LinkTest::waitUntil([&] { return !a->outcomes.isEmpty(); }));
        // At about 300 ms A is told TimedOut but stays open.
        QCOMPARE(a->outcomes, QList<ReplyOutcome>{ReplyOutcome::TimedOut});
        // Past its wait, A is still open: B is not sent.
        QVERIFY(!send(write ? "8" : "MGC/MGC", b));
        QVERIFY(LinkTest::waitUntil([&] { return a->ended(); }));
        // At about 400 ms its own answer arrives and ends it as Late.
        QCOMPARE(a->outcomes, (QList<ReplyOutcome>{ReplyOutcome::TimedOut, ReplyOutcome::Late}));
        if (write)
            QVERIFY(ProtocolManager::configStored(a->last));
        else
            QCOMPARE(ProtocolManager::configValues(a->last), QStringList{"40"});
        // Once A has its answer, B goes out and is told its own.
        m_pm->setConfigWaitForTest(ProtocolManager::kConfigWaitMs);
        // The simulator still delays answers by 400 ms, but under the restored normal wait B ends
        // InTime.
        QVERIFY(!m_pm->isOpen(Msg_Type::System, kind));
        QVERIFY(send(write ? "8" : "MGC/MGC", b));
        QVERIFY(LinkTest::waitUntil([&] { return b->ended(); }));
        QCOMPARE(b->outcomes, QList<ReplyOutcome>{ReplyOutcome::InTime});
        if (write)
            QCOMPARE(store().values["MGC/MGC"], QStringLiteral("8"));
        else
            QCOMPARE(ProtocolManager::configValues(b->last), QStringList{"-12"});
    }

    void unansweredFetch()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        // With a 200 ms wait and silent gets, the fetch fails without the long wait.
        m_pm->setConfigWaitForTest(TestTime::ms(200));
        store().faults.silentGets = true;
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        QSignalSpy finished(m_pm.get(), &ProtocolManager::GetDeviceSettingsFinished);
        m_pm->GetDeviceConfigSettingData();
        QTRY_VERIFY(
            anyEndsWith(LinkTest::logTexts(log, FileLogger::Error), QStringLiteral("获取设备配置项信息错误:0")));
        // A failed fetch emits no GetDeviceSettingsFinished and leaves the capability flags off.
        QCOMPARE(finished.size(), 0);
        QVERIFY(!m_pm->IsBandwidthEnable());
    }

    void badStoreReplies_data()
    {
        // Each fault number sets up one kind of bad reply in the switch below; every row expects
        // the same error line.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("line");
        QTest::newRow("one value short") << 0 << QStringLiteral("获取设备配置项信息错误:0");
        QTest::newRow("lying value count") << 1 << QStringLiteral("获取设备配置项信息错误:0");
        QTest::newRow("band count beyond any table") << 2 << QStringLiteral("获取设备配置项信息错误:0");
        QTest::newRow("negative bit count") << 3 << QStringLiteral("获取设备配置项信息错误:0");
    }
    void badStoreReplies()
    {
        QFETCH(int, fault);
        QFETCH(QString, line);
        switch (fault) {
        case 0:
            // It fits the open get, and no earlier one went unanswered: it fails that get.
            store().faults.dropValues = 1;
            m_pm->setConfigWaitForTest(TestTime::ms(300));
            break;
        case 1:
            store().faults.lyingCount = true;
            break;
        case 2:
            // A band count far larger than any table the reply could carry.
            store().values["Config/FreqNum"] = "100000000";
            break;
        case 3:
            // A bit count below zero.
            store().values["Config/BitNum"] = "-1";
            break;
        }
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        QSignalSpy finished(m_pm.get(), &ProtocolManager::GetDeviceSettingsFinished);
        QElapsedTimer clock;
        clock.start();
        m_pm->GetDeviceConfigSettingData();
        QTRY_VERIFY(anyEndsWith(LinkTest::logTexts(log, FileLogger::Error), line));
        // The bad reply was rejected when it arrived, not left to expire.
        QVERIFY(clock.elapsed() < ProtocolManager::kConfigWaitMs); // refused, not waited out
        settle(200);
        QCOMPARE(finished.size(), 0);
        // A rejected fetch keeps no bands; the manager is fresh, so none were there before.
        QVERIFY(m_pm->freqBands.isEmpty());
    }

    void shortOrRefusedSetReply_data()
    {
        QTest::addColumn<bool>("shortReply");
        QTest::newRow("refused") << false;
        QTest::newRow("result word missing") << true;
    }
    void shortOrRefusedSetReply()
    {
        QFETCH(bool, shortReply);
        fetch();
        // One row has the store refuse the set; the other sends a reply without its result word.
        store().faults.refuseSets = !shortReply;
        store().faults.shortSetReply = shortReply;
        QSignalSpy bw(m_pm.get(), &ProtocolManager::UpdateBandwidth);
        QElapsedTimer clock;
        clock.start();
        auto told = std::make_shared<Told>();
        QVERIFY(m_pm->SetBandwidth(20, owner(told)));
        QVERIFY(LinkTest::waitUntil([&] { return told->ended(); }));
        // A refusal is still an answer in time; a reply missing the result word is Malformed.
        // Neither counts as stored.
        QCOMPARE(told->outcomes.last(), shortReply ? ReplyOutcome::Malformed : ReplyOutcome::InTime);
        QVERIFY(!ProtocolManager::configStored(told->last));
        QVERIFY(clock.elapsed() < ProtocolManager::kConfigWaitMs);
        // The cached bandwidth stays at the fetched 40 and no UpdateBandwidth is emitted.
        QCOMPARE(m_pm->GetBandwidth(), 40u);
        QCOMPARE(bw.size(), 0);
    }

    void setters()
    {
        fetch();
        QSignalSpy bw(m_pm.get(), &ProtocolManager::UpdateBandwidth);
        QSignalSpy doppler(m_pm.get(), &ProtocolManager::UpdateDopplerValue);
        QSignalSpy feed(m_pm.get(), &ProtocolManager::UpdateFeedSwitchStatus);
        QSignalSpy mgc(m_pm.get(), &ProtocolManager::UpdateMGCStatus);
        // A stored set updates the cache, emits the new value and reaches the store as text.
        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetBandwidth(20, o); }));
        QCOMPARE(m_pm->GetBandwidth(), 20u);
        QCOMPARE(bw.size(), 1);
        QCOMPARE(bw.at(0).at(0).toUInt(), 20u);
        QCOMPARE(store().values["Bandwidth/Bandwidth"], QStringLiteral("20"));

        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetDopplerValue(3000000000u, o); }));
        QCOMPARE(m_pm->GetDopplerValue(), 3000000000u);
        // The signal carries a signed int: 3000000000 − 4294967296 = −1294967296.
        QCOMPARE(doppler.at(0).at(0).toInt(), int(3000000000u - 4294967296u));

        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetMGCStatus(false, o); }));
        QCOMPARE(store().values["MGC/MGCMode"], QStringLiteral("false"));
        QCOMPARE(mgc.size(), 1);

        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetFeedSwitchStatus(true, o); }));
        QVERIFY(m_pm->GetFeedSwitchStatus());
        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetSampleRate(31250000, o); }));
        QCOMPARE(m_pm->GetSampleRate(), 31250000u);
        // The feed switch set changed the getter's value but emitted no UpdateFeedSwitchStatus.
        QCOMPARE(feed.size(), 0);
        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetTranspondDelay(-7, o); }));
        // A negative delay is written to the store as "-7".
        QCOMPARE(store().values["Transponder/TranspondDelay"], QStringLiteral("-7"));
        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetMGCValue(9, o); }));
        QCOMPARE(m_pm->GetMGCValue(), 9);
    }

    void lowPowerSwitch()
    {
        fetch();
        // Get count before the switch, so only the read-back it triggers is counted.
        const int before = store().gets;
        QVERIFY(stored([this](const ReplyOwner& o) { return m_pm->SetLowPowerStatus(true, o); }));
        QCOMPARE(store().values["LowPowMode/LPMSwitch"], QStringLiteral("true"));
        QTRY_COMPARE(store().gets, before + 1); // the refresh reads it back
        store().faults.refuseSets = true;
        // Refused: the cache keeps the state the instrument confirmed.
        QVERIFY(!stored([this](const ReplyOwner& o) { return m_pm->SetLowPowerStatus(false, o); }));
        // The earlier confirmed true is still reported.
        QVERIFY(m_pm->GetLowPowerStatus());
    }

    void refresh()
    {
        fetch();
        QSignalSpy bw(m_pm.get(), &ProtocolManager::UpdateBandwidth);
        QSignalSpy feed(m_pm.get(), &ProtocolManager::UpdateFeedSwitchStatus);
        QSignalSpy mgc(m_pm.get(), &ProtocolManager::UpdateMGCValue);
        store().values["Bandwidth/Bandwidth"] = "80";
        store().values["FBPS/FBPS"] = "TRUE";
        store().values["MGC/MGC"] = "4";
        // A refresh returns the cached 40 at once and reports 80 later through UpdateBandwidth.
        QCOMPARE(m_pm->GetBandwidth(true), 40u);
        QVERIFY(waitCount(bw, 1));
        QCOMPARE(bw.at(0).at(0).toUInt(), 80u);
        QCOMPARE(m_pm->GetBandwidth(), 80u);

        // The cached false comes back now; the store's "TRUE" arrives later as true.
        QVERIFY(!m_pm->GetFeedSwitchStatus(true));
        QVERIFY(waitCount(feed, 1));
        QCOMPARE(feed.at(0).at(0).toBool(), true);

        // Two refreshes in a row give two updates, and 300 quiet milliseconds add no third.
        m_pm->GetMGCValue(true);
        m_pm->GetMGCValue(true);
        QVERIFY(waitCount(mgc, 2));
        QCOMPARE(mgc.at(1).at(0).toInt(), 4);
        settle(300);
        QCOMPARE(mgc.size(), 2);
    }

    void refreshRetriesUntilAnswered()
    {
        fetch();
        // With a 100 ms wait and silent gets, each refresh attempt expires quickly, so retries
        // pile up.
        m_pm->setConfigWaitForTest(TestTime::ms(100));
        store().faults.silentGets = true;
        QSignalSpy delay(m_pm.get(), &ProtocolManager::UpdateTranspondDelay);
        store().values["Transponder/TranspondDelay"] = "77";
        m_pm->GetTranspondDelay(true);
        // Waits until the store has seen at least six gets, counting those of the earlier fetch.
        QTRY_VERIFY(store().gets >= 6); // stage reads plus at least two attempts
        store().faults.silentGets = false;
        // Once gets are answered again, the refresh ends with the stored 77.
        QVERIFY(waitCount(delay, 1));
        QCOMPARE(delay.at(0).at(0).toInt(), 77);
    }

private:
    // The store lives in the simulator's profile, so init's fresh simulator brings a fresh store.
    DevConfigStore& store() { return m_sim->profile().devConfig; }

    ReplyOwner owner(const std::shared_ptr<Told>& told)
    {
        // The callback holds the shared Told by value, so it stays valid for as long as the
        // callback does and sees each notice for this request.
        return ReplyOwner(this, [told](const ReplyNotice& n) {
            told->outcomes << n.outcome;
            told->last = n;
        });
    }
    // A get that ended answered, with its values.
    bool get(const QStringList& keys, QStringList* values)
    {
        auto told = std::make_shared<Told>();
        if (!m_pm->GetDevConfig(kGroup, keys, owner(told)) || !LinkTest::waitUntil([&] { return told->ended(); })
            || !told->answered())
            return false;
        *values = ProtocolManager::configValues(told->last);
        return true;
    }
    // A write that the instrument said it stored.
    bool stored(const std::function<bool(const ReplyOwner&)>& write)
    {
        // True only if the write was sent, ended answered, and its notice says the instrument
        // stored it.
        auto told = std::make_shared<Told>();
        return write(owner(told)) && LinkTest::waitUntil([&] { return told->ended(); }) && told->answered()
            && ProtocolManager::configStored(told->last);
    }

    // Connects and runs one full fetch, as the setter and refresh tests need.
    void fetch()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        QSignalSpy finished(m_pm.get(), &ProtocolManager::GetDeviceSettingsFinished);
        m_pm->GetDeviceConfigSettingData();
        QVERIFY(waitCount(finished, 1));
    }

    // Test-run scoped; m_sim and m_pm are replaced for each test.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<InstrumentSim> m_sim;
    std::unique_ptr<ProtocolManager> m_pm;
};

// The test class is declared in this .cpp, so its moc output is included right after.
QTEST_MAIN(tst_DeviceConfig)
#include "tst_DeviceConfig.moc"
