/*
 * Drives SkyvaneManager through every configuration variant: its system and band tables, the
 * parser it picks, the text rows built from GGA and RMC, date and time rounding, the fix, mode and
 * status texts, GSV sets turned into per-system JSON lists, ephemeris maps with their resend
 * commands, the output switch and delivery across threads. Bytes come from the Bench's simulated
 * receiver: stream() loads the relay and switches transport on, the manager parses them, and a
 * Views object records the resulting signals in the GUI thread. Tests then block on Views::waitFor
 * until their condition holds. Each test builds its own manager with makeManager, which must run
 * before anything is streamed. The Bench is started once and shared by all tests; cleanup()
 * returns it to an empty stream.
 */
#include <UiTestSupport.h>

#include "ReceiverTestSupport.h"

#include <ConfigSetting.h>
#include <FileLogger.h>
#include <ReceiverCNR.h>
#include <ReceiverEphemeris.h>
#include <SkyvaneManager.h>
#include <TestAppDir.h>
#include <TestTime.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace ReceiverTest;
using UM98X = Ns::Skyvane::UM98X_960Handler;
using TX518 = Ns::Skyvane::TX518Handler;

namespace {
// On text that does not parse, or that is not a JSON array, QJsonDocument yields no array and this
// returns an empty QJsonArray, the same value as for "[]".
QJsonArray json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Takes the manager's signals in the GUI thread, as the views do (queued from the relay's
// worker thread).
class Views : public QObject
{
    Q_OBJECT
public:
    // One UpdateStarInfo emission: the system number and its satellite list, kept as received.
    struct List
    {
        int system;
        QJsonArray satellites;
    };
    // Every list in arrival order, so the same system may appear several times.
    QList<List> lists;
    // Counts UpdateInfo emissions; the TX518 test uses a count above zero to know that the rows
    // behind the lists have arrived.
    int infoUpdates = 0;
    // The system argument of each UpdateEphMap, in arrival order.
    QList<int> ephUpdates;

    // Every connection uses this object as its context, so the lambdas run in the thread of Views,
    // the GUI thread. They are queued when the manager emits from another thread. Each handler
    // records first and then emits changed(), so a waiter re-checks its condition only after the
    // new data is visible.
    explicit Views(SkyvaneManager* m)
    {
        connect(m, &SkyvaneManager::UpdateStarInfo, this, [this](int s, QJsonArray a) {
            lists << List{s, a};
            emit changed();
        });
        connect(m, &SkyvaneManager::UpdateInfo, this, [this] {
            ++infoUpdates;
            emit changed();
        });
        connect(m, &SkyvaneManager::UpdateEphMap, this, [this](int s) {
            ephUpdates << s;
            emit changed();
        });
    }
    // Hands the changed() signal and the condition to ReceiverTest::waitFor; the tests take its
    // bool result as pass or fail.
    bool waitFor(const std::function<bool()>& done) { return ReceiverTest::waitFor(this, SIGNAL(changed()), done); }
    // The last list of a system, or an invalid marker when there was none.
    QJsonArray last(int system, bool* found = nullptr) const
    {
        // Scans from the back so the newest list wins: with lists for systems 0, 1, 0 in that
        // order, last(0) returns the third.
        for (int i = lists.size() - 1; i >= 0; --i) {
            if (lists[i].system == system) {
                if (found)
                    *found = true;
                return lists[i].satellites;
            }
        }
        // found tells "never published" apart from "published as []", since both return an empty
        // array.
        if (found)
            *found = false;
        return {};
    }

signals:
    void changed();
};

// Builds one UM98X GSV record. Each inner list is {prn, elevation, azimuth, cn0} and must have
// four entries. At most four satellites are copied and any extra ones are dropped. Values are
// narrowed by the casts, so for example an azimuth above 65535 wraps. Satellite slots past
// sats.size() keep their default values.
UM98X::GSV gsv(int sentences, int number, int inView, int signal, QList<QList<int>> sats)
{
    UM98X::GSV g;
    g.sentences = quint8(sentences);
    g.number = quint8(number);
    g.inView = quint8(inView);
    g.signalId = quint8(signal);
    for (int i = 0; i < sats.size() && i < 4; ++i) {
        g.satellites[i].prn = quint8(sats[i][0]);
        g.satellites[i].elevation = quint8(sats[i][1]);
        g.satellites[i].azimuth = quint16(sats[i][2]);
        g.satellites[i].cn0 = quint8(sats[i][3]);
    }
    return g;
}
} // namespace

