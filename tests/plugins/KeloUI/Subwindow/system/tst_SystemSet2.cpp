/*
 * Drives the SystemSet2 settings page against a local instrument simulator through the
 * ProtocolManager link, and checks what the page shows, asks, sends and stores. Each test gets a
 * fresh simulator on a free loopback port from init(). The helpers then point the configuration at
 * it and build a page that waits for its first connection. Where needed they also fetch the device
 * information and configuration and wait for the refresh that follows, so no read is still in
 * flight when the next step starts. Replies and dialogs are observed through signal spies, a
 * dialog recorder and the simulator's request log. Fault switches in the simulator produce late,
 * missing, refused or malformed answers.
 */
#include <FirstConnection.h>
#include <TestTime.h>
#include <UiTestSupport.h>
#include <UrlCatcher.h>

#include <AppPaths.h>
#include <BootScreen.h>
#include <ConfigSetting.h>
#include <FileLogger.h>
#include <ProtocolManager.h>
#include <RecordAssist.h>
#include <RecordHandler.h>
#include <RunStatus.h>
#include <SystemHandler.h>
#include <SystemSet2.h>
#include <TcpConnect.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using UiTest::child;

// Both types are registered so they can be QFETCH columns: the board lists of the capacity and
// self-check tests, and the per-record band lists of the band-deletion test.
Q_DECLARE_METATYPE(DeviceProfile::Board)
Q_DECLARE_METATYPE(QList<QList<quint32>>)

class tst_SystemSet2 : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // Replaced in init() for every test and destroyed in cleanup(), so faults, stores and request
    // logs never carry over between tests.
    std::unique_ptr<InstrumentSim> m_sim;
    // The application's configuration singleton, fetched once in initTestCase(); tests write the
    // address, port, device type and variant here before building a page.
    ConfigSetting* c = nullptr;

    // The tests go through this singleton for link state, signals, wait times and direct commands,
    // because the page under test talks to the instrument through the same object.
    static ProtocolManager* pm() { return ProtocolManager::instance(); }
    // Writes the address and the simulator's current port into the configuration, which the page
    // reads when it is built. It must therefore run before the page is made, and again after
    // init() gives the simulator a new port.
    void useSim(const QString& ip = QStringLiteral("127.0.0.1"))
    {
        c->SetInit(ConfigKey::NetworkIp, ip);
        c->SetInit(ConfigKey::NetworkPort, QString::number(m_sim->port()));
    }
    // A page whose first connection went through: the button reads "断开".
    std::unique_ptr<SystemSet2> connectedPage()
    {
        useSim();
        // The spy exists before the page is built, because the page starts its first connection
        // while it is being constructed and an earlier NetSuccess would otherwise be missed.
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        auto page = std::make_unique<AfterFirstConnection<SystemSet2>>();
        // A null page means the link never reported, or reported failure; callers check it with
        // QVERIFY before going on.
        if (!UiTest::waitCount(link, 1) || !link.last().at(0).toBool())
            return nullptr;
        return page;
    }
    // True when no request of the type and command reached the simulator by the time the link
    // is quiet.
    bool nothingSent(Msg_Type type, Msg_Cmd cmd)
    {
        // Waiting for the link to go quiet first means a request still in transit is counted, so
        // the zero-timeout search that follows only inspects what has already arrived.
        UiTest::waitQuiet(*m_sim);
        return !UiTest::waitRequest(*m_sim, type, cmd, nullptr, 0);
    }
    // A connected page after the device configuration has been fetched from the simulator,
    // whose store the caller has prepared. The page is not shown, so its tab buttons have no
    // area for a mouse click: the tests press them with click().
    std::unique_ptr<SystemSet2> loadedPage(const QString& variant)
    {
        // The variant is set before the page exists, because connectedPage() builds the page here
        // and the page's tabs depend on the variant.
        c->configMode = variant;
        auto page = connectedPage();
        // Either a failed connection or a failed fetch yields null, so each caller needs only one
        // check.
        if (!page || !loadSettings())
            return nullptr;
        return page;
    }
    // The device information and configuration fetched, as the main window does once connected.
    bool loadSettings()
    {
        // The device information is fetched before the configuration: the later tests depend on
        // board counts and capabilities that this reply fills in.
        QSignalSpy info(pm(), &ProtocolManager::UpdateDeviceInfo);
        pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceInfo, Target_Dev::Device);
        // Short-circuit order matters: without the information reply, reload() is not started at
        // all.
        return UiTest::waitCount(info, 1) && reload();
    }
    // The values that a refresh of the loaded page reads back, one Update signal each.
    static int expectedRefreshes()
    {
        // Each capability in use adds one Update signal, and gain control adds two (value and
        // mode). With every capability on, that is 1+1+1+2+1 = 6 refreshes, the six keys of the
        // "everything" row of the show-refresh test. With gain control alone it is 2.
        return int(pm()->IsBandwidthEnable()) + int(pm()->IsDopplerEnable()) + int(pm()->IsTranspondEnable())
             + 2 * int(pm()->IsGainControlEnable()) + int(pm()->IsFeedSwtichControlEnable());
    }
    // Counts the Update signals of the device values. A test waits for the reads of a refresh to
    // end, so that none of them is still retrying when the next step (or test) begins.
    struct RefreshCounter
    {
        // Owns the six connections, so they are cut when the counter is destroyed and the lambda
        // never touches a dead counter.
        QObject context;
        int count = 0;
        RefreshCounter()
        {
            ProtocolManager* p = pm();
            // Each of the six signals adds one, whichever value it carries.
            const auto bump = [this] { ++count; };
            QObject::connect(p, &ProtocolManager::UpdateTranspondDelay, &context, bump);
            QObject::connect(p, &ProtocolManager::UpdateDopplerValue, &context, bump);
            QObject::connect(p, &ProtocolManager::UpdateBandwidth, &context, bump);
            QObject::connect(p, &ProtocolManager::UpdateMGCValue, &context, bump);
            QObject::connect(p, &ProtocolManager::UpdateMGCStatus, &context, bump);
            QObject::connect(p, &ProtocolManager::UpdateFeedSwitchStatus, &context, bump);
        }
        // Waits at most 15 s. The test is at-least rather than exact because a read that is
        // retried can signal more than once.
        bool waitFor(int n)
        {
            return QTest::qWaitFor([&] { return count >= n; }, 15000);
        }
    };
    // Fetches the device configuration again and waits for the page's refresh that follows.
    bool reload()
    {
        // Both observers are in place before the fetch is sent, so neither its finish nor the
        // first refresh signal can slip past them.
        QSignalSpy done(pm(), &ProtocolManager::GetDeviceSettingsFinished);
        RefreshCounter refreshed;
        pm()->GetDeviceConfigSettingData();
        return UiTest::waitCount(done, 1) && refreshed.waitFor(expectedRefreshes());
    }
    // A reference into the simulator's configuration store: what a test writes here is what the
    // instrument answers to later reads, and what the PC writes lands here.
    QMap<QString, QString>& store() { return m_sim->profile().devConfig.values; }
    // The keys the PC asked the store for (gets) or wrote (sets) since the requests were cleared.
    QStringList configKeys(qint8 wantedOp) const
    {
        QStringList all;
        for (const auto& r : m_sim->requests()) {
            // Only type 1, command 12 requests are parsed; every other request in the log is
            // skipped.
            if (r.type != 1 || r.cmd != 12)
                continue;
            QDataStream in(r.payload);
            // The payload is decoded as an i8 operation, a group string and a key list, in a
            // little-endian Qt stream. gainWriteGoesOutByteExact checks that same layout.
            in.setByteOrder(QDataStream::LittleEndian);
            // If the stream is too short, op keeps -1, so a truncated request never matches the 0
            // or 1 that callers ask for.
            qint8 op = -1;
            QString group;
            QStringList keys;
            in >> op >> group >> keys;
            // Keys are appended in request order and may repeat, so callers that want distinct
            // keys dedupe them themselves.
            if (op == wantedOp)
                all << keys;
        }
        return all;
    }
    static QStringList tabNames(QTabWidget* tabs)
    {
        QStringList names;
        // Reports object names in the current tab order, which lets tests check both the set of
        // tabs and their order.
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->widget(i)->objectName();
        return names;
    }
    // Built-in bands 1 .. builtin, then the custom ones, in the simulator's store.
    void seedBands(int builtin, const QList<QPair<QString, quint32>>& custom)
    {
        // Starts from the full profile, then overwrites the band table, so every other key of that
        // profile stays as it was.
        m_sim->profile().devConfig.load(DevConfigStore::Profile::FullFeatured);
        QMap<QString, QString>& v = store();
        v.remove("Freq3/FreqName");
        // Bands are numbered from 1 in the order added. seedBands(2, {C1, C2}) fills Freq1 B1,
        // Freq2 B2, Freq3 C1 and Freq4 C2, with FreqNum 4.
        int n = 0;
        const auto add = [&](const QString& name, quint32 hz, bool isCustom) {
            ++n;
            const QString p = QStringLiteral("Freq%1/").arg(n);
            v[p + "FreqName"] = name;
            v[p + "Freq"] = QString::number(hz);
            v[p + "Channel"] = "1";
            v[p + "Bit"] = "2";
            v[p + "Custom"] = isCustom ? "true" : "false";
        };
        // Built-in band i gets the frequency 1500000000 + i, so no built-in band shares a
        // frequency with a custom one used in the tests.
        for (int i = 1; i <= builtin; ++i)
            add(QStringLiteral("B%1").arg(i), 1500000000u + quint32(i), false);
        for (const auto& band : custom)
            add(band.first, band.second, true);
        // Only the count is rewritten. Entries above n left by the loaded profile stay in the
        // store, which savingWritesTheBandsAfterTheBuiltInOnes relies on for Freq8.
        v["Config/FreqNum"] = QString::number(n);
    }
    static QStringList rows(SystemSet2& page)
    {
        // If the list has no standard item model, the cast gives null, the loop runs zero times
        // and the result is empty.
        auto* model = qobject_cast<QStandardItemModel*>(child<QListView>(page, "listView_cst")->model());
        QStringList texts;
        for (int i = 0; model && i < model->rowCount(); ++i) {
            const QStandardItem* item = model->item(i);
            texts << item->text();
            // A row's text must equal its role-528 string followed by its role-529 number in
            // parentheses. Otherwise a marker row is added, which makes any list comparison fail.
            if (item->data(528).toString() + "(" + QString::number(item->data(529).toUInt()) + ")" != item->text())
                texts << "row data differs from its text";
        }
        return texts;
    }
    static void add(SystemSet2& page, const QString& name, const QString& freq)
    {
        child<QLineEdit>(page, "lineEdit_cst_name")->setText(name);
        child<QLineEdit>(page, "lineEdit_cst_freq")->setText(freq);
        // Pressing add with both fields set is the only path used; the fields are left as they
        // are, as addingABandChecksInOrder checks.
        child<QPushButton>(page, "pushButton_cst_add")->click();
    }
    static RecordEx recordWithBands(const QList<quint32>& bands)
    {
        RecordEx r;
        // A record lists its band count under Record/FreqNum and band i under Freq<i>/Num,
        // numbered from 1. This is the form the band-deletion check reads.
        r.setSectionValue("Record", "FreqNum", bands.size());
        for (int i = 0; i < bands.size(); ++i)
            r.setSectionValue(QStringLiteral("Freq%1").arg(i + 1), "Num", bands.at(i));
        return r;
    }
    static DeviceProfile::Board board(quint32 totalMb, quint32 freeMb, quint32 selfCheck = 0)
    {
        // Sizes are in megabytes, as the capacity rows show: 2097152 becomes "2.000 TB". The
        // self-check bits default to 0, meaning no fault.
        DeviceProfile::Board b;
        b.diskTotalMb = totalMb;
        b.diskFreeMb = freeMb;
        b.selfCheckError = selfCheck;
        return b;
    }

