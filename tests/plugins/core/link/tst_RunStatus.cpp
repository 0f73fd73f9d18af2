/*
 * Tests RunStatus, the process-wide holder of the system state, and RunClock, which times a run on
 * the PC's clock. Because RunStatus is a singleton shared by every slot, init() puts it back to
 * Idle and waits out any revert timer before each test. The tests check several things:
 * GlobalChangeState fires only on a real change, and LastStatus follows those changes. Device
 * state reports and progress replies move RunSeconds. Temporary states come back through a delayed
 * revert, a reset always announces, and the signal arrives through a queued connection in another
 * thread. RunClock is driven by a small step script.
 */
#include <LinkTest.h>
#include <RunClock.h>
#include <RunStatus.h>
#include <TestTime.h>

#include <QTimer>
#include <QtTest>
#include <QueuedSignalSpy.h>

using LinkTest::states;

namespace {
// Revert delay set once in initTestCase; drainReverts waits five times this, scaled by TestTime.
constexpr int kRevertMs = 40;

// Runs the event loop until a timer well behind any revert timer started before it has fired;
// timers of one thread fire in the order they fall due, so every earlier revert has run.
void drainReverts()
{
    QTimer marker;
    marker.setSingleShot(true);
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(TestTime::ms(kRevertMs) * 5);
    // A failing QVERIFY returns from this helper only, so the calling test carries on after the
    // failure is recorded.
    QVERIFY(fired.wait(TestTime::ms(5000)));
}
} // namespace