class tst_SkyvaneManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // Created and started once in initTestCase and shared by every test.
    std::unique_ptr<Bench> m_bench;
    // Rebuilt by makeManager in each test and dropped in cleanup().
    std::unique_ptr<SkyvaneManager> m_manager;

    // The old manager is destroyed before configMode changes, and the new one is created
    // afterwards. The tests rely on the variant being in place at construction: displayTables sees
    // a different table and parser for each variant right after this call.
    SkyvaneManager* makeManager(const QString& variant)
    {
        m_manager.reset();
        ConfigSetting::instance()->configMode = variant;
        m_manager = std::make_unique<SkyvaneManager>();
        return m_manager.get();
    }
    // Streams `bytes` from the simulated receiver through the relay into the manager.
    void stream(const QByteArray& bytes)
    {
        // Loads the bytes into the relay first, then turns the manager's transport on. The switch
        // also starts the relay listening, as outputSwitchStopsAndResumes shows.
        m_bench->sim.relay().setStream(bytes);
        m_manager->dataTransportControl(true);
    }

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TestAppDir>();
        // The BeiDou dump files are written to the current directory.
        QDir::setCurrent(m_app->root());
        FileLogger::instance();
        m_bench = std::make_unique<Bench>();
        // A failure here aborts the whole run, because every test streams through this bench.
        QVERIFY(m_bench->start());
    }
    void cleanup()
    {
        // Transport is stopped before the manager that receives from it is destroyed. The relay
        // stream is then emptied so that the next test starts with nothing queued.
        ReceiverDataTransportManager::Instance()->StopReceiverDataTrans();
        m_manager.reset();
        m_bench->sim.relay().setStream(QByteArray());
    }
    void cleanupTestCase()
    {
        // The TCP link is closed before the bench it talks to goes away.
        ProtocolManager::instance()->DisConnectTcp();
        m_bench.reset();
    }

    // Each row gives a variant and the exact JSON of its two tables. bands is an array of arrays,
    // one per system, in the order of systems. tx518 says which parser class the manager must
    // hold.
    void displayTables_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("tx518");
        QTest::addColumn<QJsonArray>("systems");
        QTest::addColumn<QJsonArray>("bands");
        const char* twoSystems = R"([{"name":"BDS","color":"red","visible":true,"enable":true},
                                     {"name":"GPS","color":"purple","visible":true,"enable":true}])";
        // BeiDou is red in every variant, whichever of its signals the receiver tracks.
        const char* bdsOnly = R"([{"name":"BDS","color":"red","visible":true,"enable":true}])";
        QTest::newRow("default: six BDS columns in signal order, GPS L1C/A")
            << "FBS" << false << json(twoSystems)
            << json(R"([[{"name":"B1I","color":"red","visible":true,"enable":true},
                         {"name":"B1C","color":"orange","visible":true,"enable":true},
                         {"name":"B1A","color":"pink","visible":true,"enable":true},
                         {"name":"B3I","color":"lightblue","visible":true,"enable":true},
                         {"name":"B3Q","color":"blue","visible":true,"enable":true},
                         {"name":"B3A","color":"green","visible":true,"enable":true}],
                        [{"name":"L1C/A","color":"purple","visible":true,"enable":true}]])");
        QTest::newRow("CPCI: three combined BDS bands")
            << "CPCI" << false << json(twoSystems)
            << json(R"([[{"name":"B1I/B1A","color":"red","visible":true,"enable":true},
                         {"name":"B1C","color":"orange","visible":true,"enable":true},
                         {"name":"B3I/B3A/B3Q","color":"lightblue","visible":true,"enable":true}],
                        [{"name":"L1C/A","color":"purple","visible":true,"enable":true}]])");
        QTest::newRow("518: BDS B3I only")
            << "518" << true << json(bdsOnly)
            << json(R"([[{"name":"B3I","color":"lightblue","visible":true,"enable":true}]])");
        QTest::newRow("LEO: B3I, B1C, B2a")
            << "LEO" << true << json(bdsOnly)
            << json(R"([[{"name":"B3I","color":"lightblue","visible":true,"enable":true},
                         {"name":"B1C","color":"orange","visible":true,"enable":true},
                         {"name":"B2a","color":"teal","visible":true,"enable":true}]])");
    }
    // QCOMPARE on QJsonArray compares names, colours, flags and order alike. Both casts are
    // checked, so exactly one parser type must match.
    void displayTables()
    {
        QFETCH(QString, variant);
        QFETCH(bool, tx518);
        QFETCH(QJsonArray, systems);
        QFETCH(QJsonArray, bands);
        SkyvaneManager* m = makeManager(variant);
        QCOMPARE(m->getStarSystemData(), systems);
        QCOMPARE(m->getStarFrequencyData(), bands);
        QCOMPARE(qobject_cast<TX518*>(m->parser()) != nullptr, tx518);
        QCOMPARE(qobject_cast<UM98X*>(m->parser()) != nullptr, !tx518);
    }

    // GGA and RMC travel the whole road: simulated receiver, relay, parser, display rows.
    void relayedSentencesFillTheRows()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("CPCI"));
        Views views(m);
        // A real GGA with its own checksum, then an NMEA 4.1 RMC of 5 March 2024 at 10 knots.
        stream("$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n"
               + nmea("GNRMC,080503.25,A,3150.7821,N,11711.9307,E,10.0,231.5,050324,5.5,W,D,S"));
        // All 16 rows exist only once both sentences have been applied, so waiting on the size
        // covers the GGA and the RMC.
        QVERIFY(views.waitFor([&] { return m->infoRows().size() == 16; }));
        const QMap<int, QString> rows = m->infoRows();
        QCOMPARE(rows.value(0), QStringLiteral("2024/03/05"));
        QCOMPARE(rows.value(1), QStringLiteral("08:05:03.25"));
        QCOMPARE(rows.value(2), QStringLiteral("单点定位"));
        // RMC came last: its position holds. 31°50.7821' and 117°11.9307'.
        QCOMPARE(rows.value(3), QStringLiteral("31.84636833, N"));
        QCOMPARE(rows.value(4), QStringLiteral("117.19884500, E"));
        // Altitude and geoid separation from the GGA, printed with four decimals.
        QCOMPARE(rows.value(5), QStringLiteral("61.7000"));
        QCOMPARE(rows.value(6), QStringLiteral("55.2000"));
        QCOMPARE(rows.value(7), QStringLiteral("8"));
        QCOMPARE(rows.value(8), QStringLiteral("1.0"));
        // Rows 9 and 10 are empty because this GGA leaves the differential age and station fields
        // blank.
        QCOMPARE(rows.value(9), QString());
        QCOMPARE(rows.value(10), QString());
        // Speed over ground in metres per second: 10 knots × 0.5144 = 5.144, shown here with one
        // decimal.
        QCOMPARE(rows.value(11), QStringLiteral("5.1"));
        QCOMPARE(rows.value(12), QStringLiteral("231.5"));
        QCOMPARE(rows.value(13), QStringLiteral("5.5, W"));
        QCOMPARE(rows.value(14), QStringLiteral("差分模式"));
        QCOMPARE(rows.value(15), QStringLiteral("安全"));
    }

    // time is hhmmss.ss held as a float, and date is ddmmyy as an int, so 50324 reads 05/03/24 →
    // "2024/03/05". Near 135652 a float only resolves steps of about 0.008 s, so .997 is already
    // stored as the next whole second. Rounding may carry through minute, hour, day, month and
    // year.
    void utcDateAndTime_data()
    {
        QTest::addColumn<float>("time"); // as the parser's record keeps it
        QTest::addColumn<int>("date");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");
        QTest::newRow("plain time") << 80503.25f << 50324 << "2024/03/05"
                                    << "08:05:03.25";
        // 135651.997 is kept as 135652: the rounded second is still a valid time.
        QTest::newRow("rounded within the minute") << 135651.997f << 50324 << "2024/03/05"
                                                   << "13:56:52.00";
        QTest::newRow("rounded second carried into the hour") << 135959.997f << 50324 << "2024/03/05"
                                                              << "14:00:00.00";
        // 235959.995f becomes 240000, so 31/12/24 rolls over to 2025/01/01 at midnight.
        QTest::newRow("rounded second carried into the next year") << 235959.995f << 311224 << "2025/01/01"
                                                                   << "00:00:00.00";
        QTest::newRow("carried into a leap day") << 235959.995f << 280224 << "2024/02/29"
                                                 << "00:00:00.00";
        // 1059.996 is 00:10:59.996; rounding to hundredths gives 00:11:00.00.
        QTest::newRow("hundredths rounded into the minute") << 1059.996f << 50324 << "2024/03/05"
                                                            << "00:11:00.00";
    }
    void utcDateAndTime()
    {
        QFETCH(float, time);
        QFETCH(int, date);
        QFETCH(QString, dateText);
        QFETCH(QString, timeText);
        // The list holds the date then the time; value() returns an empty string for any missing
        // entry.
        const QStringList texts = SkyvaneManager::utcDateTimeTexts(time, date);
        QCOMPARE(texts.value(0), dateText);
        QCOMPARE(texts.value(1), timeText);
    }

    void ggaPositionAndDifferentialRows()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("CPCI"));
        Views views(m);
        stream(nmea("GPGGA,092750.000,5321.6802,N,00630.3372,W,2,8,1.03,61.7,M,55.2,M,1.5,23"));
        // Station id 23 is zero-padded to four digits. Waiting on it ensures that this GGA has
        // been applied.
        QVERIFY(views.waitFor([&] { return m->infoRows().value(10) == QLatin1String("0023"); }));
        QCOMPARE(m->infoRows().value(2), QStringLiteral("差分定位"));
        // 53 + 21.6802/60 = 53.36133667 and 6 + 30.3372/60 = 6.50562; the hemisphere letters are
        // appended unchanged.
        QCOMPARE(m->infoRows().value(3), QStringLiteral("53.36133667, N"));
        QCOMPARE(m->infoRows().value(4), QStringLiteral("6.50562000, W"));
        QCOMPARE(m->infoRows().value(9), QStringLiteral("1.5"));

        // Sent on the relay that is already running. Its empty age and station fields must clear
        // rows 9 and 10 instead of keeping the earlier values.
        m_bench->sim.relay().send(nmea("GPGGA,092751.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,"));
        QVERIFY(views.waitFor([&] { return m->infoRows().value(10).isEmpty(); }));
        QCOMPARE(m->infoRows().value(9), QString());
        QCOMPARE(m->infoRows().value(2), QStringLiteral("单点定位"));
    }

    void tx518TextsAndSpeed()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("LEO"));
        Views views(m);
        // The LEO variant uses the TX518 parser, so quality, mode and status go through the TX518
        // tables.
        stream(nmea("GNGGA,080503.25,3150.7821,N,11711.9307,E,4,24,0.6,52.8,M,-3.1,M,,")
               + nmea("GNRMC,080503.25,A,3150.7821,N,11711.9307,E,10.0,231.5,050324,5.5,W,E,C"));
        QVERIFY(views.waitFor([&] { return m->infoRows().size() == 16; }));
        QCOMPARE(m->infoRows().value(2), QStringLiteral("固定解"));
        QCOMPARE(m->infoRows().value(6), QStringLiteral("-3.1000"));
        // The same 10 knots as the UM98X case, but the TX518 path prints three decimals.
        QCOMPARE(m->infoRows().value(11), QStringLiteral("5.144"));
        QCOMPARE(m->infoRows().value(14), QStringLiteral("估算模式"));
        QCOMPARE(m->infoRows().value(15), QStringLiteral("警告"));
    }

    // kind selects which pair of static text functions to call. For mode and status, value carries
    // the character code. An empty expected string marks a code that a receiver's table does not
    // name; mode 0 stands for an absent field.
    void textTables_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("um98x");
        QTest::addColumn<QString>("tx518");
        QTest::newRow("quality 0") << "quality" << 0 << "定位无效/不可用"
                                   << "定位无效/不可用";
        // Both receivers name a fix of one kind alike.
        QTest::newRow("quality 1") << "quality" << 1 << "单点定位"
                                   << "单点定位";
        QTest::newRow("quality 2") << "quality" << 2 << "差分定位"
                                   << "差分定位";
        QTest::newRow("quality 3") << "quality" << 3 << "GPS PPS模式"
                                   << "PPS模式";
        QTest::newRow("quality 8") << "quality" << 8 << "模拟器模式"
                                   << "PPP模式";
        QTest::newRow("quality 9 is none") << "quality" << 9 << ""
                                           << "";
        QTest::newRow("mode F") << "mode" << int('F') << "RTK Float"
                                << "";
        QTest::newRow("mode N") << "mode" << int('N') << "无定位"
                                << "数据无效";
        QTest::newRow("mode P") << "mode" << int('P') << "高精度模式"
                                << "PPP模式";
        QTest::newRow("mode absent") << "mode" << 0 << ""
                                     << "";
        QTest::newRow("status U") << "status" << int('U') << "危险"
                                  << "不安全";
        QTest::newRow("status V") << "status" << int('V') << ""
                                  << "航行状态无效";
    }
    void textTables()
    {
        QFETCH(QString, kind);
        QFETCH(int, value);
        QFETCH(QString, um98x);
        QFETCH(QString, tx518);
        if (kind == QLatin1String("quality")) {
            QCOMPARE(SkyvaneManager::um98xFixQualityText(value), um98x);
            QCOMPARE(SkyvaneManager::tx518FixQualityText(value), tx518);
        } else if (kind == QLatin1String("mode")) {
            QCOMPARE(SkyvaneManager::um98xModeText(char(value)), um98x);
            QCOMPARE(SkyvaneManager::tx518ModeText(char(value)), tx518);
        } else {
            QCOMPARE(SkyvaneManager::um98xNavigationStatusText(char(value)), um98x);
            QCOMPARE(SkyvaneManager::tx518NavigationStatusText(char(value)), tx518);
        }
    }

    // GSV sentences of one BDS set on two signals, through the relay; the parser releases the
    // set on its 200 ms timer.
    void relayedGsvBecomesOneListPerSystem()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("FBS"));
        Views views(m);
        // B1I (signal 1): PRNs 7 and 9; B3I (signal 8): PRN 7 again; B1Q (2) is not displayed.
        stream(nmea("GBGSV,1,1,02,07,45,120,41,09,10,300,35,1") + nmea("GBGSV,1,1,01,07,45,120,38,8")
               + nmea("GBGSV,1,1,01,11,60,010,30,2"));
        QVERIFY(views.waitFor([&] { return !views.last(0).isEmpty(); }));
        QCOMPARE(views.last(0), json(R"([{"prn":7,"cnr":[41,0,0,38,0,0],"elv":45,"azi":120},
                                         {"prn":9,"cnr":[35,0,0,0,0,0],"elv":10,"azi":300}])"));
        // Checks every emission, not only the last, so no GPS list may have been sent.
        for (const auto& l : views.lists)
            QCOMPARE(l.system, 0);
    }

    void tx518SatelliteListsThroughTheRelay()
    {
        // Uses LEO, so the three cnr slots are B3I, B1C and B2a. dB-Hz arrives in tenths and is
        // truncated: 452 → 45, 398 → 39, 401 → 40.
        SkyvaneManager* m = makeManager(QStringLiteral("LEO"));
        Views views(m);
        // BDS: PRN 7 on B3I (1) 45.2 dB-Hz and B1C (4) 39.8; PRN 9 on B2a (5) 40.1 and on
        // signal 2, which this variant does not show. GPS (1) is not displayed at all.
        // The GGA behind them marks the end: its rows are announced after any list before it.
        stream(nmea("EGSVA,0,12,7,45,120,2,1,452,4,398,9,30,200,2,5,401,2,300") + nmea("EGSVA,1,3,3,20,100,1,1,420")
               + nmea("GNGGA,080503.25,3150.7821,N,11711.9307,E,1,24,0.6,52.8,M,-3.1,M,,"));
        // Waiting for the rows instead of a list proves that the lists before the GGA have all
        // arrived. lists.size() == 1 then shows that no GPS list was emitted.
        QVERIFY(views.waitFor([&] { return views.infoUpdates > 0; }));
        QCOMPARE(views.lists.size(), 1);
        QCOMPARE(views.last(0), json(R"([{"prn":7,"cnr":[45,39,0],"elv":45,"azi":120},
                                         {"prn":9,"cnr":[0,0,40],"elv":30,"azi":200}])"));
    }

    // gnssType is cast to UM98X::SatelliteSystemSymbol. systems gives the systems the manager must
    // emit, in order. gps and bds are the lists expected for system 1 and for system 0.
    void gsvSetsToLists_data()
    {
        QTest::addColumn<int>("gnssType");
        QTest::addColumn<QList<int>>("systems");
        QTest::addColumn<QJsonArray>("gps");
        QTest::addColumn<QJsonArray>("bds");

        QTest::newRow("all systems with only GPS data empties BDS after GPS")
            << 5 << QList<int>{1, 0} << json(R"([{"prn":3,"cnr":[40],"elv":20,"azi":100}])") << QJsonArray();
        QTest::newRow("one system only") << 0 << QList<int>{1} << json(R"([{"prn":3,"cnr":[40],"elv":20,"azi":100}])")
                                         << QJsonArray();
        QTest::newRow("sentence 3 of 9 in view carries one, of 8 none")
            << 1 << QList<int>{0} << QJsonArray() << json(R"([{"prn":33,"cnr":[0,0,0,25,0,0],"elv":5,"azi":5}])");
        QTest::newRow("GLONASS is never shown") << 2 << QList<int>() << QJsonArray() << QJsonArray();
    }
    // Calls the parser callback directly, without the relay, so every emission happens
    // synchronously in this thread. The spy has them all as soon as the call returns.
    void gsvSetsToLists()
    {
        QFETCH(int, gnssType);
        QFETCH(QList<int>, systems);
        QFETCH(QJsonArray, gps);
        QFETCH(QJsonArray, bds);
        SkyvaneManager* m = makeManager(QStringLiteral("FBS"));
        QSignalSpy spy(m, &SkyvaneManager::UpdateStarInfo);

        // Indexed by set slot, then by signal id. Slot 0 supplies the GPS list, slot 1 the BDS
        // list, and slot 2 (PRN 70) appears in no expected list.
        UM98X::GsvSet sets[4];
        sets[0][1] << gsv(1, 1, 1, 1, {{3, 20, 100, 40}});
        // Only this row replaces the GPS data with two BDS sets. Sentence 3 holds satellites 9–12:
        // a set of 9 in view keeps only its first entry, PRN 33 in column 3 (signal 8). A set of 8
        // keeps none, so PRN 35 on signal 10 is absent.
        if (QByteArray(QTest::currentDataTag()).startsWith("sentence 3")) {
            sets[0].clear();
            // B3I: sentence 3 of a set of 9 carries satellite 9 only (PRN 33) ...
            sets[1][8] << gsv(3, 3, 9, 8, {{33, 5, 5, 25}, {34, 6, 6, 26}});
            // ... and of a set of 8 nothing (B3A).
            sets[1][10] << gsv(3, 3, 8, 10, {{35, 7, 7, 27}});
        }
        sets[2][1] << gsv(1, 1, 1, 1, {{70, 1, 1, 30}});
        m->um98x_gsvDataChanged(UM98X::SatelliteSystemSymbol(gnssType), sets);

        QCOMPARE(spy.size(), systems.size());
        for (int i = 0; i < systems.size(); ++i) {
            const int s = spy.at(i).at(0).toInt();
            QCOMPARE(s, systems.at(i));
            // Argument 1 is compared with the GPS expectation when the system is 1, and otherwise
            // with the BDS one.
            QCOMPARE(spy.at(i).at(1).toJsonArray(), s == 1 ? gps : bds);
        }
    }

    void ephemerisMapsAreKeptAndAnnounced()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("CPCI"));
        Views views(m);
        stream(gpsEphemeris(12) + gpsEphemeris(5));
        // The map fills before the announcements are counted; both must reach two, one per
        // ephemeris message.
        QVERIFY(views.waitFor([&] { return m->gpsEphemerides().size() == 2; }));
        QVERIFY(views.waitFor([&] { return views.ephUpdates.size() == 2; }));
        // Both GPS ephemerides are announced with system 0.
        QCOMPARE(views.ephUpdates, (QList<int>{0, 0}));
        // Keyed by PRN and returned in ascending order, whatever the order of arrival.
        QCOMPARE(m->gpsEphemerides().keys(), (QList<unsigned char>{5, 12}));
        const double toe = m->gpsEphemerides().value(12).toe; // a packed field: read by value
        QCOMPARE(toe, 388800.0);
        QVERIFY(m->bd3Ephemerides().isEmpty());
    }

    void clearAndResendAsksBd3BeforeBdsThenClears()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("CPCI"));
        Views views(m);
        stream(gpsEphemeris(3));
        QVERIFY(views.waitFor([&] { return m->gpsEphemerides().size() == 1; }));

        // mark is the receiver's byte count before the call, so receiverGot looks only at commands
        // sent after it.
        int mark = m_bench->receivedSoFar();
        // Argument 1 asks for the BD3 command before the BDS one; argument 0 asks for the GPS
        // command.
        m->clearnAndResend(1);
        QVERIFY(m_bench->receiverGot(mark, "BD3EPHA ONCHANGED\r\nBDSEPHA ONCHANGED\r\n"));
        mark = m_bench->receivedSoFar();
        m->clearnAndResend(0);
        QVERIFY(m_bench->receiverGot(mark, "GPSEPHA ONCHANGED\r\n"));
        // The manager keeps its map until the parser reports again; the parser starts afresh.
        QCOMPARE(m->gpsEphemerides().size(), 1);
        m_bench->sim.relay().send(gpsEphemeris(8));
        // Once the parser reports again, the map holds only PRN 8: the earlier PRN 3 is replaced,
        // not merged.
        QVERIFY(views.waitFor([&] { return m->gpsEphemerides().keys() == QList<unsigned char>{8}; }));

        mark = m_bench->receivedSoFar();
        // Argument 7 is called first; the check looks only for the GPS command after mark.
        m->clearnAndResend(7);
        m->clearnAndResend(0);
        QVERIFY(m_bench->receiverGot(mark, "GPSEPHA ONCHANGED\r\n"));
    }

    // The output switch: off stops parsing and the relay; on resumes both.
    void outputSwitchStopsAndResumes()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("CPCI"));
        Views views(m);
        stream(nmea("GPGGA,000001.00,0100.0000,N,00100.0000,E,1,5,1.0,1.0,M,1.0,M,,"));
        QVERIFY(views.waitFor([&] { return m->infoRows().value(7) == QLatin1String("5"); }));

        // Switching off must stop the parser and the relay's listening at once, with no wait.
        m->dataTransportControl(false);
        QVERIFY(!m->parser()->isParsing());
        QVERIFY(!ReceiverDataTransportManager::Instance()->isListening());

        // The next stream is loaded while off, so only the switch turning back on can deliver it.
        m_bench->sim.relay().setStream(nmea("GPGGA,000002.00,0100.0000,N,00100.0000,E,1,6,1.0,1.0,M,1.0,M,,"));
        m->dataTransportControl(true);
        QVERIFY(m->parser()->isParsing());
        QVERIFY(views.waitFor([&] { return m->infoRows().value(7) == QLatin1String("6"); }));
    }

    // Bytes that reach the manager from another thread end in lists the GUI thread receives.
    void listsFromTheWorkerReachTheGuiThread()
    {
        SkyvaneManager* m = makeManager(QStringLiteral("LEO"));
        // Holds the thread that ran the slot; it stays null until the queued call is delivered.
        QThread* seen = nullptr;
        // Lives in the GUI thread, so the lambda connected with it as context runs there, queued,
        // when the worker emits.
        QObject context;
        connect(m, &SkyvaneManager::UpdateStarInfo, &context,
                [&](int, QJsonArray) { seen = QThread::currentThread(); });
        std::unique_ptr<QThread> worker(
            QThread::create([m] { m->dataReceived(nmea("EGSVA,0,2,7,45,120,1,1,452,9,30,200,1,1,401")); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        // QTRY_ spins the event loop, which is what delivers the queued call.
        QTRY_VERIFY_WITH_TIMEOUT(seen != nullptr, TestTime::ms(10000));
        QCOMPARE(seen, QThread::currentThread());
    }
};

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because Views
// and the test class both declare Q_OBJECT inside this .cpp.
QTEST_MAIN(tst_SkyvaneManager)
#include "tst_SkyvaneManager.moc"