private slots:
    void initTestCase()
    {
        // Created once for the whole run, before the configuration singleton is first used.
        m_app = std::make_unique<TestAppDir>();
        c = ConfigSetting::instance();
        // Shortened heartbeat and reconnect intervals let links drop and recover within the test
        // timeouts.
        pm()->setHeartbeatInterval(TestTime::ms(100));
        pm()->link()->setReconnectInterval(TestTime::ms(100));
    }
    void init()
    {
        // Listening on port 0 gives a free port each time; useSim() reads it back into the
        // configuration.
        m_sim = std::make_unique<InstrumentSim>(InstrumentSim::Preset::Test);
        QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
        // Restored for every test because several tests change the device type or variant.
        c->deviceType = "Kelo";
        c->configMode = "518";
    }
    void cleanup()
    {
        // The link is closed before the simulator is destroyed, and the run state and reply waits
        // are reset. A test that shortened a wait or left an error state therefore cannot affect
        // the next one.
        UiTest::disconnect();
        m_sim.reset();
        LinkTest::resetRunState();
        pm()->setReplyWaitForTest(TestTime::ms(ProtocolManager::kReplyWaitMs));
        pm()->setClearWaitForTest(TestTime::ms(ProtocolManager::kClearWaitMs));
    }

    void firstConnectionAtConstructionThenButtonTogglesTheLink()
    {
        useSim();
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        // Building the page starts the link with the configured address. The tab check right after
        // it shows the first tab is current from the start.
        AfterFirstConnection<SystemSet2> page;
        QCOMPARE(child<QTabWidget>(page, "tabWidget_function")->currentIndex(), 0);
        auto* button = child<QPushButton>(page, "pbn_connect");
        // The first connection under way: disabled until the link reports.
        QVERIFY(!button->isEnabled());
        QCOMPARE(c->GetInit(ConfigKey::NetworkIp).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(c->GetInit(ConfigKey::NetworkPort).toString(), QString::number(m_sim->port()));
        QVERIFY(UiTest::waitCount(link, 1));
        QCOMPARE(link.last().at(0).toBool(), true);
        QCOMPARE(button->text(), QStringLiteral("断开"));
        QVERIFY(button->isEnabled());
        QVERIFY(child<QTabWidget>(page, "tabWidget_function")->isEnabled());
        // One accepted connection shows the page opened the link exactly once at construction.
        QCOMPARE(m_sim->connectionCount(), 1);

        // Logging is collected from the click on, so the manual-disconnect line can only come from
        // this press.
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        // The button is off again straight after the press, until the link reports its fall.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isEnabled());
        QVERIFY(UiTest::waitCount(link, 2));
        QCOMPARE(link.last().at(0).toBool(), false);
        QCOMPARE(button->text(), QStringLiteral("连接"));
        QVERIFY(button->isEnabled());
        QVERIFY(!child<QTabWidget>(page, "tabWidget_function")->isEnabled());
        bool logged = false;
        // The line is matched by its ending because the logger puts a prefix in front of each
        // message.
        for (const auto& args : log)
            logged |= args.at(1).toString().endsWith(QStringLiteral("]手动断开连接"));
        QVERIFY(logged);

        // Pressing again opens a second connection, which the count of 2 below confirms.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(UiTest::waitCount(link, 3));
        QCOMPARE(link.last().at(0).toBool(), true);
        QCOMPARE(m_sim->connectionCount(), 2);
    }

    void leadingZerosOfTheAddressAreDecimal_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::newRow("as typed") << "127.000.000.010";
        // A trailing blank, as a hand-edited file can carry, must not stop the address from being
        // accepted.
        QTest::newRow("blank after it in the file") << "127.000.000.010 ";
    }

    void leadingZerosOfTheAddressAreDecimal()
    {
        // Octal reading would take 127.000.000.010 for 127.0.0.8.
        QFETCH(QString, configured);
        InstrumentSim other(InstrumentSim::Preset::Test);
        QVERIFY(other.listen(QHostAddress("127.0.0.10"), 0));
        c->SetInit(ConfigKey::NetworkIp, configured);
        c->SetInit(ConfigKey::NetworkPort, other.port());
        QSignalSpy connected(&other, &InstrumentSim::clientConnected);
        AfterFirstConnection<SystemSet2> page;
        QVERIFY(UiTest::waitCount(connected, 1));
        // The address is stored before the page is built: wait for the link itself, so that its
        // rise cannot reach the next test.
        QTRY_VERIFY(pm()->isConnected());
        QCOMPARE(c->GetInit(ConfigKey::NetworkIp).toString(), QStringLiteral("127.0.0.10"));
        QTRY_COMPARE(child<QLineEdit>(page, "lineEdit_IP")->text(), QStringLiteral("127.0.0.10"));
    }

    void bootScreenAddressChangeReconnects()
    {
        auto page = connectedPage();
        QVERIFY(page);
        InstrumentSim second(InstrumentSim::Preset::Test);
        // A second simulator on another loopback address lets the reconnect be told apart from the
        // first link.
        QVERIFY(second.listen(QHostAddress("127.0.0.2"), 0));
        c->SetInit(ConfigKey::NetworkIp, "127.0.0.2");
        c->SetInit(ConfigKey::NetworkPort, second.port());
        QSignalSpy connected(&second, &InstrumentSim::clientConnected);
        // The boot screen's signal makes the page reconnect with whatever the configuration holds
        // now.
        emit BootScreen::instance()->ChangeConnectIP();
        QVERIFY(UiTest::waitCount(connected, 1));
        QTRY_COMPARE(child<QLineEdit>(*page, "lineEdit_IP")->text(), QStringLiteral("127.0.0.2"));
        QTRY_COMPARE(child<QPushButton>(*page, "pbn_connect")->text(), QStringLiteral("断开"));
    }

    void bootScreenReconnectRefusesABadPort_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        // 70000 must be refused outright; cut to 16 bits it would become 70000 − 65536 = 4464, a
        // valid-looking port.
        QTest::newRow("port above 65535, not cut to 16 bits") << QString() << "70000";
        QTest::newRow("port no number") << QString() << "50a0";
        // The socket layer would read these as 127.0.0.1: the same instrument by chance, a wrong
        // one with other digits.
        QTest::newRow("four digits read as octal") << "0177.0.0.1" << QString();
        QTest::newRow("short form") << "127.1" << QString();
    }
    void bootScreenReconnectRefusesABadPort()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        auto page = connectedPage();
        QVERIFY(page);
        // An empty column leaves that setting as connectedPage() stored it, so each row changes
        // only the field under test.
        if (!ip.isEmpty())
            c->SetInit(ConfigKey::NetworkIp, ip);
        if (!port.isEmpty())
            c->SetInit(ConfigKey::NetworkPort, port);
        UiTest::DialogRecorder dialogs;
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        emit BootScreen::instance()->ChangeConnectIP();
        // Exactly one error dialog is raised, with the fixed title and text.
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("错误"));
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("请输入正确的IP地址或端口号！"));
        // The running link is left as it was.
        QVERIFY(!link.wait(300));
        QVERIFY(pm()->isConnected());
        QCOMPARE(m_sim->connectionCount(), 1);
        // No log line about starting a network connection may appear, so the refusal happens
        // before any connection attempt.
        for (const auto& args : log)
            QVERIFY2(!args.at(1).toString().contains(QStringLiteral("开始连接网络")),
                     qPrintable(args.at(1).toString()));
    }

    void failedAddressLeavesTheButtonToCorrectIt()
    {
        auto page = connectedPage();
        QVERIFY(page);
        auto* button = child<QPushButton>(*page, "pbn_connect");
        auto* portEdit = child<QLineEdit>(*page, "lineEdit_Port");
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        // Refusing new connections and closing the current one makes the link fall and stay down.
        m_sim->setRefusing(true);
        m_sim->closeConnection();
        QVERIFY(UiTest::waitCount(link, 1));
        QCOMPARE(button->text(), QStringLiteral("连接"));
        // A port nothing listens on: the link thread retries it for ever.
        quint16 deadPort = 0;
        {
            // The probe server takes a free port and releases it when it goes out of scope,
            // leaving a port where nothing listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            deadPort = probe.serverPort();
        }
        portEdit->setText(QString::number(deadPort));
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        QSignalSpy failed(pm(), &ProtocolManager::ConnectFailed);
        // click() is used rather than a mouse event, which also works while the page is not shown.
        button->click();
        QVERIFY(!button->isEnabled());
        // The button comes back after the failing attempt, so the person can correct the port
        // while the link thread keeps retrying.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), TestTime::ms(10000));
        QCOMPARE(button->text(), QStringLiteral("连接"));
        // Each failed attempt is counted beside the button, which says that it goes on trying;
        // the log has one line for the run of failures.
        QVERIFY(UiTest::waitCount(failed, 2));
        const QString target = QStringLiteral("127.0.0.1:%1").arg(deadPort);
        auto* state = child<QLabel>(*page, "label_linkState");
        QVERIFY(!state->isHidden());
        // The label is compared by its start and retried, because the failure count grows while
        // the thread retries. failed.size() is read at each comparison.
        QTRY_VERIFY(state->text().startsWith(
            QStringLiteral("连接 %1 失败（%2 次），每 3 秒自动重试。").arg(target).arg(failed.size())));
        int lines = 0;
        for (const auto& args : log)
            lines += args.at(1).toString().endsWith(QStringLiteral("连接设备 %1 失败，每 3 秒自动重试").arg(target));
        QCOMPARE(lines, 1);
        // Corrected, it connects.
        m_sim->setRefusing(false);
        // Pointing the field back at the simulator and pressing again both connects and stores the
        // port that was typed.
        portEdit->setText(QString::number(m_sim->port()));
        button->click();
        QVERIFY(UiTest::waitCount(link, 2));
        QCOMPARE(link.last().at(0).toBool(), true);
        QCOMPARE(button->text(), QStringLiteral("断开"));
        QCOMPARE(c->GetInit(ConfigKey::NetworkPort).toString(), QString::number(m_sim->port()));
    }

    void badAddressOrPortIsRefused_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        // Port 0 is refused just like an out-of-range port.
        QTest::newRow("port 0") << "127.0.0.1"
                                << "0";
        QTest::newRow("empty port") << "127.0.0.1"
                                    << "";
        QTest::newRow("port no number") << "127.0.0.1"
                                        << "50a0";
        QTest::newRow("port above 65535") << "127.0.0.1"
                                          << "65536";
        // A part above 255 is refused rather than wrapped.
        QTest::newRow("address part above 255") << "127.0.0.256"
                                                << "5000";
        // Host names are refused: only dotted numeric addresses are accepted.
        QTest::newRow("host name") << "instrument.local"
                                   << "5000";
        QTest::newRow("empty address") << ""
                                       << "5000";
    }
    void badAddressOrPortIsRefused()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        // The bad values are written before the page is built, so the refusal comes during
        // construction.
        c->SetInit(ConfigKey::NetworkIp, ip);
        c->SetInit(ConfigKey::NetworkPort, port);
        UiTest::DialogRecorder dialogs;
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        AfterFirstConnection<SystemSet2> page;
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("错误"));
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("请输入正确的IP地址或端口号！"));
        // The recorder captures the dialog's type number; this refusal uses 1.
        QCOMPARE(dialogs.requests.at(0).type, 1);
        auto* button = child<QPushButton>(page, "pbn_connect");
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("连接"));
        // Refused values stay in the configuration exactly as written; only an accepted address is
        // normalised.
        QCOMPARE(c->GetInit(ConfigKey::NetworkIp).toString(), ip);
        QCOMPARE(c->GetInit(ConfigKey::NetworkPort).toString(), port);
        for (const auto& args : log)
            QVERIFY2(!args.at(1).toString().contains(QStringLiteral("开始连接网络")),
                     qPrintable(args.at(1).toString()));
    }

    void networkSettingsReachTheInstrumentByteExact()
    {
        auto page = connectedPage();
        QVERIFY(page);
        QString shownTitle;
        UiTest::DialogRecorder dialogs;
        // Only Show dialogs are recorded, as "title|text", overwriting the previous one; every
        // dialog is answered with 0.
        dialogs.respond = [&](const DialogSeam::Request& r) {
            if (r.kind == DialogSeam::Request::Show)
                shownTitle = r.title + QLatin1Char('|') + r.text;
            return 0;
        };
        // The padded fields test that the address is sent as decimal parts. The unpadded gateway
        // shows that both forms are accepted.
        child<QLineEdit>(*page, "txt_IP")->setText("010.001.001.001");
        child<QLineEdit>(*page, "txt_NetMask")->setText("255.255.255.000");
        child<QLineEdit>(*page, "txt_Gateway")->setText("10.1.1.254");
        QSignalSpy result(pm(), &ProtocolManager::SetIPSuccess);
        QTest::mouseClick(child<QPushButton>(*page, "ptn_SetDeviceIP"), Qt::LeftButton);
        InstrumentSim::Request r;
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::System, Msg_Cmd::SetIP, &r));
        // 10.1.1.1, 255.255.255.0 and 10.1.1.254, each u32 least significant byte first.
        QCOMPARE(r.payload.toHex(' '), QByteArray("01 01 01 0a 00 ff ff ff fe 01 01 0a"));
        // The new device settings are stored exactly as typed, unlike the connection address.
        QCOMPARE(c->GetInit(ConfigKey::NewNetworkIp).toString(), QStringLiteral("010.001.001.001"));
        QCOMPARE(c->GetInit(ConfigKey::NewNetworkNetMask).toString(), QStringLiteral("255.255.255.000"));
        QCOMPARE(c->GetInit(ConfigKey::NewNetworkGateway).toString(), QStringLiteral("10.1.1.254"));

        QVERIFY(UiTest::waitCount(result, 1));
        QCOMPARE(shownTitle, QStringLiteral("提示|修改设备IP成功，重启设备后生效"));
        QCOMPARE(c->GetInit(ConfigKey::NetworkIp).toString(), QStringLiteral("10.1.1.1"));
        QCOMPARE(child<QLineEdit>(*page, "lineEdit_IP")->text(), QStringLiteral("10.1.1.1"));
        // The running link keeps its address.
        QVERIFY(pm()->isConnected());
        QCOMPARE(m_sim->connectionCount(), 1);

        // A change that cannot be sent says so, whichever way it was pressed.
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        // After an explicit disconnect the button is off (see the offline test), so the slot is
        // called directly to reach the send path.
        pm()->DisConnectTcp();
        QVERIFY(UiTest::waitCount(link, 1));
        // With no link, the send fails at once and the failure dialog replaces the earlier success
        // text.
        page->on_ptn_SetDeviceIP_clicked();
        QCOMPARE(shownTitle, QStringLiteral("修改设备IP失败|网络发送失败，设备地址的配置未更改"));
    }

    void badNetworkFieldIsMarkedAndNothingSent_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("bad");
        QTest::newRow("address part 256") << QStringList{"256.1.1.1", "255.255.255.0", "10.1.1.254"} << 0;
        QTest::newRow("three parts") << QStringList{"10.1.1", "255.255.255.0", "10.1.1.254"} << 0;
        QTest::newRow("four digits") << QStringList{"10.1.1.0001", "255.255.255.0", "10.1.1.254"} << 0;
        QTest::newRow("mask with blank") << QStringList{"10.1.1.1", " 255.255.255.0", "10.1.1.254"} << 1;
        QTest::newRow("gateway empty") << QStringList{"10.1.1.1", "255.255.255.0", ""} << 2;
        QTest::newRow("gateway with letters") << QStringList{"10.1.1.1", "255.255.255.0", "10.1.1.a"} << 2;
    }
    void badNetworkFieldIsMarkedAndNothingSent()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, bad);
        auto page = connectedPage();
        QVERIFY(page);
        c->SetInit(ConfigKey::NewNetworkIp, QVariant());
        // Each field gets a stylesheet marker before the press, so a field the check never reached
        // keeps it.
        const QStringList names{"txt_IP", "txt_NetMask", "txt_Gateway"};
        for (int i = 0; i < 3; ++i) {
            auto* edit = child<QLineEdit>(*page, qPrintable(names.at(i)));
            edit->setText(fields.at(i));
            edit->setStyleSheet("untouched");
        }
        UiTest::DialogRecorder dialogs;
        // Fields are checked in order: IP, mask, gateway. The first bad one stops the check, so
        // later fields are never restyled.
        QTest::mouseClick(child<QPushButton>(*page, "ptn_SetDeviceIP"), Qt::LeftButton);
        // Marked, and told why in sight: not only under a resting pointer.
        const QString why = QStringLiteral("%1不合法：“%2”，未发送设置")
                                .arg(QStringList{"IP地址", "子网掩码", "网关"}.at(bad), fields.at(bad));
        // Exactly one dialog is shown, with the same text that the tooltip carries.
        QCOMPARE(dialogs.texts(), QStringList{why});
        for (int i = 0; i < 3; ++i) {
            auto* edit = child<QLineEdit>(*page, qPrintable(names.at(i)));
            // Fields checked before the bad one get the normal border colour, the bad one the red
            // border and the tooltip, and later ones keep the marker.
            if (i < bad)
                QCOMPARE(edit->styleSheet(), QStringLiteral("border-color:#B2B6B9;"));
            else if (i == bad) {
                QCOMPARE(edit->styleSheet(), QStringLiteral("border-color:#F50000;"));
                QCOMPARE(edit->toolTip(), why);
            } else
                QCOMPARE(edit->styleSheet(), QStringLiteral("untouched"));
        }
        // The configuration value was cleared before the press. Still being invalid shows that a
        // refused form stores nothing.
        QVERIFY(!c->GetInit(ConfigKey::NewNetworkIp).isValid());
        QVERIFY(nothingSent(Msg_Type::System, Msg_Cmd::SetIP));
    }

    void clearAllAsksThenDeletesAndShowsCapacityPerBoard_data()
    {
        QTest::addColumn<QList<DeviceProfile::Board>>("boards");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("free");
        QTest::addColumn<int>("clearMs"); // 0: nothing held; else 4 GiB of records, cleared in that time
        QTest::addColumn<bool>("late");   // the clearing outlasts its wait
        // Written as every size in the program.
        QTest::newRow("two boards, a TB and a GB")
            << QList<DeviceProfile::Board>{board(2097152, 1048576), board(1024, 0)} << "硬盘1：2.000 TB\n硬盘2：1024 MB"
            << "硬盘1：1.000 TB\n硬盘2：0 MB" << 0 << false;
        QTest::newRow("below two gigabytes") << QList<DeviceProfile::Board>{board(2047, 1023)} << "1.999 GB"
                                             << "1023 MB" << 0 << false;
        QTest::newRow("three boards") << QList<DeviceProfile::Board>{board(4096, 1024), board(8192, 2048), board(0, 0)}
                                      << "硬盘1：4.000 GB\n硬盘2：8.000 GB\n硬盘3：0 MB"
                                      << "硬盘1：1024 MB\n硬盘2：2.000 GB\n硬盘3：0 MB" << 0 << false;
        QTest::newRow("figures asked once the clearing is over")
            << QList<DeviceProfile::Board>{board(2097152, 1048576), board(1024, 0)} << "硬盘1：2.000 TB\n硬盘2：1024 MB"
            << "硬盘1：1.002 TB\n硬盘2：1024 MB" << 300 << false;
        QTest::newRow("a clearing slower than any other answer is waited for")
            << QList<DeviceProfile::Board>{board(2097152, 1048576)} << "2.000 TB"
            << "1.004 TB" << 600 << false;
        // Its check's list comes while the disks are still being cleared: records remain, it says;
        // the clearing's answer comes after, the list asked then is empty, and the person is told
        // once that the records are gone after all. The figures are asked again each time.
        QTest::newRow("a clearing done after its check said records remain: corrected, figures asked again")
            << QList<DeviceProfile::Board>{board(2097152, 1048576)} << "2.000 TB"
            << "1.004 TB" << 600 << true;
    }
    void clearAllAsksThenDeletesAndShowsCapacityPerBoard()
    {
        QFETCH(QList<DeviceProfile::Board>, boards);
        QFETCH(QString, total);
        QFETCH(QString, free);
        QFETCH(int, clearMs);
        QFETCH(bool, late);
        auto page = connectedPage();
        QVERIFY(page);
        // Each reply wait is shortened to 200 ms. When late is set, the clearing wait is also 200
        // ms, shorter than the simulator's 600 ms delete-all.
        pm()->setReplyWaitForTest(TestTime::ms(200)); // an answer, but not a clearing, comes within this
        if (late)
            pm()->setClearWaitForTest(TestTime::ms(200));
        // One record on the simulator's record handler: 4096 in size when a clearing time is
        // given, else 0. The delete-all answer is delayed by clearMs.
        m_sim->handler<RecordHandler>(2)->seed(1);
        m_sim->handler<RecordHandler>(2)->records()[0].size = clearMs ? 4096 : 0;
        m_sim->handler<RecordHandler>(2)->faults().deleteAllMs = TestTime::ms(clearMs);
        // The record-list service, which fetches a check's list.
        RecordAssist::instance();
        // Both labels read "--" before any capacity report.
        auto* totalLabel = child<QLabel>(*page, "label_TotalMemory");
        auto* freeLabel = child<QLabel>(*page, "label_SurplusMemory");
        QCOMPARE(totalLabel->text(), QStringLiteral("--"));
        QCOMPARE(freeLabel->text(), QStringLiteral("--"));
        // The boards are set after the page is connected, so the capacity answers to the clearing
        // are the first that carry them.
        m_sim->profile().boards = boards;
        // The question counts the records of the instrument's last list.
        QSignalSpy listed(pm(), &ProtocolManager::RecordListMsg);
        // A record list is fetched first, because the confirmation counts the records in the last
        // list; the text checked below says one.
        pm()->SendCmd(Msg_Type::RecordedManager, Msg_Cmd::RecordList, Target_Dev::Device);
        QVERIFY(UiTest::waitCount(listed, 1));
        // The log is cleared after the listing, so only the clearing's own requests remain to be
        // checked.
        m_sim->clearRequests();
        UiTest::DialogRecorder dialogs;
        QSignalSpy volume(pm(), &ProtocolManager::ReceivedDiskVolume);
        auto* clear = child<QPushButton>(*page, "ptn_clear");
        // The press opens the confirmation, which the recorder answers with its default; the
        // button is then held until the answer comes.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).kind, DialogSeam::Request::Ask);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("清空所有记录"));
        QCOMPARE(dialogs.requests.at(0).text,
                 QStringLiteral("是否确认清空设备上的所有记录？\n设备上现有 1 条记录，将全部删除，无法恢复。\n"
                                "电脑上的本地记录副本不受影响。"));
        QCOMPARE(dialogs.requests.at(0).type, 2);
        QCOMPARE(dialogs.requests.at(0).buttons, (QStringList{"是", "否"}));
        QVERIFY(dialogs.requests.at(0).destructive);
        // While the clearing waits its button is off with the reason; a press that comes another
        // way asks nothing, sends nothing and says why.
        QVERIFY(!clear->isEnabled());
        QCOMPARE(clear->toolTip(), QStringLiteral("等待设备应答…"));
        // A direct call while the request is open does not ask again. It reports that nothing was
        // sent, and that report is removed from the recorder afterwards.
        page->on_ptn_clear_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.requests.size(), 2, TestTime::ms(5000));
        QCOMPARE(dialogs.requests.takeLast().text, QStringLiteral("上一次请求尚未结束（等待设备应答…），本次未发送"));
        // A late clearing produces three capacity reports: after the time-out, after its check,
        // and after the correction.
        QVERIFY(UiTest::waitCount(volume, late ? 3 : 1));
        // Delete-all first, then the capacity (after the time-out, its check and the correction
        // as well when it came late), both without payload and to the instrument. The record
        // lists a check asks for aside.
        QList<InstrumentSim::Request> asked;
        // Type 1, command 1 requests and type 2 requests other than command 2 are dropped, leaving
        // the delete-all and the capacity requests.
        for (const auto& r : m_sim->requests())
            if ((r.type != 1 || r.cmd != 1) && (r.type != 2 || r.cmd == 2))
                asked << r;
        // Two requests in the ordinary case; when late, the capacity request goes out again after
        // the check and after the correction, giving four.
        QCOMPARE(asked.size(), late ? 4 : 2);
        QCOMPARE(int(asked.at(0).type), 2);
        QCOMPARE(int(asked.at(0).cmd), 2);
        QCOMPARE(int(asked.last().type), 1);
        QCOMPARE(int(asked.last().cmd), 5);
        for (const auto& r : asked) {
            QCOMPARE(int(r.target), 2);
            QVERIFY(r.payload.isEmpty());
        }
        QCOMPARE(totalLabel->text(), total);
        QCOMPARE(freeLabel->text(), free);
        QStringList told;
        // Index 0 is the confirmation, so the loop starts at 1 and gathers what the person was
        // told afterwards as "title|text".
        for (int i = 1; i < dialogs.requests.size(); ++i)
            told << dialogs.requests.at(i).title + '|' + dialogs.requests.at(i).text;
        const QStringList expected =
            late ? QStringList{"清空所有记录|设备未及时应答，正在核对…",
                               "清空所有记录|设备未及时应答，已重新获取记录列表：\n设备上仍有 1 条记录",
                               "设备现况与此前告知不符|设备上此前的 1 条记录已全部清除（此前告知仍在设备上）"}
                 : QStringList{"清空所有记录|数据清空成功"};
        QCOMPARE(told, expected);
        QVERIFY(clear->isEnabled());
        QVERIFY(clear->toolTip().isEmpty());
    }

    void clearAllCancelledSendsNothing()
    {
        auto page = connectedPage();
        QVERIFY(page);
        UiTest::DialogRecorder dialogs;
        // The confirmation is answered with 1. The test expects neither the delete-all nor a
        // capacity request, and the labels stay "--".
        dialogs.answer = 1;
        m_sim->clearRequests();
        QTest::mouseClick(child<QPushButton>(*page, "ptn_clear"), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY(nothingSent(Msg_Type::RecordedManager, Msg_Cmd::DeleteAllRecord));
        // The zero-timeout search relies on nothingSent() above having already waited for the link
        // to go quiet.
        QVERIFY(!UiTest::waitRequest(*m_sim, Msg_Type::System, Msg_Cmd::DiskVolume, nullptr, 0));
        QCOMPARE(child<QLabel>(*page, "label_TotalMemory")->text(), QStringLiteral("--"));
    }

    void deviceInformationShowsTotalAndSurplus()
    {
        auto page = connectedPage();
        QVERIFY(page);
        // The expectations tie values[0] to the total label and values[1] to the free label. Sizes
        // are shown to three decimals, rounded: 2047 / 1024 = 1.99902 gives "1.999 GB", and 1025 ×
        // 1024 / 1048576 = 1.00098 gives "1.001 TB".
        m_sim->profile().values[0] = 2047;
        m_sim->profile().values[1] = 1025 * 1024;
        QSignalSpy info(pm(), &ProtocolManager::UpdateDeviceInfo);
        pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceInfo, Target_Dev::Device);
        QVERIFY(UiTest::waitCount(info, 1));
        QCOMPARE(child<QLabel>(*page, "label_TotalMemory")->text(), QStringLiteral("1.999 GB"));
        QCOMPARE(child<QLabel>(*page, "label_SurplusMemory")->text(), QStringLiteral("1.001 TB"));
        // This slot changes the free label only: 4095 MB becomes "3.999 GB" and the total is left
        // as it was.
        page->slot_update_availab_capacity(3 * 1024 + 1023);
        QCOMPARE(child<QLabel>(*page, "label_TotalMemory")->text(), QStringLiteral("1.999 GB"));
        QCOMPARE(child<QLabel>(*page, "label_SurplusMemory")->text(), QStringLiteral("3.999 GB"));
        // The Core passes on no empty report; a list without boards empties both all the same.
        page->slot_core_ReceivedDiskVolume({});
        // An empty board list leaves both labels empty, not "--".
        QCOMPARE(child<QLabel>(*page, "label_TotalMemory")->text(), QString());
        QCOMPARE(child<QLabel>(*page, "label_SurplusMemory")->text(), QString());
    }

    void selfCheckShowsOneMessageForEveryBoard_data()
    {
        QTest::addColumn<QString>("deviceType");
        QTest::addColumn<QList<quint32>>("faults");
        QTest::addColumn<int>("silent"); // the first cards whose answers never come
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("types");
        // Per-board faults as bit sets. From these rows: 0x1 gives the RF module line, 0x2 the
        // disk line, 0x4 the calibration line. 0x8 gives the header alone, and the high bit of
        // 0x80000006 is ignored.
        QTest::newRow("board 0 sound, board 1 all three faults")
            << "Kelo" << QList<quint32>{0, 0x7} << 0
            << QStringList{"[采集卡 1]设备自检正常\n[采集卡 2]\n射频模块故障\n硬盘故障\n无校准文件"} << QList<int>{1};
        QTest::newRow("unknown bit shows the header alone")
            << "Kelo" << QList<quint32>{0x8} << 0 << QStringList{"[采集卡 1]"} << QList<int>{1};
        QTest::newRow("disk and calibration, other bits ignored")
            << "Kelo" << QList<quint32>{0x80000006} << 0 << QStringList{"[采集卡 1]\n硬盘故障\n无校准文件"}
            << QList<int>{1};
        // The person asked: the card is named, as sound.
        QTest::newRow("transponder disk fault alone is no fault")
            << "TRANS" << QList<quint32>{0x2} << 0 << QStringList{"[采集卡 1]设备自检正常"} << QList<int>{3};
        QTest::newRow("transponder disk and RF faults shown")
            << "TRANS" << QList<quint32>{0x3} << 0 << QStringList{"[采集卡 1]\n射频模块故障\n硬盘故障"}
            << QList<int>{1};
        QTest::newRow("disk fault alone shown on a recorder")
            << "Kelo" << QList<quint32>{0x2} << 0 << QStringList{"[采集卡 1]\n硬盘故障"} << QList<int>{1};
        QTest::newRow("four boards in one message")
            << "Kelo" << QList<quint32>{0, 0, 0x1, 0} << 0
            << QStringList{"[采集卡 1]设备自检正常\n[采集卡 2]设备自检正常\n[采集卡 3]\n射频模块故障\n[采集卡 "
                           "4]设备自检正常"}
            << QList<int>{1};
        QTest::newRow("a board that never answers is named")
            << "Kelo" << QList<quint32>{0, 0} << 1 << QStringList{"[采集卡 2]设备自检正常\n[采集卡 1]未应答"}
            << QList<int>{2};
    }
    void selfCheckShowsOneMessageForEveryBoard()
    {
        QFETCH(QString, deviceType);
        QFETCH(QList<quint32>, faults);
        QFETCH(int, silent);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, types);
        // The device type is set before the page is built, because the transponder type treats a
        // disk fault alone as no fault.
        c->deviceType = deviceType;
        QList<DeviceProfile::Board> boards;
        // One board per fault value, each with 1024 MB total and free; only the fault bits differ.
        for (quint32 f : faults)
            boards << board(1024, 1024, f);
        m_sim->profile().boards = boards;
        auto page = connectedPage();
        QVERIFY(page);
        // The round waits for as many boards as the instrument reported.
        QSignalSpy info(pm(), &ProtocolManager::UpdateDeviceInfo);
        pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceInfo, Target_Dev::Device);
        QVERIFY(UiTest::waitCount(info, 1));
        // The board count in the information reply must equal the row's count, because the round
        // waits for that many answers.
        QCOMPARE(int(pm()->deviceInfo().BoardNum), faults.size());
        // The run state is set to Error first, so the check can be seen to clear it (transponder,
        // disk fault only) or leave it.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Error);
        // The key packs the message type in the high byte and the command in the low byte. The
        // value is how many of the first replies the simulator withholds.
        m_sim->faults().unsentReplies[quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DeviceCheck))] = silent;
        // With a withheld reply the round ends after a 400 ms wait instead of the default one, and
        // the silent board is named as not answering.
        pm()->setReplyWaitForTest(TestTime::ms(silent > 0 ? 400 : ProtocolManager::kReplyWaitMs));
        UiTest::DialogRecorder dialogs;
        QSignalSpy results(pm(), &ProtocolManager::DeviceCheckResult);
        QTest::mouseClick(child<QPushButton>(*page, "pushButton_stateCheck"), Qt::LeftButton);
        InstrumentSim::Request r;
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::System, Msg_Cmd::DeviceCheck, &r));
        QVERIFY(r.payload.isEmpty());
        // Only the boards that answer produce a result signal; the silent ones are left to the
        // wait.
        QVERIFY(UiTest::waitCount(results, faults.size() - silent));
        // One message for the round, as soon as every board answered, or once its wait is over.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.requests.size(), texts.size(), TestTime::ms(5000));
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(dialogs.requests.at(i).kind, DialogSeam::Request::Show);
            QCOMPARE(dialogs.requests.at(i).title, QStringLiteral("自检结果"));
            QCOMPARE(dialogs.requests.at(i).text, texts.at(i));
            QCOMPARE(dialogs.requests.at(i).type, types.at(i));
        }
        // The end of its wait tells it no second time.
        QTRY_VERIFY_WITH_TIMEOUT(!pm()->isOpen(Msg_Type::System, Msg_Cmd::DeviceCheck), TestTime::ms(15000));
        // After the request closes, pending events are processed so any extra dialog from the
        // wait's end would be recorded before the count check.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.requests.size(), texts.size());
        pm()->setReplyWaitForTest(TestTime::ms(ProtocolManager::kReplyWaitMs));
        // Only a transponder whose single fault is the disk fault returns the state to Idle; every
        // other row leaves Error.
        const bool silencedDisk = deviceType == QLatin1String("TRANS") && faults == QList<quint32>{0x2};
        QCOMPARE(RunStatus::CurrentStatus(), silencedDisk ? SystemState::Idle : SystemState::Error);
    }

    // Pressed twice (once when answered late), each reply acts for its own request: what the
    // person is shown, and what the PC holds afterwards (the configured address, or the records).
    void eachReplyActsForItsOwnRequest_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("held");
        // Each row gives a press kind, the address the instrument refuses, the dialogs expected as
        // "title|text", and what the PC holds at the end.
        const auto row = [](const QString& name, const QString& press, const QString& refused, const QStringList& shown,
                            const QString& held) {
            QTest::newRow(qPrintable(name)) << press << refused << shown << held;
        };
        // A bare result cannot say which request it answers: a second press waits for the first.
        const QString a = "127.9.8.7", b = "127.9.8.99", ok = "提示|修改设备IP成功，重启设备后生效";
        // Each of the three rows is made twice: once with replies that echo the address and once
        // with bare results. The press kind carries "ip" or "ip bare".
        for (const QString form : {"ip", "ip bare"}) {
            const QString how = form == "ip" ? ", address echoed" : ", bare result";
            row("set IP ok, a second press waits" + how, form, b, {ok}, a);
            // The first address is refused and the second waits behind it, so the configuration
            // keeps the simulator's 127.0.0.1.
            row("set IP refused, a second press waits" + how, form, a, {}, "127.0.0.1");
            row("set IP ok, then refused in turn" + how, form + " in turn", b, {ok}, a);
        }
        QStringList rounds;
        for (int i = 0; i < 2; ++i)
            rounds << QStringLiteral("自检结果|[采集卡 1]\n射频模块故障\n[采集卡 2]\n射频模块故障\n"
                                     "[采集卡 3]\n射频模块故障\n[采集卡 4]\n射频模块故障");
        // Each of the four boards reports an RF fault, so each round's dialog lists four cards.
        row("self-check twice", "check", "", rounds, "127.0.0.1");
        // The held value is the two record names joined by a space, read from the record list
        // after the refresh.
        row("record information for another record first", "records", "", {}, "1704110400 1704110460");
        // The late answer is told as its own request's: the address the instrument took. Its time-out
        // is no failure yet: it stays open for one more wait.
        const auto took = [](const QString& address) {
            return "提示|设备在超时后接受了地址 " + address + "，重启设备后生效";
        };
        const auto refusedLate = [](const QString& address) {
            return "修改设备IP失败|设备在超时后拒绝了地址 " + address + "，设备地址的配置未更改";
        };
        row("set IP answered after its wait", "ip late", "", {took(a)}, a);
        // An instrument that is only slow: every answer in order, each past its wait. The next
        // change goes out once the one before is answered, and each answer is its own.
        row("slow instrument: the first taken, the second refused", "ip bare slow in turn", b,
            {took(a), refusedLate(b)}, a);
        row("slow instrument: the first refused, the second taken", "ip bare slow in turn", a,
            {refusedLate(a), took(b)}, b);
        // No answer in the quiet wait either: unknown, named, and the configuration keeps its
        // address; only then does the second go out. The held bare answer then comes just ahead
        // of the second's own and is taken for it (nothing in it says otherwise); both were taken.
        row("set IP: an answer held past the quiet wait ends unknown", "ip bare held in turn", "",
            {"修改设备IP|" + a + "：设备未应答，设备地址的配置未更改", ok}, b);
        row("self-check answered after its wait", "check late", "", {"设备自检失败|设备响应超时"}, "127.0.0.1");
        // The program's own check (transponder in error) is not the person's to be told about.
        row("automatic self-check answered after its wait", "auto check late", "", {}, "127.0.0.1");
    }
    void eachReplyActsForItsOwnRequest()
    {
        QFETCH(QString, press);
        QFETCH(QString, refused);
        QFETCH(QStringList, shown);
        QFETCH(QString, held);
        auto page = connectedPage();
        QVERIFY(page);
        // "slow" implies late, and late presses send one request unless the row is slow; "held"
        // makes the simulator hold one SetIP reply until the next request.
        const bool slow = press.contains("slow");
        const bool late = press.endsWith("late") || slow;
        const bool holds = press.contains("held");
        // Late answers come halfway through the quiet wait that follows the reply wait.
        m_sim->system().faults() = {ProtocolManager::ipString2Int(refused), !press.startsWith("ip bare"), 0,
                                    late ? TestTime::ms(600) : 0};
        // Four boards, each with an RF fault, for the self-check rows; the other rows ignore them.
        m_sim->profile().boards = {board(1, 1, 1), board(1, 1, 1), board(1, 1, 1), board(1, 1, 1)};
        // Only the manual check rows fetch the information first, so the round knows to wait for
        // four boards.
        if (press == "check") {
            // A round is whole once as many boards answered as the instrument reported.
            QSignalSpy info(pm(), &ProtocolManager::UpdateDeviceInfo);
            pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceInfo, Target_Dev::Device);
            QVERIFY(UiTest::waitCount(info, 1));
        }
        // Two records, with the handler answering for another record first, exercise the
        // record-list path of the "records" row.
        m_sim->handler<RecordHandler>(2)->seed(2);
        m_sim->handler<RecordHandler>(2)->faults().otherRecordFirst = true;
        // The same type-and-command key packing as the self-check test: SetIP replies are held
        // back one at a time.
        if (holds)
            m_sim->faults().holdUntilNext[quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::SetIP))] = 1;
        // Late rows get a 400 ms reply wait against answers delayed 600 ms, so each answer misses
        // its wait. Held rows get 300 ms; others keep the default.
        pm()->setReplyWaitForTest(TestTime::ms(late ? 400 : holds ? 300 : ProtocolManager::kReplyWaitMs));
        UiTest::DialogRecorder dialogs;
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        child<QLineEdit>(*page, "txt_NetMask")->setText("255.0.0.0");
        child<QLineEdit>(*page, "txt_Gateway")->setText("127.0.0.1");
        auto* setIp = child<QPushButton>(*page, "ptn_SetDeviceIP");
        // The "records" row presses nothing here. A late, non-slow row presses once; every other
        // row presses twice, the second time with another address.
        for (int i = 0; i < (late && !slow ? 1 : 2) && press != "records"; ++i) {
            child<QLineEdit>(*page, "txt_IP")->setText(i == 0 ? "127.9.8.7" : "127.9.8.99");
            // For "in turn" rows the second press waits until the button is back, i.e. until the
            // first request has ended.
            if (i == 1 && press.endsWith("in turn"))
                QTRY_VERIFY_WITH_TIMEOUT(setIp->isEnabled(), TestTime::ms(10000));
            // The automatic check is started through the Core with true rather than the button, so
            // its late answers are not the person's to be shown.
            if (press == "auto check late")
                pm()->DeviceCheck(true);
            else
                child<QPushButton>(*page, press.startsWith("ip") ? "ptn_SetDeviceIP" : "pushButton_stateCheck")
                    ->click();
        }
        QStringList records;
        if (press == "records") {
            // A stalled refresh would sit out its step, far beyond the test's patience.
            QSignalSpy ready(RecordAssist::instance(), &RecordAssist::RecordListReady);
            // The cached records are cleared and the step timeout raised, so the list that
            // SeachRecord() builds comes only from this search.
            RecordAssist::instance()->Records.clear();
            RecordAssist::instance()->setStepTimeout(TestTime::ms(60000));
            RecordAssist::instance()->SeachRecord();
            QVERIFY(UiTest::waitCount(ready, 1));
            for (const RecordEx& r : RecordAssist::instance()->Records)
                records << r.RecordValue(RecordKey::Name).toString();
        }
        // Late self-check results reach the PC and are dropped; the person was told once, before.
        // A late network result is told as its own request's; one held past its request's end is
        // taken for the next, whose own answer is then a stray.
        QTRY_COMPARE_WITH_TIMEOUT(
            LinkTest::logMessages(log, FileLogger::Warning).filter("收到未请求的设备应答，已丢弃[类型:1]").size(),
            press.endsWith("check late") ? 4
            : holds                      ? 1
                                         : 0,
            TestTime::ms(30000));
        // Late-answer warnings for SetIP: one for the single late press, two when both slow
        // presses are answered late.
        QTRY_COMPARE_WITH_TIMEOUT(
            LinkTest::logMessages(log, FileLogger::Warning).filter("设备在超时后应答[类型:1][指令:6]").size(),
            press == "ip late" ? 1
            : slow             ? 2
                               : 0,
            TestTime::ms(30000));
        // Once the link is quiet and events are processed, no late reply can still add a dialog.
        // The reply wait is then restored before comparing.
        QVERIFY(UiTest::waitQuiet(*m_sim));
        QCoreApplication::processEvents();
        pm()->setReplyWaitForTest(TestTime::ms(ProtocolManager::kReplyWaitMs));
        QStringList seen;
        for (const auto& r : dialogs.requests)
            seen << r.title + '|' + r.text;
        QCOMPARE(seen, shown);
        // Rows with records compare the record names; the others compare the configured address,
        // which shows which reply the PC took.
        QCOMPARE(records.isEmpty() ? c->GetInit(ConfigKey::NetworkIp).toString() : records.join(' '), held);
    }

    // The program's NTP server on port 123, started with the link (LinkLifecycle::start), answers
    // Debian's ntpdate. Port 123 is shared by every process of the machine, so the check runs this
    // test program again inside a private network namespace, where the loopback is its own.
    void pageServesNtpToARealClient()
    {
        // Set only in the child run started below, inside its own network namespace; there the
        // test does the real work and returns.
        if (qEnvironmentVariableIsSet("KELO_NTP_NAMESPACE")) {
            // Port "0" is refused by the page's check, so the link never connects while the NTP
            // service is tested; the recorder takes the error dialog.
            c->SetInit(ConfigKey::NetworkPort, "0");
            UiTest::DialogRecorder dialogs;
            // Starting the link lifecycle is what starts the NTP service under test.
            LinkLifecycle::instance()->start();
            QProcess client;
            QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
            // The sbin directories are added to PATH because ntpdate is often installed there; -q
            // only queries and does not set the clock.
            client.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("PATH=$PATH:/usr/sbin:/sbin ntpdate -q 127.0.0.1")});
            QVERIFY(UiTest::waitCount(finished, 1, TestTime::ms(30000)));
            const QString out = QString::fromLocal8Bit(client.readAllStandardOutput());
            QVERIFY2(client.exitCode() == 0, qPrintable(out + client.readAllStandardError()));
            // "2026-12-08 22:40:01.123456 (+0000) +0.000123 +/- 0.000250 127.0.0.1 s2 no-leap"
            const QStringList words = out.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The fourth word of the output is the offset in seconds and must be under 0.1 s
            // either way.
            QVERIFY2(words.size() > 3 && qAbs(words.at(3).toDouble()) < 0.1, qPrintable(out));
            // The output must also carry the stratum field " s2 ".
            QVERIFY2(out.contains(QLatin1String(" s2 ")), qPrintable(out));
            return;
        }
        // A quick unshare with a no-op command probes whether user network namespaces are allowed;
        // if not, the test is skipped.
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")}) != 0)
            QSKIP("no user network namespaces here: port 123 cannot be given to the test");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child inherits the whole environment plus the marker that sends it down the client
        // branch above.
        env.insert(QStringLiteral("KELO_NTP_NAMESPACE"), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        // Under sh -c, the argument after the script becomes $0 and the rest $@. So the script
        // brings loopback up, then execs this test binary with only this test function.
        run.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rn"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                   QStringLiteral("PATH=$PATH:/usr/sbin:/sbin; export PATH; ip link set lo up && exec \"$0\" \"$@\""),
                   QCoreApplication::applicationFilePath(), QStringLiteral("pageServesNtpToARealClient")});
        // The parent waits up to 60 s for the child to finish.
        QVERIFY(run.waitForFinished(60000));
        const QByteArray out = run.readAllStandardOutput() + run.readAllStandardError();
        QVERIFY2(run.exitCode() == 0, out.constData());
        // A zero exit is not enough, because a skip also exits 0; the child's output must show
        // this exact test passed.
        QVERIFY2(out.contains("PASS   : tst_SystemSet2::pageServesNtpToARealClient()"), out.constData());
    }

    void delayDisplayFollowsTheTransportMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Mode 0 takes the text as nanoseconds and picks the unit by size: 1500 ns is "1.50 μs",
        // 2500000 ns is "2.50 ms".
        QTest::newRow("ns to us") << 0 << "1500"
                                  << "( 1.50 μs )";
        QTest::newRow("ns to ms") << 0 << "2500000"
                                  << "( 2.50 ms )";
        QTest::newRow("below a microsecond") << 0 << "999"
                                             << "( 999.00 ns )";
        QTest::newRow("exactly a microsecond") << 0 << "1000"
                                               << "( 1.00 μs )";
        QTest::newRow("no number") << 0 << "12a"
                                   << "( 0.00 ns )";
        // Mode 1 counts steps of 100/6 ns: 60 × 100/6 = 1000 ns = "1.00 μs", and 6 steps = "100.00
        // ns".
        QTest::newRow("steps of 100/6 ns, to us") << 1 << "60"
                                                  << "( 1.00 μs )";
        QTest::newRow("steps of 100/6 ns") << 1 << "6"
                                           << "( 100.00 ns )";
        // A single step is 16.666… ns, shown to two decimals as "16.67 ns".
        QTest::newRow("steps, fractional") << 1 << "1"
                                           << "( 16.67 ns )";
        // An unknown mode shows zero, as does text that is not a number.
        QTest::newRow("unknown mode") << 2 << "1500"
                                      << "( 0.00 ns )";
    }
    void delayDisplayFollowsTheTransportMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Port 0 is refused, so the page stays offline; the recorder takes its error dialog.
        c->SetInit(ConfigKey::NetworkPort, "0");
        c->SetInit(ConfigKey::TransportMode, mode);
        UiTest::DialogRecorder dialogs;
        AfterFirstConnection<SystemSet2> page;
        // Resetting the configuration after construction shows the page keeps the mode it read
        // when it was built.
        c->SetInit(ConfigKey::TransportMode, 0);
        QCOMPARE(page.transportMode(), quint32(mode));
        // Setting the text is enough to update the label; no press is needed.
        child<QLineEdit>(page, "lineEdit_transpondDelay")->setText(text);
        QCOMPARE(child<QLabel>(page, "label_transpondDelay")->text(), shown);
    }

    void delayFieldTakesOnlyItsRangeExceptOnATransponder()
    {
        c->SetInit(ConfigKey::NetworkPort, "0");
        UiTest::DialogRecorder dialogs;
        // One page per device type; each page is destroyed at the end of its loop pass.
        for (const QString type : {"Kelo", "TRANS"}) {
            c->deviceType = type;
            AfterFirstConnection<SystemSet2> page;
            // The field's range is under test, not the link that keeps the tab off meanwhile.
            child<QTabWidget>(page, "tabWidget_function")->setEnabled(true);
            auto* edit = child<QLineEdit>(page, "lineEdit_transpondDelay");
            edit->clear();
            // Typed key by key so the field's validator applies. Outside a transponder the seventh
            // digit is rejected, leaving "120000".
            QTest::keyClicks(edit, "1200001");
            QCOMPARE(edit->text(),
                     type == QLatin1String("TRANS") ? QStringLiteral("1200001") : QStringLiteral("120000"));
        }
    }

    void tabsFollowCapabilitiesAndVariant_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("selfCheck");
        QTest::addColumn<bool>("doppler");
        QTest::addColumn<QStringList>("offline");
        using P = DevConfigStore::Profile;
        // Every tab in its designed order; "without" derives the tabs present before the
        // instrument has answered.
        const QStringList all{"tab_transpond",           "tab_bandwidth", "tab_gainpower",      "tab_feedswitch",
                              "tab_useroutputfrequency", "tab_pulse",     "tab_customfrequency"};
        // Copies the full list and drops the named tabs, keeping order, e.g.
        // without({"tab_pulse"}) leaves six tabs.
        const auto without = [all](const QStringList& gone) {
            QStringList kept = all;
            for (const QString& tab : gone)
                kept.removeAll(tab);
            return kept;
        };
        // CPCI has the output-frequency tab but neither the transponder tab nor the self-check
        // button, even with every capability present.
        QTest::newRow("everything, CPCI: output frequency, no transponder, no self-check")
            << int(P::FullFeatured) << "CPCI"
            << QStringList{"tab_bandwidth", "tab_gainpower", "tab_feedswitch", "tab_useroutputfrequency",
                           "tab_customfrequency"}
            << false << true << without({"tab_transpond", "tab_pulse"});
        QTest::newRow("everything, 518: pulse tab")
            << int(P::FullFeatured) << "518" << QStringList{"tab_transpond",  "tab_bandwidth", "tab_gainpower",
                                                            "tab_feedswitch", "tab_pulse",     "tab_customfrequency"}
            << true << true << without({"tab_useroutputfrequency"});
        QTest::newRow("everything, LEO: no transponder")
            << int(P::FullFeatured) << "LEO"
            << QStringList{"tab_bandwidth", "tab_gainpower", "tab_feedswitch", "tab_customfrequency"} << true << true
            << without({"tab_transpond", "tab_useroutputfrequency", "tab_pulse"});
        QTest::newRow("transponder only") << int(P::Transponder) << "SCENE" << QStringList{"tab_transpond"} << true
                                          << true << without({"tab_useroutputfrequency", "tab_pulse"});
        QTest::newRow("gain control only, 518")
            << int(P::NoRateControl) << "518" << QStringList{"tab_gainpower", "tab_pulse"} << true << false
            << without({"tab_useroutputfrequency"});
        // Variant names are matched exactly: "cpci" gets the default layout, not the CPCI one.
        QTest::newRow("variant is case-sensitive")
            << int(P::FullFeatured) << "cpci"
            << QStringList{"tab_transpond", "tab_bandwidth", "tab_gainpower", "tab_feedswitch", "tab_customfrequency"}
            << true << true << without({"tab_useroutputfrequency", "tab_pulse"});
    }
    void tabsFollowCapabilitiesAndVariant()
    {
        QFETCH(int, profile);
        QFETCH(QString, variant);
        QFETCH(QStringList, tabs);
        QFETCH(bool, selfCheck);
        QFETCH(bool, doppler);
        QFETCH(QStringList, offline);
        // The store is loaded before the page connects, so the fetch in loadSettings() reads this
        // profile.
        m_sim->profile().devConfig.load(DevConfigStore::Profile(profile));
        c->configMode = variant;
        auto page = connectedPage();
        QVERIFY(page);
        auto* tabWidget = child<QTabWidget>(*page, "tabWidget_function");
        // Before the instrument says what it offers, a tab its variant never has is not there; the
        // tabs kept once it has said stand in the order they stood, so none moves.
        QCOMPARE(tabNames(tabWidget), offline);
        // Before this, the tabs are those of the offline list; after it, the instrument's
        // capabilities remove some of them.
        QVERIFY(loadSettings());
        QVERIFY(page->settingsLoaded());
        QCOMPARE(tabNames(tabWidget), tabs);
        // Removing from the offline list the tabs the instrument lacks must leave exactly the
        // loaded list, so no kept tab has moved.
        QStringList kept = offline;
        for (const QString& tab : offline)
            if (!tabs.contains(tab))
                kept.removeAll(tab);
        QCOMPARE(kept, tabs);
        // The expected visibility of the self-check button comes from the row: shown everywhere
        // except CPCI.
        QCOMPARE(!child<QPushButton>(*page, "pushButton_stateCheck")->isHidden(), selfCheck);
        QCOMPARE(!child<QWidget>(*page, "widget_doppler")->isHidden(), doppler);
        QCOMPARE(child<QWidget>(*page, "widget_doppler")->isEnabled(), doppler);
        // The read button of the pulse tab has no work: hidden wherever the tab shows.
        if (tabs.contains("tab_pulse"))
            QVERIFY(child<QPushButton>(*page, "pushButton_pulse_get")->isHidden());
        auto* output = child<QComboBox>(*page, "comboBox_output_freq");
        const QString tip = child<QLabel>(*page, "label_ip_tip")->text();
        // Only CPCI fills the output combo: four items with data 1 to 4. Other variants leave it
        // empty and show a tip naming a count of addresses.
        if (variant == QLatin1String("CPCI")) {
            QCOMPARE(output->count(), 4);
            const QStringList texts{"L1", "B1I", "B1C", "B3A/B3I"};
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(output->itemText(i), texts.at(i));
                QCOMPARE(output->itemData(i).toInt(), i + 1);
            }
            QCOMPARE(tip, QStringLiteral("注：设置IP前，请先确保所设IP的地址未被占用，否则设备无法启动"));
        } else {
            QCOMPARE(output->count(), 0);
            // The simulator reports two boards: the instrument takes three addresses.
            QCOMPARE(tip, QStringLiteral("注：设置IP前，请先确保所设IP开始 3 个IP地址未被占用，否则设备无法启动"));
        }
    }

    void regatingRestoresTabsAtTheEndAndDopplerStaysHidden()
    {
        // SCENE starts from the full profile with neither the output-frequency nor the pulse tab.
        auto page = loadedPage("SCENE");
        QVERIFY(page);
        auto* tabWidget = child<QTabWidget>(*page, "tabWidget_function");
        QCOMPARE(tabNames(tabWidget), (QStringList{"tab_transpond", "tab_bandwidth", "tab_gainpower", "tab_feedswitch",
                                                   "tab_customfrequency"}));
        QCOMPARE(tabWidget->tabText(0), QStringLiteral("转发时延"));
        // A profile with gain control only removes every tab but gain power on reload, and the
        // Doppler widget stays hidden.
        m_sim->profile().devConfig.load(DevConfigStore::Profile::NoRateControl);
        QVERIFY(reload());
        QCOMPARE(tabNames(tabWidget), QStringList{"tab_gainpower"});
        QVERIFY(child<QWidget>(*page, "widget_doppler")->isHidden());
        // Tabs that come back are appended after the remaining gain-power tab, in the order
        // bandwidth, transponder, feed switch, custom bands, and keep their titles.
        m_sim->profile().devConfig.load(DevConfigStore::Profile::FullFeatured);
        QVERIFY(reload());
        QCOMPARE(tabNames(tabWidget), (QStringList{"tab_gainpower", "tab_bandwidth", "tab_transpond", "tab_feedswitch",
                                                   "tab_customfrequency"}));
        QCOMPARE(tabWidget->tabText(1), QStringLiteral("带宽设置"));
        QCOMPARE(tabWidget->tabText(2), QStringLiteral("转发时延"));
        QVERIFY(child<QWidget>(*page, "widget_doppler")->isHidden());
    }

    void bandwidthListAndBoundSampleRate()
    {
        // The list is read in store order, and 125000000 selects index 1.
        store()["Bandwidth/BandwidthList"] = "62500000,125000000,20000000,30720000";
        store()["Bandwidth/Bandwidth"] = "125000000";
        // Sample rates are bound to bandwidths by position: 62.5 MHz gets 75 MSPS and 125 MHz gets
        // 150 MSPS. The third bandwidth has no rate.
        store()["SampleRate/SampleRateList"] = "75000000,150000000";
        auto page = loadedPage("518");
        QVERIFY(page);
        auto* combo = child<QComboBox>(*page, "comboBox_bandwidth");
        auto* rate = child<QLabel>(*page, "label_bindSampleRate");
        // Each bandwidth in its shortest exact form, the item text and the current text alike.
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->itemText(0), QStringLiteral("62.5 MHz"));
        QCOMPARE(combo->itemText(1), QStringLiteral("125 MHz"));
        QCOMPARE(combo->itemText(2), QStringLiteral("20 MHz"));
        QCOMPARE(combo->itemText(3), QStringLiteral("30.72 MHz"));
        QCOMPARE(combo->itemData(0).toUInt(), 62500000u);
        // The current value is matched against item data in Hz, not against text.
        QCOMPARE(combo->currentIndex(), 1);
        QVERIFY(!child<QWidget>(*page, "widget_bindSampleRate")->isHidden());
        QCOMPARE(rate->text(), QStringLiteral("150 MSPS"));
        // Changing the selection updates the bound rate at once, without a press.
        combo->setCurrentIndex(0);
        QCOMPARE(rate->text(), QStringLiteral("75 MSPS"));
        // No rate for the third bandwidth: the label keeps what it showed.
        combo->setCurrentIndex(2);
        QCOMPARE(rate->text(), QStringLiteral("75 MSPS"));

        // The set writes the item's Hz value, says so; the instrument's answer selects it.
        m_sim->clearRequests();
        UiTest::DialogRecorder dialogs;
        // The set writes 20000000, the data of item 2; the store and the single set key confirm
        // it.
        child<QPushButton>(*page, "pushButton_bandwidth")->click();
        QTRY_COMPARE(dialogs.texts(), QStringList{"带宽已设置为 20 MHz"});
        QCOMPARE(store().value("Bandwidth/Bandwidth"), QStringLiteral("20000000"));
        QCOMPARE(configKeys(1), QStringList{"Bandwidth/Bandwidth"});
        QCOMPARE(combo->currentText(), QStringLiteral("20 MHz"));

        // A value read back selects its item by value, and a set writes that value back.
        store()["Bandwidth/Bandwidth"] = "62500000";
        // Showing the page triggers a refresh, which must read back 62500000 and select its item
        // by value.
        QSignalSpy update(pm(), &ProtocolManager::UpdateBandwidth);
        RefreshCounter refreshed;
        page->show();
        QVERIFY(refreshed.waitFor(expectedRefreshes()));
        // Only one bandwidth update arrives, so the comparison is made against a single read.
        QCOMPARE(update.size(), 1);
        QCOMPARE(update.last().at(0).toUInt(), 62500000u);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->currentText(), QStringLiteral("62.5 MHz"));
        m_sim->clearRequests();
        child<QPushButton>(*page, "pushButton_bandwidth")->click();
        QTRY_COMPARE(configKeys(1), QStringList{"Bandwidth/Bandwidth"});
        QTRY_COMPARE(dialogs.texts().size(), 2);
        QCOMPARE(store().value("Bandwidth/Bandwidth"), QStringLiteral("62500000"));

        // A bandwidth outside the list selects nothing, and the set then writes nothing.
        store()["Bandwidth/Bandwidth"] = "50000000";
        // Hidden and shown again, so a new show event starts a second refresh.
        page->hide();
        RefreshCounter again;
        page->show();
        QVERIFY(again.waitFor(expectedRefreshes()));
        // 50000000 is not in the list, so nothing is selected and the following set sends no key.
        QCOMPARE(combo->currentIndex(), -1);
        m_sim->clearRequests();
        child<QPushButton>(*page, "pushButton_bandwidth")->click();
        QCOMPARE(configKeys(1), QStringList{});
        QCOMPARE(store().value("Bandwidth/Bandwidth"), QStringLiteral("50000000"));
    }

    void unboundSampleRateHidesItsDisplay()
    {
        // With the binding off, the rate display is hidden and the label keeps its earlier text
        // whatever is selected.
        store()["SampleRate/BindBandwidth"] = "false";
        store()["Bandwidth/BandwidthList"] = "20000000,40000000";
        store()["SampleRate/SampleRateList"] = "50000000,100000000";
        auto page = loadedPage("518");
        QVERIFY(page);
        QVERIFY(child<QWidget>(*page, "widget_bindSampleRate")->isHidden());
        auto* rate = child<QLabel>(*page, "label_bindSampleRate");
        const QString before = rate->text();
        child<QComboBox>(*page, "comboBox_bandwidth")->setCurrentIndex(1);
        QCOMPARE(rate->text(), before);
    }

    void showingTheLoadedPageRefreshesWhatTheInstrumentOffers_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QStringList>("keys");
        using P = DevConfigStore::Profile;
        // Each row names the keys that the refresh on show must read for that profile; their count
        // matches expectedRefreshes().
        QTest::newRow("everything") << int(P::FullFeatured) << QStringList{"Bandwidth/Bandwidth",
                                                                           "Transponder/Doppler",
                                                                           "Transponder/TranspondDelay",
                                                                           "MGC/MGC",
                                                                           "MGC/MGCMode",
                                                                           "FBPS/FBPS"};
        QTest::newRow("no bandwidth, no transponder") << int(P::NoRateControl) << QStringList{"MGC/MGC", "MGC/MGCMode"};
        QTest::newRow("transponder") << int(P::Transponder)
                                     << QStringList{"Transponder/Doppler", "Transponder/TranspondDelay"};
    }
    void showingTheLoadedPageRefreshesWhatTheInstrumentOffers()
    {
        QFETCH(int, profile);
        QFETCH(QStringList, keys);
        m_sim->profile().devConfig.load(DevConfigStore::Profile(profile));
        auto page = loadedPage("518");
        QVERIFY(page);
        m_sim->clearRequests();
        RefreshCounter refreshed;
        page->show();
        // Showing the page asks for disk capacity first; the config reads follow.
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::System, Msg_Cmd::DiskVolume));
        // The Core retries a read while another one waits, so a key may be asked more than once.
        const auto asked = [this] {
            QStringList distinct = configKeys(0);
            distinct.removeDuplicates();
            distinct.sort();
            return distinct;
        };
        // Sorted so it can be compared with the sorted, deduplicated keys that were asked for.
        keys.sort();
        QVERIFY(refreshed.waitFor(keys.size()));
        QCOMPARE(asked(), keys);
        // Compared again after three quiet periods to show no further keys are asked later.
        QVERIFY(UiTest::waitQuiet(*m_sim, 3));
        QCOMPARE(asked(), keys);

        // The loss of the link clears the loaded flag, so a later show asks for nothing.
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        // The settingsLoaded flag is cleared as soon as the link reports its loss.
        pm()->DisConnectTcp();
        QVERIFY(UiTest::waitCount(link, 1));
        QVERIFY(!page->settingsLoaded());
    }

    void valuesReadBackAreShown()
    {
        auto page = loadedPage("518");
        QVERIFY(page);
        // 4294967000 is 4294967296 − 296, the unsigned form of −296.
        store()["Transponder/TranspondDelay"] = "777";
        // A Doppler shift is signed: the 32 bits of -296 are shown as -296.
        store()["Transponder/Doppler"] = "4294967000";
        store()["MGC/MGC"] = "33";
        store()["MGC/MGCMode"] = "true";
        store()["FBPS/FBPS"] = "true";
        QSignalSpy delay(pm(), &ProtocolManager::UpdateTranspondDelay);
        QSignalSpy doppler(pm(), &ProtocolManager::UpdateDopplerValue);
        UiTest::DialogRecorder dialogs;
        // Two reads are pressed one after the other; their dialogs appear in the same order, each
        // with the value read.
        child<QPushButton>(*page, "pushButton_readtrans")->click();
        child<QPushButton>(*page, "pushButton_readdoppler")->click();
        QVERIFY(UiTest::waitCount(delay, 1));
        QVERIFY(UiTest::waitCount(doppler, 1));
        // A read that was asked for says what came back.
        QCOMPARE(dialogs.texts(), (QStringList{"转发时延：777", "多普勒参数：-296"}));
        QCOMPARE(child<QLineEdit>(*page, "lineEdit_transpondDelay")->text(), QStringLiteral("777"));
        QCOMPARE(child<QLineEdit>(*page, "lineEdit_transpondDoppler")->text(), QStringLiteral("-296"));
        QCOMPARE(child<QLabel>(*page, "label_transpondDelay")->text(), QStringLiteral("( 777.00 ns )"));
        // An instrument that stores the signed form is read alike.
        store()["Transponder/Doppler"] = "-297";
        // A value stored in signed form reads the same way, so both forms of Doppler give one
        // display.
        child<QPushButton>(*page, "pushButton_readdoppler")->click();
        QVERIFY(UiTest::waitCount(doppler, 2));
        QCOMPARE(child<QLineEdit>(*page, "lineEdit_transpondDoppler")->text(), QStringLiteral("-297"));
        // The refresh on show fills the gain value, the gain mode and the feed switch from the
        // store.
        RefreshCounter refreshed;
        page->show();
        QVERIFY(refreshed.waitFor(expectedRefreshes()));
        QCOMPARE(child<QSpinBox>(*page, "spb_mgc")->value(), 33);
        QVERIFY(child<QRadioButton>(*page, "radioButton_mgc")->isChecked());
        QVERIFY(!child<QRadioButton>(*page, "radioButton_agc")->isChecked());
        QVERIFY(child<QCheckBox>(*page, "checkBox_feedswitch")->isChecked());
    }

    void settingsAreWrittenToTheDeviceConfiguration_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The delay is written as typed: 120000 becomes 120000.
        QTest::newRow("delay") << "settrans"
                               << "120000"
                               << "Transponder/TranspondDelay"
                               << "120000";
        // A second press while the first write is open: its button is held with the reason, and
        // the press sends nothing.
        QTest::newRow("delay pressed again while it waits") << "settrans twice"
                                                            << "120000"
                                                            << "Transponder/TranspondDelay"
                                                            << "120000";
        // Text that is not a number is written as 0.
        QTest::newRow("delay no number") << "settrans"
                                         << ""
                                         << "Transponder/TranspondDelay"
                                         << "0";
        QTest::newRow("doppler") << "setdoppler"
                                 << "1200"
                                 << "Transponder/Doppler"
                                 << "1200";
        // A negative Doppler is written as its 32-bit unsigned form, e.g. −296 becomes 4294967000.
        QTest::newRow("negative doppler keeps its 32 bits") << "setdoppler"
                                                            << "-296"
                                                            << "Transponder/Doppler"
                                                            << "4294967000";
        QTest::newRow("doppler in unsigned form") << "setdoppler"
                                                  << "4294967000"
                                                  << "Transponder/Doppler"
                                                  << "4294967000";
        // "-5x" is not a number, so it is written as 0.
        QTest::newRow("doppler no number") << "setdoppler"
                                           << "-5x"
                                           << "Transponder/Doppler"
                                           << "0";
        QTest::newRow("manual gain on") << "mgc"
                                        << ""
                                        << "MGC/MGCMode"
                                        << "true";
        QTest::newRow("automatic gain") << "agc"
                                        << ""
                                        << "MGC/MGCMode"
                                        << "false";
        // Not only a click writes the mode: the arrow keys and an assistive tool's toggle too.
        QTest::newRow("manual gain chosen by keyboard") << "mgc key"
                                                        << ""
                                                        << "MGC/MGCMode"
                                                        << "true";
        QTest::newRow("manual gain through the toggle action") << "mgc toggle"
                                                               << ""
                                                               << "MGC/MGCMode"
                                                               << "true";
        QTest::newRow("gain value") << "mgcvalue"
                                    << "70"
                                    << "MGC/MGC"
                                    << "70";
        // The power is the manual mode's: under AGC 设置 is off and says why, nothing is written.
        QTest::newRow("gain value under AGC") << "mgcvalue agc"
                                              << "70"
                                              << "MGC/MGC"
                                              << "";
        QTest::newRow("feed on") << "feed"
                                 << ""
                                 << "FBPS/FBPS"
                                 << "true";
        QTest::newRow("feed on through the toggle action") << "feed toggle"
                                                           << ""
                                                           << "FBPS/FBPS"
                                                           << "true";
    }
    void settingsAreWrittenToTheDeviceConfiguration()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The instrument reports the mode the row starts from; a report is shown, not written back.
        store()["MGC/MGCMode"] = action == "agc" || action == "mgcvalue" ? "true" : "false";
        // The starting mode is chosen so each action changes something: rows that switch to AGC or
        // set the power start in MGC, the others in AGC.
        auto page = loadedPage("518");
        QVERIFY(page);
        // The store value is overwritten with a marker after loading, so any value found later
        // must come from the write under test.
        store()[key] = "untouched";
        m_sim->clearRequests();
        UiTest::DialogRecorder dialogs;
        QString heldTip;
        if (action.startsWith("settrans")) {
            child<QLineEdit>(*page, "lineEdit_transpondDelay")->setText(text);
            auto* set = child<QPushButton>(*page, "pushButton_settrans");
            // Configuration replies are delayed 400 ms, so a second press at 100 ms meets the
            // first still open. The tooltip is captured then.
            if (action == "settrans twice") {
                m_sim->faults().lateMs[quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DevConfig))] =
                    TestTime::ms(400);
                // The timer is parented to the button, so it is dropped if the button goes before
                // it fires.
                QTimer::singleShot(TestTime::ms(100), set, [set, &heldTip] {
                    heldTip = set->toolTip();
                    set->click();
                });
            }
            // The first press runs synchronously; the timer's press comes later from the event
            // loop, while this write still waits.
            set->click();
        } else if (action == "setdoppler") {
            child<QLineEdit>(*page, "lineEdit_transpondDoppler")->setText(text);
            child<QPushButton>(*page, "pushButton_setdoppler")->click();
        } else if (action == "mgc") {
            child<QRadioButton>(*page, "radioButton_mgc")->click();
        } else if (action == "mgc key") {
            // The keys reach a page that is shown, its tab current and the radio focused.
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page.get()));
            auto* tabs = child<QTabWidget>(*page, "tabWidget_function");
            tabs->setCurrentWidget(child<QWidget>(*page, "tab_gainpower"));
            // The starting state has AGC checked; the right arrow moves to MGC and checks it.
            auto* agc = child<QRadioButton>(*page, "radioButton_agc");
            QVERIFY(agc->isChecked());
            agc->setFocus();
            // The mode is written through the radio's change, not only through a click.
            QTest::keyClick(agc, Qt::Key_Right);
        } else if (action == "mgc toggle") {
            // The accessibility toggle action must lead to the same write as a click.
            QAccessibleInterface* radio =
                QAccessible::queryAccessibleInterface(child<QRadioButton>(*page, "radioButton_mgc"));
            QVERIFY(radio && radio->actionInterface());
            radio->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else if (action == "agc") {
            QTRY_VERIFY(child<QRadioButton>(*page, "radioButton_mgc")->isChecked());
            child<QRadioButton>(*page, "radioButton_agc")->click();
        } else if (action == "mgcvalue") {
            QTRY_VERIFY(child<QRadioButton>(*page, "radioButton_mgc")->isChecked());
            child<QSpinBox>(*page, "spb_mgc")->setValue(text.toInt());
            child<QPushButton>(*page, "pushButton_mgc")->click();
        } else if (action == "mgcvalue agc") {
            // Under AGC the power button and spin box are both off; the forced click must neither
            // send, change the store nor show anything.
            QVERIFY(child<QRadioButton>(*page, "radioButton_agc")->isChecked());
            auto* set = child<QPushButton>(*page, "pushButton_mgc");
            QVERIFY(!set->isEnabled() && !child<QSpinBox>(*page, "spb_mgc")->isEnabled());
            QCOMPARE(set->toolTip(), QStringLiteral("AGC 模式下功率由设备自动控制"));
            set->click();
            QVERIFY(nothingSent(Msg_Type::System, Msg_Cmd::DevConfig));
            QCOMPARE(store().value(key), QStringLiteral("untouched"));
            QVERIFY(dialogs.texts().isEmpty());
            return;
        } else if (action == "feed") {
            child<QCheckBox>(*page, "checkBox_feedswitch")->click();
        } else if (action == "feed toggle") {
            QAccessibleInterface* feed =
                QAccessible::queryAccessibleInterface(child<QCheckBox>(*page, "checkBox_feedswitch"));
            QVERIFY(feed && feed->actionInterface());
            feed->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        // Each write says, once its answer came, what came of it.
        QTRY_COMPARE(dialogs.texts().size(), 1);
        // Only the key under test is written, once, even in the double-press row.
        QCOMPARE(configKeys(1), QStringList{key});
        QCOMPARE(store().value(key), value);
        // Every write says what came of it, in the value as shown.
        const QMap<QString, QString> confirmed{
            {"settrans", "转发时延已设置为 " + value},
            {"settrans twice", "转发时延已设置为 " + value},
            {"setdoppler", "多普勒参数已设置为 " + QString::number(qint32(value.toUInt()))},
            {"mgc", "增益模式已设置为 MGC"},
            {"mgc key", "增益模式已设置为 MGC"},
            {"mgc toggle", "增益模式已设置为 MGC"},
            {"agc", "增益模式已设置为 AGC"},
            {"mgcvalue", "MGC 功率已设置为 " + value},
            {"feed", "馈电开关已设置为 打开"},
            {"feed toggle", "馈电开关已设置为 打开"}};
        // Doppler is confirmed in signed form: stored 4294967000 is shown as −296.
        QCOMPARE(dialogs.texts(), QStringList{confirmed.value(action)});
        if (action == "settrans twice")
            QCOMPARE(heldTip, QStringLiteral("等待设备应答…"));
    }

    // An instrument that answers the device configuration past the PC's wait: the answer is told
    // as its own request's, once, and never as a later request's.
    void aLateAnswerIsToldAsItsOwn_data()
    {
        QTest::addColumn<bool>("write");
        // The second press comes another way than the held button, after the first's wait ran out.
        QTest::newRow("a set, pressed again with another value") << true;
        QTest::newRow("a read") << false;
    }
    void aLateAnswerIsToldAsItsOwn()
    {
        QFETCH(bool, write);
        auto page = loadedPage("518");
        QVERIFY(page);
        // The set row uses a short 400 ms wait; the read row keeps the default configuration wait.
        // In both, the answer comes at one and a half times the wait.
        const int wait = TestTime::ms(write ? 400 : ProtocolManager::kConfigWaitMs);
        pm()->setConfigWaitForTest(wait);
        // With a 400 ms wait the answer comes after 600 ms, past the wait but inside the quiet
        // period that follows.
        m_sim->faults().lateMs[quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DevConfig))] = wait * 3 / 2;
        store()["Transponder/TranspondDelay"] = "777";
        UiTest::DialogRecorder dialogs;
        auto* field = child<QLineEdit>(*page, "lineEdit_transpondDelay");
        if (write) {
            field->setText("111");
            child<QPushButton>(*page, "pushButton_settrans")->click();
            // The first set is no longer awaited, but the request stays open for a late answer.
            QTRY_VERIFY(!pm()->isAwaiting(Msg_Type::System, ProtocolManager::DevConfigWrite));
            field->setText("222");
            // The second set must not go out at all, so refusals from the store would only show if
            // it did.
            m_sim->profile().devConfig.faults.refuseSets = true;
            // Called directly because the button is held; the press is refused because the first
            // set is still unconfirmed.
            page->on_pushButton_settrans_clicked();
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts().size(), 2, 4 * wait);
            QCOMPARE(dialogs.texts(), (QStringList{"上一项设置仍在等待设备确认，本次设置未发送",
                                                   "设备在超时后确认：转发时延已设置为 111"}));
            QCOMPARE(store().value("Transponder/TranspondDelay"), QStringLiteral("111"));
        } else {
            child<QPushButton>(*page, "pushButton_readtrans")->click();
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts().size(), 1, 4 * wait);
            QCOMPARE(dialogs.texts(), QStringList{"转发时延：777"});
            QCOMPARE(field->text(), QStringLiteral("777"));
        }
        QVERIFY(UiTest::waitQuiet(*m_sim, 3));
        // After three quiet periods the dialog count is unchanged: the late answer is told once
        // and never again for another request.
        QCOMPARE(dialogs.texts().size(), write ? 2 : 1);
    }

    // A read answered in a form the PC cannot use is told at once as such, never as no answer,
    // and the field keeps its value.
    void anAnswerItCannotUseIsToldAsSuch_data()
    {
        QTest::addColumn<int>("extraValues");
        QTest::addColumn<int>("cutTo"); // -1: the reply carries no payload
        // Each row spoils the answer differently: an extra value, a payload cut after the op byte,
        // a cut after op and count, or no payload.
        QTest::newRow("two values for one key") << 1 << 0;
        QTest::newRow("the op byte alone") << 0 << 1;
        QTest::newRow("the op and a count of one, no value") << 0 << 5;
        QTest::newRow("no payload at all") << 0 << -1;
    }
    void anAnswerItCannotUseIsToldAsSuch()
    {
        QFETCH(int, extraValues);
        QFETCH(int, cutTo);
        auto page = loadedPage("518");
        QVERIFY(page);
        auto* field = child<QLineEdit>(*page, "lineEdit_transpondDelay");
        field->setText("555");
        store()["Transponder/TranspondDelay"] = "777";
        m_sim->profile().devConfig.faults.extraValues = extraValues;
        // A cut of 0 means no cut; −1 instead marks the reply malformed through the packed
        // type-and-command key.
        m_sim->profile().devConfig.faults.cutGetsTo = qMax(cutTo, 0);
        if (cutTo < 0)
            m_sim->faults().malformedReplies[quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DevConfig))] = 1;
        UiTest::DialogRecorder dialogs;
        QElapsedTimer clock;
        clock.start();
        child<QPushButton>(*page, "pushButton_readtrans")->click();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.requests.size(), 1, TestTime::ms(3 * ProtocolManager::kConfigWaitMs));
        // The failure must be told before the configuration wait ends, i.e. from the answer itself
        // and not from a time-out.
        QVERIFY(clock.elapsed() < TestTime::ms(ProtocolManager::kConfigWaitMs));
        QCOMPARE(dialogs.requests[0].title, QStringLiteral("转发时延读取失败"));
        QCOMPARE(dialogs.requests[0].text, QStringLiteral("设备应答无法读取，显示的仍是之前的转发时延"));
        // The field keeps the value typed before the read, not the store's 777.
        QCOMPARE(field->text(), QStringLiteral("555"));
        QVERIFY(!pm()->isOpen(Msg_Type::System, Msg_Cmd::DevConfig));
    }

    void gainWriteGoesOutByteExact()
    {
        store()["MGC/MGCMode"] = "true";
        auto page = loadedPage("518");
        QVERIFY(page);
        m_sim->clearRequests();
        UiTest::DialogRecorder dialogs;
        QTRY_VERIFY(child<QRadioButton>(*page, "radioButton_mgc")->isChecked());
        child<QSpinBox>(*page, "spb_mgc")->setValue(5);
        child<QPushButton>(*page, "pushButton_mgc")->click();
        InstrumentSim::Request r;
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::System, Msg_Cmd::DevConfig, &r));
        // i8 1 (set); the group, the key list and the value list as little-endian Qt streams:
        // a text is its u32 byte count and UTF-16LE, a list its u32 entry count.
        QByteArray expected = QByteArray::fromHex("01"
                                                  "12000000");
        // Each ASCII character becomes a character and a zero byte: UTF-16LE. "devConfig" is 9
        // characters, so its byte count is 0x12 = 18.
        for (char ch : QByteArray("devConfig"))
            expected += QByteArray(1, ch) + '\0';
        // One key follows, whose byte count 0x0e = 14 is the 7 characters of "MGC/MGC".
        expected += QByteArray::fromHex("01000000"
                                        "0e000000");
        for (char ch : QByteArray("MGC/MGC"))
            expected += QByteArray(1, ch) + '\0';
        // Then one value of 2 bytes: the text "5" in UTF-16LE, written as "3500".
        expected += QByteArray::fromHex("01000000"
                                        "02000000"
                                        "3500");
        QCOMPARE(r.payload.toHex(' '), expected.toHex(' '));
        QTRY_COMPARE(dialogs.requests.size(), 1);
    }

    void outputFrequencyAndTimingPulses_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("output B3A/B3I") << "CPCI"
                                        << "output"
                                        << ""
                                        << "" << 3 << QByteArray::fromHex("04");
        // A width of 1000 ms is accepted; it goes out as a little-endian u32, 1000 = 0x3e8 becomes
        // e8 03 00 00, followed by the count 7.
        QTest::newRow("pulse at the limit") << "518"
                                            << "pulse"
                                            << "1000"
                                            << "7" << 3
                                            << QByteArray::fromHex("e8030000"
                                                                   "07000000");
        // Text that is not a number is sent as 0 in both fields.
        QTest::newRow("pulse texts no number") << "518"
                                               << "pulse"
                                               << "x"
                                               << "" << 3
                                               << QByteArray::fromHex("00000000"
                                                                      "00000000");
        // The pulse request carries no payload and uses command 4 instead of 3.
        QTest::newRow("pulse request") << "518"
                                       << "request"
                                       << ""
                                       << "" << 4 << QByteArray();
    }
    void outputFrequencyAndTimingPulses()
    {
        QFETCH(QString, variant);
        QFETCH(QString, action);
        QFETCH(QString, width);
        QFETCH(QString, count);
        QFETCH(int, cmd);
        QFETCH(QByteArray, payload);
        auto page = loadedPage(variant);
        QVERIFY(page);
        m_sim->clearRequests();
        UiTest::DialogRecorder dialogs;
        if (action == "output") {
            child<QComboBox>(*page, "comboBox_output_freq")->setCurrentIndex(3);
            child<QPushButton>(*page, "pushButton_setOutput")->click();
        } else if (action == "pulse") {
            child<QLineEdit>(*page, "lineEdit_pulse_width")->setText(width);
            child<QLineEdit>(*page, "lineEdit_pulse_count")->setText(count);
            child<QPushButton>(*page, "pushButton_pulse_set")->click();
        } else {
            child<QPushButton>(*page, "pushButton_pulse_request")->click();
        }
        InstrumentSim::Request r;
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::Extend, Msg_Cmd(cmd), &r));
        QCOMPARE(r.payload.toHex(' '), payload.toHex(' '));
        // The instrument answers none of these: the press says it went out.
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY2(dialogs.requests.at(0).text.contains(QStringLiteral("已发送")),
                 qPrintable(dialogs.requests.at(0).text));
    }

    void pulseWaitAboveASecondIsRefused()
    {
        auto page = loadedPage("518");
        QVERIFY(page);
        m_sim->clearRequests();
        UiTest::DialogRecorder dialogs;
        // 1001 is one above the allowed range, so nothing is sent and the error dialog has type 2.
        child<QLineEdit>(*page, "lineEdit_pulse_width")->setText("1001");
        child<QLineEdit>(*page, "lineEdit_pulse_count")->setText("1");
        child<QPushButton>(*page, "pushButton_pulse_set")->click();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("对时脉冲设置失败"));
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("秒脉冲等待时间范围需在 [0,1000] 内"));
        QCOMPARE(dialogs.requests.at(0).type, 2);
        QVERIFY(nothingSent(Msg_Type::Extend, Msg_Cmd::OutputSetting));
    }

    void customBandsAreListedFromTheBandTable()
    {
        // Two built-in bands and two custom ones; only the custom ones are listed, with a limit of
        // 10.
        seedBands(2, {{"C1", 300000000}, {"C2", 400000000}});
        auto page = loadedPage("518");
        QVERIFY(page);
        QCOMPARE(rows(*page), (QStringList{"C1(300000000)", "C2(400000000)"}));
        QCOMPARE(child<QLabel>(*page, "label_cst_count")->text(), QStringLiteral("2 / 10"));
    }

    void addingABandChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("freq");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("added");
        // The range is 200000000 to 4200000000 inclusive, as the edge rows show.
        const QString range = QStringLiteral("频段范围为 200MHz ~ 4.2GHz");
        const QString exists = QStringLiteral("已存在同名/同中心频率的频段，添加失败");
        // Rows that pass show the same notice to save; the new row goes at the end of the list.
        QTest::newRow("lowest frequency") << "N"
                                          << "200000000"
                                          << "保存修改后生效" << true;
        QTest::newRow("highest frequency") << "N"
                                           << "4200000000"
                                           << "保存修改后生效" << true;
        // The name is trimmed before the checks and on the row: "  N 1  " becomes "N 1".
        QTest::newRow("name trimmed") << "  N 1  "
                                      << "1000000000"
                                      << "保存修改后生效" << true;
        QTest::newRow("below range") << "N"
                                     << "199999999" << range << false;
        QTest::newRow("above range") << "N"
                                     << "4200000001" << range << false;
        // 4294967296 is 2³², beyond a 32-bit value, and is refused as out of range.
        QTest::newRow("beyond 32 bits") << "N"
                                        << "4294967296" << range << false;
        QTest::newRow("empty frequency") << "N"
                                         << "" << range << false;
        QTest::newRow("frequency no number") << "N"
                                             << "1.5e9" << range << false;
        QTest::newRow("blank name") << "   "
                                    << "1000000000"
                                    << "请检查输入的频段名称与中心频率是否有效" << false;
        // The bad-character message wins over the empty frequency, so the name is checked before
        // the frequency.
        QTest::newRow("percent before the frequency") << "a%b"
                                                      << ""
                                                      << "名称不能包含* # & ^ % 字符" << false;
        QTest::newRow("star") << "*"
                              << "1000000000"
                              << "名称不能包含* # & ^ % 字符" << false;
        QTest::newRow("hash, ampersand, caret") << "x#&^"
                                                << "1000000000"
                                                << "名称不能包含* # & ^ % 字符" << false;
        // The seeded C1 at 300000000 makes both its frequency and its name taken.
        QTest::newRow("same frequency, other name") << "Other"
                                                    << "300000000" << exists << false;
        QTest::newRow("same name, other frequency") << "C1"
                                                    << "500000000" << exists << false;
        QTest::newRow("same name after trimming") << " C1 "
                                                  << "500000000" << exists << false;
        // Names are compared case-sensitively: "c1" is a new band.
        QTest::newRow("name differs in case") << "c1"
                                              << "500000000"
                                              << "保存修改后生效" << true;
    }
    void addingABandChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, freq);
        QFETCH(QString, info);
        QFETCH(bool, added);
        // One built-in band and C1, so a band that is added becomes the second row.
        seedBands(1, {{"C1", 300000000}});
        auto page = loadedPage("518");
        QVERIFY(page);
        add(*page, name, freq);
        QCOMPARE(child<QLabel>(*page, "label_cst_info")->text(), info);
        const QStringList now = rows(*page);
        QCOMPARE(now.size(), added ? 2 : 1);
        if (added)
            QCOMPARE(now.last(), QStringLiteral("%1(%2)").arg(name.trimmed(), freq));
        // The count label tracks the row count, at a maximum of 10.
        QCOMPARE(child<QLabel>(*page, "label_cst_count")->text(), QStringLiteral("%1 / 10").arg(now.size()));
        // The fields keep what was typed.
        QCOMPARE(child<QLineEdit>(*page, "lineEdit_cst_name")->text(), name);
    }

    void theEleventhBandIsRefused()
    {
        // No custom bands; built-in bands do not count toward the limit of 10.
        seedBands(3, {});
        auto page = loadedPage("518");
        QVERIFY(page);
        // Ten distinct names and frequencies fill the list to its limit.
        for (int i = 0; i < 10; ++i)
            add(*page, QStringLiteral("C%1").arg(i), QString::number(300000000 + i));
        QCOMPARE(rows(*page).size(), 10);
        QCOMPARE(child<QLabel>(*page, "label_cst_count")->text(), QStringLiteral("10 / 10"));
        // The eleventh is refused with the limit message and the list is unchanged.
        add(*page, "New", "900000000");
        QCOMPARE(child<QLabel>(*page, "label_cst_info")->text(), QStringLiteral("最大自定义频段数量为 10 个"));
        QCOMPARE(rows(*page).size(), 10);
    }

    void deletingTheLastBandSparesRecordedBands_data()
    {
        QTest::addColumn<QList<QList<quint32>>>("records");
        QTest::addColumn<bool>("deleted");
        // The saved custom bands are 3 (C1, 300 MHz) and 4 (C2, 400 MHz).
        QTest::newRow("no records") << QList<QList<quint32>>{} << true;
        // Records list band numbers; bands 1, 2 and 3 are not the deleted band 4 (C2).
        QTest::newRow("records on other bands") << QList<QList<quint32>>{{1, 2}, {3}} << true;
        QTest::newRow("a record on the band") << QList<QList<quint32>>{{1}, {2, 1, 4}} << false;
        // A record that names the frequency itself, 400000000, also blocks deleting C2.
        QTest::newRow("a record naming the frequency") << QList<QList<quint32>>{{400000000}} << false;
    }
    void deletingTheLastBandSparesRecordedBands()
    {
        QFETCH(QList<QList<quint32>>, records);
        QFETCH(bool, deleted);
        seedBands(2, {{"C1", 300000000}, {"C2", 400000000}});
        auto page = loadedPage("518");
        QVERIFY(page);
        QList<RecordEx> list;
        for (const auto& bands : records)
            list << recordWithBands(bands);
        // The records are injected into the shared service, then cleared straight after the press
        // so no later test sees them.
        RecordAssist::instance()->Records = list;
        child<QPushButton>(*page, "pushButton_cst_del")->click();
        RecordAssist::instance()->Records.clear();
        QCOMPARE(child<QLabel>(*page, "label_cst_info")->text(),
                 deleted ? QStringLiteral("保存修改后生效") : QStringLiteral("存在该频段采集的记录，请先删除记录"));
        QCOMPARE(rows(*page), deleted ? QStringList{"C1(300000000)"} : (QStringList{"C1(300000000)", "C2(400000000)"}));
        QCOMPARE(child<QLabel>(*page, "label_cst_count")->text(),
                 deleted ? QStringLiteral("1 / 10") : QStringLiteral("2 / 10"));
    }

    void deletingFromAnEmptyListDoesNothingAndRestoreBringsTheTableBack()
    {
        seedBands(2, {{"C1", 300000000}});
        auto page = loadedPage("518");
        QVERIFY(page);
        auto* del = child<QPushButton>(*page, "pushButton_cst_del");
        // The first press removes the only custom band; the second, on an empty list, clears the
        // info label.
        del->click();
        QVERIFY(rows(*page).isEmpty());
        child<QLabel>(*page, "label_cst_info")->setText("stale");
        del->click();
        QCOMPARE(child<QLabel>(*page, "label_cst_info")->text(), QString());
        add(*page, "X", "600000000");
        add(*page, "Y", "700000000");
        QCOMPARE(rows(*page).size(), 2);
        // Cancel drops the unsaved additions and brings back the saved table.
        child<QPushButton>(*page, "pushButton_cst_cancel")->click();
        QCOMPARE(rows(*page), QStringList{"C1(300000000)"});
        QCOMPARE(child<QLabel>(*page, "label_cst_count")->text(), QStringLiteral("1 / 10"));
    }

    void savingWritesTheBandsAfterTheBuiltInOnes()
    {
        // Five built-in bands and three custom ones: Freq6 Old, Freq7 Gone, Freq8 Also, FreqNum 8.
        seedBands(5, {{"Old", 300000000}, {"Gone", 350000000}, {"Also", 360000000}});
        auto page = loadedPage("518");
        QVERIFY(page);
        // Two deletions remove Also and then Gone, leaving Old; the added band becomes Freq7.
        child<QPushButton>(*page, "pushButton_cst_del")->click();
        child<QPushButton>(*page, "pushButton_cst_del")->click();
        add(*page, QStringLiteral("北斗 B2b"), "1207140000");
        m_sim->clearRequests();
        UiTest::DialogRecorder dialogs;
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        child<QPushButton>(*page, "pushButton_cst_save")->click();
        QTRY_COMPARE(dialogs.requests.size(), 1);
        // Only the count and the custom entries from Freq6 on are written; the built-in ones are
        // not sent.
        QCOMPARE(configKeys(1), (QStringList{"Config/FreqNum", "Freq6/FreqName", "Freq6/Freq", "Freq6/Custom",
                                             "Freq7/FreqName", "Freq7/Freq", "Freq7/Custom"}));
        QCOMPARE(store().value("Config/FreqNum"), QStringLiteral("7"));
        QCOMPARE(store().value("Freq6/FreqName"), QStringLiteral("Old"));
        QCOMPARE(store().value("Freq6/Freq"), QStringLiteral("300000000"));
        QCOMPARE(store().value("Freq6/Custom"), QStringLiteral("true"));
        QCOMPARE(store().value("Freq7/FreqName"), QStringLiteral("北斗 B2b"));
        QCOMPARE(store().value("Freq7/Freq"), QStringLiteral("1207140000"));
        QCOMPARE(store().value("Freq7/Custom"), QStringLiteral("true"));
        // An entry above the new count stays in the instrument's store.
        QCOMPARE(store().value("Freq8/FreqName"), QStringLiteral("Also"));
        // One dialog, of type 3; the custom-band tab is then disabled until restart.
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("保存成功"));
        QCOMPARE(dialogs.requests.at(0).text,
                 QStringLiteral("自定义频段保存修改成功，设备和控制软件都重启后生效。\n"
                                "本软件不能重启设备：请给设备断电后重新上电，再重新启动本软件。"));
        QCOMPARE(dialogs.requests.at(0).type, 3);
        QCOMPARE(child<QLabel>(*page, "label_cst_info")->text(), QStringLiteral("已有保存的修改，待重启设备和软件!"));
        QVERIFY(!child<QWidget>(*page, "tab_customfrequency")->isEnabled());
        bool logged = false;
        for (const auto& args : log)
            logged |= args.at(1).toString().endsWith(
                QStringLiteral("[INFO]自定义频段保存修改成功 Freq6: 300000000\nFreq7: 1207140000\n"));
        QVERIFY(logged);
        // The Core's band table waits for the next fetch.
        QCOMPARE(pm()->freqBands.size(), 8);
    }

    void aRefusedSaveKeepsTheEditsAndEnablesTheTabAgain()
    {
        // One built-in band, so the added band would be Freq2, as the log line shows.
        seedBands(1, {});
        auto page = loadedPage("518");
        QVERIFY(page);
        add(*page, "X", "600000000");
        // The store refuses sets, so FreqNum stays 1 and the list keeps the unsaved row.
        m_sim->profile().devConfig.faults.refuseSets = true;
        UiTest::DialogRecorder dialogs;
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        child<QPushButton>(*page, "pushButton_cst_save")->click();
        QTRY_COMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("保存失败"));
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("自定义频段保存修改失败，请重试"));
        QCOMPARE(dialogs.requests.at(0).type, 1);
        QVERIFY(child<QWidget>(*page, "tab_customfrequency")->isEnabled());
        QCOMPARE(rows(*page), QStringList{"X(600000000)"});
        QCOMPARE(store().value("Config/FreqNum"), QStringLiteral("1"));
        bool logged = false;
        for (const auto& args : log)
            logged |=
                args.at(1).toString().endsWith(QStringLiteral("[ERROR]自定义频段保存修改失败 Freq2: 600000000\n"));
        QVERIFY(logged);
    }

    void runStateGatesTheSettingButtons()
    {
        UiTest::DialogRecorder dialogs;
        auto connected = connectedPage();
        QVERIFY(connected);
        SystemSet2& page = *connected;
        auto* setIp = child<QPushButton>(page, "ptn_SetDeviceIP");
        auto* path = child<QPushButton>(page, "pbn_ChangePath");
        auto* clear = child<QPushButton>(page, "ptn_clear");
        auto* bands = child<QPushButton>(page, "pushButton_cst_save");
        for (SystemState s : {SystemState::Collecting, SystemState::Playback, SystemState::Forwarding,
                              SystemState::Uploading, SystemState::Downloading, SystemState::Regenerating}) {
            // Each busy state turns off the four setting buttons.
            RunStatus::instance()->slot_GlobalStatus(s);
            QVERIFY(!setIp->isEnabled());
            QVERIFY(!path->isEnabled());
            QVERIFY(!clear->isEnabled());
            QVERIFY(!bands->isEnabled());
            // Leaving a state alternates by enum value: odd values return to Idle and even ones to
            // Error, so both exits are covered.
            RunStatus::instance()->slot_GlobalStatus(quint8(s) % 2 ? SystemState::Idle : SystemState::Error);
            QVERIFY(setIp->isEnabled());
            QVERIFY(path->isEnabled());
            QVERIFY(clear->isEnabled());
            QVERIFY(bands->isEnabled());
        }
    }

    void offlineTheInstrumentsButtonsAreOffWithTheReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("neverReached");
        // Each control, by its displayed name and object name; the loop variable c below shadows
        // the configuration member.
        const QList<QPair<const char*, const char*>> controls{{"设备自检", "pushButton_stateCheck"},
                                                              {"设备网络修改 设置", "ptn_SetDeviceIP"},
                                                              {"清空所有记录", "ptn_clear"},
                                                              {"参数选项卡", "tabWidget_function"}};
        for (const auto& c : controls) {
            QTest::addRow("%s, link dropped", c.first) << c.second << false;
            // Not yet connected is the same as lost: off, with the link's line beside it.
            QTest::addRow("%s, never reached", c.first) << c.second << true;
        }
    }
    void offlineTheInstrumentsButtonsAreOffWithTheReason()
    {
        QFETCH(QString, name);
        QFETCH(bool, neverReached);
        if (neverReached) {
            // Listening and then closing frees a port where nothing listens, so the first
            // connection can only fail.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            const quint16 port = gone.serverPort();
            gone.close();
            c->SetInit(ConfigKey::NetworkIp, QStringLiteral("127.0.0.1"));
            c->SetInit(ConfigKey::NetworkPort, QString::number(port));
            AfterFirstConnection<SystemSet2> page;
            QSignalSpy failed(pm(), &ProtocolManager::ConnectFailed);
            // The control is checked right after construction, before any attempt has failed.
            auto* control = child<QWidget>(page, name.toLatin1().constData());
            auto* state = child<QLabel>(page, "label_linkState");
            // From the first frame, before any attempt has failed.
            QVERIFY(!control->isEnabled());
            QVERIFY(!state->isHidden());
            QCOMPARE(state->text(), QStringLiteral("正在连接 127.0.0.1:%1 …").arg(port));
            QCOMPARE(child<QLabel>(page, "label_TotalMemory")->text(), QStringLiteral("--"));
            QVERIFY(UiTest::waitCount(failed, 1));
            QVERIFY(!control->isEnabled());
            QVERIFY(state->text().startsWith(QStringLiteral("连接 127.0.0.1:%1 失败").arg(port)));
            return;
        }
        auto page = connectedPage();
        QVERIFY(page);
        auto* button = child<QWidget>(*page, name.toLatin1().constData());
        auto* state = child<QLabel>(*page, "label_linkState");
        auto* connectButton = child<QPushButton>(*page, "pbn_connect");
        QVERIFY(button->isEnabled());
        QVERIFY(state->isHidden());
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        // The button here is the connect button, so pressing it while connected disconnects.
        connectButton->click();
        QVERIFY(UiTest::waitCount(link, 1));
        QCOMPARE(link.last().at(0).toBool(), false);
        QVERIFY(!button->isEnabled());
        QVERIFY(!state->isHidden());
        // Closed by hand, nothing retries: the line says how to connect again and what waits.
        QCOMPARE(state->text(), QStringLiteral("已断开连接，按“连接”重新连接。"));
        QCOMPARE(child<QLabel>(*page, "label_TotalMemory")->text(), QStringLiteral("--"));
        // A run state that allows the button does not bring it back without the link.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Collecting);
        // Busy then Idle would enable the buttons if the link were up; offline they stay off.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
        QVERIFY(!button->isEnabled());
        connectButton->click();
        QVERIFY(UiTest::waitCount(link, 2));
        QCOMPARE(link.last().at(0).toBool(), true);
        QVERIFY(button->isEnabled());
        QVERIFY(state->isHidden());
    }

    void transponderHidesDiskAndDataPath()
    {
        c->SetInit(ConfigKey::NetworkPort, "0");
        UiTest::DialogRecorder dialogs;
        for (const QString type : {"TRANS", "Kelo"}) {
            c->deviceType = type;
            AfterFirstConnection<SystemSet2> page;
            // Shown so isVisible() reports the real state of each group box.
            page.show();
            const bool trans = type == QLatin1String("TRANS");
            for (const char* name : {"groupBox_disk", "groupBox_savepath"}) {
                auto* g = child<QGroupBox>(page, name);
                QCOMPARE(g->isVisible(), !trans);
                QCOMPARE(g->isEnabled(), !trans);
            }
        }
    }

    void dataPathChoice()
    {
        c->SetInit(ConfigKey::NetworkPort, "0");
        UiTest::DialogRecorder dialogs;
        QTemporaryDir chosenDir;
        QString answer = chosenDir.path();
        QString caption, start;
        // Only directory requests are answered, with the current answer text; an empty answer
        // means cancelled. Every other dialog gets 0.
        dialogs.respond = [&](const DialogSeam::Request& r) -> DialogSeam::Answer {
            if (r.kind != DialogSeam::Request::Directory)
                return 0;
            caption = r.title;
            start = r.directory;
            return answer;
        };
        // Built after the recorder, whose respond hook is set, so the page's dialogs go to it.
        AfterFirstConnection<SystemSet2> page;
        // The page's lines about the data path, as the log file gets them.
        QSignalSpy logged(FileLogger::instance(), &FileLogger::LineLogged);
        // Collects only logged lines about the save path, so other log lines do not change the
        // counts.
        const auto log = [&logged] {
            QStringList lines;
            for (const QList<QVariant>& args : qAsConst(logged)) {
                const QString line = args.at(1).value<LogText>().toString();
                if (line.contains(QStringLiteral("保存路径")))
                    lines << line;
            }
            return lines;
        };
        auto* shown = child<QLineEdit>(page, "txt_CurrentPath");
        QTest::mouseClick(child<QPushButton>(page, "pbn_ChangePath"), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("请选择数据保存位置"));
        QCOMPARE(start, AppPaths::applicationDir());
        QCOMPARE(shown->text(), chosenDir.path());
        QCOMPARE(c->GetInit(ConfigKey::DataSavePath).toString(), chosenDir.path());
        QCOMPARE(log().size(), 1);
        QVERIFY(log().at(0).endsWith(QStringLiteral("修改文件保存路径成功，Path:") + chosenDir.path()));

        // Cancelled with a stored folder that exists: kept, nothing logged.
        answer.clear();
        // An empty answer with an existing stored folder keeps the folder and logs nothing.
        QTest::mouseClick(child<QPushButton>(page, "pbn_ChangePath"), Qt::LeftButton);
        QCOMPARE(shown->text(), chosenDir.path());
        QCOMPARE(log().size(), 1);

        // Cancelled with a stored folder that is gone: back to the application directory.
        c->SetInit(ConfigKey::DataSavePath, chosenDir.path() + "/gone");
        // A stored folder that no longer exists falls back to the application directory, which is
        // both stored and logged.
        QTest::mouseClick(child<QPushButton>(page, "pbn_ChangePath"), Qt::LeftButton);
        QCOMPARE(shown->text(), AppPaths::applicationDir());
        QCOMPARE(c->GetInit(ConfigKey::DataSavePath).toString(), AppPaths::applicationDir());
        QCOMPARE(log().size(), 2);
        QVERIFY(log().at(1).endsWith(QStringLiteral("文件保存路径修改为默认路径，Path:") + AppPaths::applicationDir()));
    }

    void openPathHandsALocalFileUrlToTheDesktop()
    {
        c->SetInit(ConfigKey::NetworkPort, "0");
        QTemporaryDir base;
        // The space and '#' check that the folder is passed as a local-file URL, because '#' would
        // begin a fragment in URL text.
        const QString folder = base.path() + "/kelo data/#1";
        QVERIFY(QDir().mkpath(folder));
        c->SetInit(ConfigKey::DataSavePath, folder);
        UiTest::DialogRecorder dialogs;
        UrlCatcher catcher;
        // The catcher's open slot receives every file URL, so no real desktop program starts.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        AfterFirstConnection<SystemSet2> page;
        QTest::mouseClick(child<QPushButton>(page, "pbn_OpenPath"), Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls.at(0).isLocalFile());
        QCOMPARE(catcher.urls.at(0).toLocalFile(), folder);
        // No program takes the folder: the page says so, and where the folder is.
        QDesktopServices::setUrlHandler("file", &catcher, "noSuchSlot");
        QTest::mouseClick(child<QPushButton>(page, "pbn_OpenPath"), Qt::LeftButton);
        // The handler is removed so later tests do not use the catcher.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(dialogs.texts().value(dialogs.texts().size() - 1),
                 "没有可以打开文件夹的程序。文件夹位于：\n" + folder);
    }
};

// Builds the test runner around this class; the moc include supplies the meta-object code for its
// Q_OBJECT and slots.
QTEST_MAIN(tst_SystemSet2)
#include "tst_SystemSet2.moc"