class tst_RunStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any test starts a temporary state, so every revert falls due after the short
        // delay.
        RunStatus::instance()->setRevertDelayForTest(TestTime::ms(kRevertMs));
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
        QCOMPARE(RunStatus::instance()->LastStatus(), SystemState::Idle);
    }

    void init()
    {
        RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
        // Lets a revert timer left by the previous test fire now, not inside the next test's spy.
        drainReverts();
    }

    void realChangeAnnouncedOnce()
    {
        RunStatus* rs = RunStatus::instance();
        QSignalSpy spy(rs, &RunStatus::GlobalChangeState);
        rs->slot_GlobalStatus(SystemState::Collecting);
        // The int values of the states as these tests use them: 0 Error, 1 Idle, 2 Collecting, 3
        // Playback, 4 forwarding, 6 Downloading.
        QCOMPARE(states(spy), QList<int>{2});
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
        QCOMPARE(rs->LastStatus(), SystemState::Idle);

        // Repeating the current state emits nothing and leaves LastStatus alone; LastStatus moves
        // only on a real change, so after Error it reads Collecting.
        rs->slot_GlobalStatus(SystemState::Collecting);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(rs->LastStatus(), SystemState::Idle);

        rs->slot_GlobalStatus(SystemState::Error);
        QCOMPARE(states(spy), (QList<int>{2, 0}));
        QCOMPARE(rs->LastStatus(), SystemState::Collecting);
    }

    void deviceReport_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("reported");
        QTest::addColumn<QList<int>>("announced");
        QTest::newRow("same state emits nothing") << 3 << 3 << QList<int>{};
        QTest::newRow("new state announced") << 1 << 4 << QList<int>{4};
        // 9 matches none of the states the tests name, and it is still stored and announced as
        // given.
        QTest::newRow("unlisted state passes through") << 1 << 9 << QList<int>{9};
    }
    void deviceReport()
    {
        QFETCH(int, before);
        QFETCH(int, reported);
        QFETCH(QList<int>, announced);
        RunStatus* rs = RunStatus::instance();
        // Set before the spy is made, so the spy counts only what the report causes.
        rs->slot_GlobalStatus(SystemState(before));
        QSignalSpy spy(rs, &RunStatus::GlobalChangeState);
        SyncDeviceState report;
        report.State = quint8(reported);
        // The report's value does not affect what is announced here.
        report.Value = 77;
        rs->slot_SyncDeviceState(report);
        QCOMPARE(states(spy), announced);
        QCOMPARE(int(RunStatus::CurrentStatus()), reported);
    }

    // A run timed on the PC from the instrument's answer and counts (ms on the PC's clock). The
    // instrument begins at 0 in every row; "begin MS S", "follow MS S" and "end MS" feed the
    // clock, "=MS:S" reads it.
    void runClock_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("start answered 4 s late: its first count catches up")
            << "begin 4000 0; =4000:0; follow 4010 4; =4010:4; =14010:14";
        QTest::newRow("late start, then a count a heartbeat behind: nothing back")
            << "begin 4000 0; follow 4010 4; follow 7010 6; =7010:7; =7600:8";
        QTest::newRow("late start, then a state report carrying 0: nothing back")
            << "begin 4000 0; follow 4010 4; follow 9000 0; =9000:9";
        QTest::newRow("late start, cut counts twice a second: ends at the record's length")
            << "begin 4000 0; follow 4010 4; follow 4510 4; follow 5010 5; follow 5510 5; end 10600; =10600:11; "
               "=30000:11; follow 30000 40; =30000:11";
        QTest::newRow("found going from its report, then a count ahead of it")
            << "begin 1000 30; =1000:30; follow 1200 32; =1200:32; =2200:33";
    }
    void runClock()
    {
        QFETCH(QString, script);
        RunClock clock;
        for (const QString& step : script.split(QStringLiteral("; "))) {
            // Splitting on space, '=' and ':' and dropping empty parts turns "=4000:0" into
            // ["4000","0"] and "begin 4000 0" into ["begin","4000","0"]; any word other than begin
            // or follow is taken as end.
            const QStringList w = step.split(QRegularExpression(QStringLiteral("[ =:]")), Qt::SkipEmptyParts);
            if (step.startsWith(QLatin1Char('=')))
                QVERIFY2(clock.seconds(w[0].toLongLong()) == w[1].toUInt(),
                         qPrintable(step + QStringLiteral(" read %1").arg(clock.seconds(w[0].toLongLong()))));
            else if (w[0] == QLatin1String("begin"))
                clock.begin(w[1].toLongLong(), w[2].toUInt());
            else if (w[0] == QLatin1String("follow"))
                clock.follow(w[1].toLongLong(), w[2].toUInt());
            else
                clock.end(w[1].toLongLong());
        }
    }

    // What the instrument says of the run going on moves its time on, where it counts seconds.
    void countsOfTheRun_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("report"); // a state report's value, else a progress reply
        QTest::addColumn<uint>("value");
        QTest::addColumn<uint>("times");
        QTest::addColumn<uint>("seconds");
        // Collection progress counts; playback counts only in loop 1, and 0xFFFFFFFF as the loop
        // marks an end that leaves the time alone. Forwarding's own progress moves nothing, while
        // a state report's value counts while forwarding or collecting.
        QTest::newRow("collection's progress") << 2 << false << 7u << 0u << 7u;
        QTest::newRow("playback's position in its first loop") << 3 << false << 5u << 1u << 5u;
        QTest::newRow("playback's position in a later loop") << 3 << false << 5u << 2u << 0u;
        QTest::newRow("playback ended by itself, where it stood") << 3 << false << 5u << 0xFFFFFFFFu << 0u;
        QTest::newRow("forwarding: no progress of its own") << 4 << false << 7u << 0u << 0u;
        QTest::newRow("state report of the forwarding going on") << 4 << true << 9u << 0u << 9u;
        QTest::newRow("state report of the collection going on") << 2 << true << 9u << 0u << 9u;
    }
    void countsOfTheRun()
    {
        QFETCH(int, state);
        QFETCH(bool, report);
        QFETCH(uint, value);
        QFETCH(uint, times);
        QFETCH(uint, seconds);
        RunStatus* rs = RunStatus::instance();
        // Setting the state first lets the progress or report be judged against that run kind.
        rs->slot_GlobalStatus(SystemState(state));
        QSignalSpy moved(rs, &RunStatus::RunSecondsChanged);
        if (report) {
            SyncDeviceState going;
            going.State = quint8(state);
            going.Value = value;
            rs->slot_SyncDeviceState(going);
        } else {
            rs->slot_RunProgress(value, times);
        }
        // A second at most, on a loaded machine, between the change and the reading.
        QVERIFY2(rs->RunSeconds() - seconds <= 1, qPrintable(QString::number(rs->RunSeconds())));
        // A RunSecondsChanged signal is expected only when the time should move, that is, when the
        // expected seconds are not 0.
        QCOMPARE(moved.size(), seconds > 0 ? 1 : 0);
    }

    void temporaryStateReverts()
    {
        RunStatus* rs = RunStatus::instance();
        const SystemState last = rs->LastStatus();
        QSignalSpy spy(rs, &RunStatus::GlobalChangeState);
        // A temporary state is not stored or announced at once; the test expects CurrentStatus to
        // stay Idle.
        rs->slot_RunStateChange(SystemState::Uploading);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
        QVERIFY(spy.wait(5000));
        // When the delay runs out, the revert announces the real state (1, Idle).
        QCOMPARE(states(spy), QList<int>{1});
        drainReverts();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(rs->LastStatus(), last); // a revert is no change
    }

    void temporaryStateWithoutRevert_data()
    {
        QTest::addColumn<QList<int>>("temporary");
        QTest::addColumn<int>("realChange");
        QTest::addColumn<QList<int>>("announced");
        // The rows show the outcomes: a temporary equal to the current state gives nothing, and 5
        // then 1 gives nothing. A real change to 6 is announced once with no revert, while 5 then
        // 6 brings two reverts, each announcing Idle.
        QTest::newRow("temporary equals current") << QList<int>{1} << -1 << QList<int>{};
        QTest::newRow("second call replaces the first") << QList<int>{5, 1} << -1 << QList<int>{};
        QTest::newRow("real change catches up") << QList<int>{6} << 6 << QList<int>{6};
        QTest::newRow("two temporaries, two reverts") << QList<int>{5, 6} << -1 << QList<int>{1, 1};
    }
    void temporaryStateWithoutRevert()
    {
        QFETCH(QList<int>, temporary);
        QFETCH(int, realChange);
        QFETCH(QList<int>, announced);
        RunStatus* rs = RunStatus::instance();
        QSignalSpy spy(rs, &RunStatus::GlobalChangeState);
        for (int s : temporary)
            rs->slot_RunStateChange(SystemState(s));
        if (realChange >= 0)
            rs->slot_GlobalStatus(SystemState(realChange));
        // Waits past every revert timer so the spy holds all the announcements the row expects.
        drainReverts();
        QCOMPARE(states(spy), announced);
    }

    void resetAlwaysAnnounces()
    {
        RunStatus* rs = RunStatus::instance();
        QSignalSpy spy(rs, &RunStatus::GlobalChangeState);
        // Even from Idle, a reset announces Idle.
        rs->ResetSystemState();
        QCOMPARE(states(spy), QList<int>{1});

        rs->slot_GlobalStatus(SystemState::Playback);
        rs->ResetSystemState();
        // From Playback (3) the reset announces Idle again. LastStatus must stay Idle, not turn to
        // Playback.
        QCOMPARE(states(spy), (QList<int>{1, 3, 1}));
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
        QCOMPARE(rs->LastStatus(), SystemState::Idle); // a reset is not a change of the last state
    }

    void queuedAcrossThreads()
    {
        // Pages in other threads listen through queued connections; the types must travel.
        RunStatus* rs = RunStatus::instance();
        QObject receiver;
        QList<int> seen;
        QThread thread;
        // The lambda runs in the receiver's thread, so this signal can reach it only through a
        // queued connection.
        receiver.moveToThread(&thread);
        connect(
            rs, &RunStatus::GlobalChangeState, &receiver, [&seen](SystemState s) { seen << int(s); },
            Qt::QueuedConnection);
        QueuedSignalSpy done(&thread, &QThread::finished);
        thread.start();
        rs->slot_GlobalStatus(SystemState::Downloading);
        // The quit is queued to the same thread after the state change, so `seen` is filled before
        // the thread ends, and it is read only once finished arrived.
        QMetaObject::invokeMethod(
            &receiver, [&thread] { thread.quit(); }, Qt::QueuedConnection);
        QVERIFY(done.wait(5000));
        QCOMPARE(seen, QList<int>{6});
    }
};

QTEST_GUILESS_MAIN(tst_RunStatus)
#include "tst_RunStatus.moc"
