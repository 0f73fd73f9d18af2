/*
 * Qt Test suite that builds the application's main window through MainWindowUnderTest and checks
 * what each configuration produces: the navigation buttons, pages, extension panel, status bar,
 * scaling, stored geometry, link handling and translations. Each test first writes mode, device
 * type and receiver into the ConfigSetting singleton with configure, then constructs a window, so
 * the window's checks follow those values. ConfigSetting, RunStatus, ProtocolManager, MaskWidget,
 * BootScreen and the receiver windows are singletons that outlive each window, so tests put back
 * the keys and states they change. initTestCase points the network port at a port with no
 * listener, so windows start without a link unless a test starts a simulator. The translation test
 * installs application-wide translators and must run last.
 */
#include <UiTestSupport.h>

#include <BootScreen.h>
#include <CollectSet.h>
#include <ConfigSetting.h>
#include <InstrumentSim.h>
#include <MainWindowUnderTest.h>
#include <MaskWidget.h>
#include <MessageDialog.h>
#include <ParamConfig.h>
#include <PlaceholderPage.h>
#include <PlayBackSet.h>
#include <ProtocolManager.h>
#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QTimer>
#include <ReceiverCNR.h>
#include <ReceiverDataTransportManager.h>
#include <ReceiverEphemeris.h>
#include <ReceiverStar.h>
#include <RecordAssist.h>
#include <RecordManager.h>
#include <RunStatus.h>
#include <TestTime.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
// Object names of the eight navigation buttons; variantRules requires each to exist in every
// variant, and each row's hidden list names a subset of them.
const QStringList kNavButtons{"pbn_collectSet", "pbn_playbackSet", "pbn_recordmanager", "pbn_cn0",
                              "pbn_eph",        "pbn_starSpace",   "pbn_systemSet",     "pbn_extend"};
} // namespace

// A class of its own, as the pages' custom widgets are: left alone by the scaling.
class LabelSubclass : public QLabel
{
    Q_OBJECT
};

// QTest runs the private slots in declaration order, each test building its own window; m_app
// keeps the staged application directory, with its log and bin folders, for the whole run.
class tst_MainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;

    // Writes the three settings a window reads into the singleton; callers run it before
    // constructing MainWindowUnderTest. A null QVariant for receiver is the "without receiver key"
    // case of the data rows.
    static void configure(const QString& mode, const QString& type, const QVariant& receiver)
    {
        ConfigSetting* c = ConfigSetting::instance();
        c->configMode = mode;
        c->deviceType = type;
        c->SetInit(ConfigKey::Receiver, receiver);
    }

private slots:
    // Runs once before every test: stages the app directory and themes, then fixes the network
    // port.
    void initTestCase()
    {
        m_app = std::make_unique<TestAppDir>();
        UiTest::stageThemes(*m_app);
        // Nobody listens here, so the windows below stay without a link until a test starts a peer.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ConfigSetting::instance()->SetInit(ConfigKey::NetworkPort, probe.serverPort());
    }

    // One row per configuration: hidden lists the navigation buttons that must be both hidden and
    // disabled, current is the object name of the page shown first, panel is the extension
    // window's object name (empty when the variant has none), and hiddenPages lists pages that
    // must be disabled.
    void variantRules_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("receiver");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mainLabel");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("extendText");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("hiddenPages");

        // The task bar says what the window's own title bar says.
        const QString kelo = "采集回放仪控制软件";
        const QString trans = "转发器控制软件";
        // CPCI keeps all eight buttons; its extension button opens a separate DB9 panel.
        QTest::newRow("CPCI keeps every button and adds the DB9 panel")
            << "CPCI"
            << "Kelo" << QVariant() << kelo << "采集回放仪控制软件" << QStringList{} << "CollectSet"
            << "DB9数据"
            << "CPCIDB9" << QStringList{};
        QTest::newRow("518 hides ephemeris, adds the interface panel")
            << "518"
            << "Kelo" << QVariant() << kelo << "采集回放仪控制软件" << QStringList{"pbn_eph"} << "CollectSet"
            << "扩展协议"
            << "Extend518" << QStringList{};
        QTest::newRow("SCENE adds the scene manager")
            << "SCENE"
            << "Kelo" << QVariant() << kelo << "采集回放仪控制软件" << QStringList{"pbn_eph"} << "CollectSet"
            << "场景管理"
            << "SceneManagerForm" << QStringList{};
        // LEO, FBS and the empty mode share every expected value, so any mode without its own rule
        // falls back to the LEO layout, with no extension panel.
        QTest::newRow("LEO hides ephemeris and extension") << "LEO"
                                                           << "Kelo" << QVariant() << kelo << "采集回放仪控制软件"
                                                           << QStringList{"pbn_eph", "pbn_extend"} << "CollectSet"
                                                           << "扩展"
                                                           << "" << QStringList{};
        QTest::newRow("FBS behaves as LEO") << "FBS"
                                            << "Kelo" << QVariant() << kelo << "采集回放仪控制软件"
                                            << QStringList{"pbn_eph", "pbn_extend"} << "CollectSet"
                                            << "扩展"
                                            << "" << QStringList{};
        QTest::newRow("empty mode behaves as LEO") << ""
                                                   << "Kelo" << QVariant() << kelo << "采集回放仪控制软件"
                                                   << QStringList{"pbn_eph", "pbn_extend"} << "CollectSet"
                                                   << "扩展"
                                                   << "" << QStringList{};
        // In PLAYBACK the collection button is hidden, the window opens on PlayBackSet instead of
        // page 0, and CollectSet is disabled.
        QTest::newRow("PLAYBACK opens on playback without collection")
            << "PLAYBACK"
            << "Kelo" << QVariant() << kelo << "采集回放仪控制软件"
            << QStringList{"pbn_collectSet", "pbn_eph", "pbn_extend"} << "PlayBackSet"
            << "扩展"
            << "" << QStringList{"CollectSet"};
        // The next two rows differ only in letter case yet expect the same hidden buttons, so the
        // receiver value is matched without regard to case.
        QTest::newRow("receiver false hides the receiver views")
            << "CPCI"
            << "Kelo" << QVariant("false") << kelo << "采集回放仪控制软件" << QStringList{"pbn_cn0", "pbn_starSpace"}
            << "CollectSet"
            << "DB9数据"
            << "CPCIDB9" << QStringList{};
        QTest::newRow("receiver FALSE in capitals hides them too")
            << "CPCI"
            << "Kelo" << QVariant("FALSE") << kelo << "采集回放仪控制软件" << QStringList{"pbn_cn0", "pbn_starSpace"}
            << "CollectSet"
            << "DB9数据"
            << "CPCIDB9" << QStringList{};
        // With no receiver key the transponder type hides the two receiver buttons, whereas the
        // other type keeps them in the same case; the next row shows that "TRUE" brings them back.
        // The record buttons and pages go in both rows.
        QTest::newRow("transponder without receiver key")
            << "LEO"
            << "TRANS" << QVariant() << trans << trans
            << QStringList{"pbn_eph", "pbn_extend", "pbn_recordmanager", "pbn_playbackSet", "pbn_cn0", "pbn_starSpace"}
            << "CollectSet"
            << "扩展"
            << "" << QStringList{"PlayBackSet", "RecordManager"};
        QTest::newRow("transponder with receiver TRUE keeps the views")
            << "LEO"
            << "TRANS" << QVariant("TRUE") << trans << trans
            << QStringList{"pbn_eph", "pbn_extend", "pbn_recordmanager", "pbn_playbackSet"} << "CollectSet"
            << "扩展"
            << "" << QStringList{"PlayBackSet", "RecordManager"};
        // Transponder and PLAYBACK together add up: the union of both rules' hidden buttons and
        // all three record pages disabled.
        QTest::newRow("PLAYBACK transponder hides all three record pages")
            << "PLAYBACK"
            << "TRANS" << QVariant() << trans << trans
            << QStringList{"pbn_collectSet",  "pbn_eph", "pbn_extend",   "pbn_recordmanager",
                           "pbn_playbackSet", "pbn_cn0", "pbn_starSpace"}
            << "PlayBackSet"
            << "扩展"
            << "" << QStringList{"CollectSet", "PlayBackSet", "RecordManager"};
    }

    // Fetches one row, builds a window for it and checks title, buttons, first page, extension
    // panel, page states and the relabelled collection entry.
    void variantRules()
    {
        QFETCH(QString, mode);
        QFETCH(QString, type);
        QFETCH(QVariant, receiver);
        QFETCH(QString, title);
        QFETCH(QString, mainLabel);
        QFETCH(QStringList, hidden);
        QFETCH(QString, current);
        QFETCH(QString, extendText);
        QFETCH(QString, panel);
        QFETCH(QStringList, hiddenPages);
        configure(mode, type, receiver);
        MainWindowUnderTest w;
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.findChild<QLabel*>("label_main")->text(), mainLabel);
        for (const QString& name : kNavButtons) {
            auto* b = w.findChild<QToolButton*>(name);
            QVERIFY2(b, qPrintable(name));
            const bool shouldHide = hidden.contains(name);
            // A hidden button must also be disabled, and a shown one enabled, so a hidden entry
            // cannot be triggered.
            QVERIFY2(b->isHidden() == shouldHide, qPrintable(name));
            QVERIFY2(b->isEnabled() == !shouldHide, qPrintable(name));
        }
        QCOMPARE(w.pageStack()->currentWidget()->objectName(), current);
        QCOMPARE(w.findChild<QToolButton*>("pbn_extend")->text(), extendText);
        // extendPanel may be null; the ternary turns that into an empty QString, matching rows
        // whose panel column is "".
        QCOMPARE(w.extendPanel() ? w.extendPanel()->objectName() : QString(), panel);
        if (w.extendPanel()) {
            // The panel has no parent, so it is a top-level window rather than a child of the main
            // window.
            QVERIFY(!w.extendPanel()->parent());
            // The button names the panel as its own title does.
            QCOMPARE(w.extendPanel()->windowTitle(), extendText);
        }
        // Expected state per page: enabled only when neither listed in hiddenPages nor needing the
        // instrument. With no link, CollectSet and PlayBackSet are off in every row; in the
        // PLAYBACK row CollectSet is off for both reasons.
        for (int i = 0; i < w.pageStack()->count(); ++i) {
            QWidget* page = w.pageStack()->widget(i);
            const bool shouldHide = hiddenPages.contains(page->objectName());
            // Started without an instrument: the pages that need one are off as well.
            const bool needsTheInstrument =
                page->objectName() == QLatin1String("CollectSet") || page->objectName() == QLatin1String("PlayBackSet");
            QVERIFY2(page->isEnabled() == (!shouldHide && !needsTheInstrument), qPrintable(page->objectName()));
        }
        // The transponder type renames both the first navigation button and the title of page 0 to
        // the same text.
        const bool transponder = type == "TRANS";
        QCOMPARE(w.findChild<QToolButton*>("pbn_collectSet")->text(),
                 transponder ? QString("转发设置") : QString("采集设置"));
        QCOMPARE(w.pageStack()->widget(0)->windowTitle(), transponder ? QString("转发设置") : QString("采集设置"));
    }

    // LEO window with no link: checks its frame flags, page order, calibration window, offline
    // status bar, reserved label widths, dialog registration, boot screen and the start-up log
    // line.
    void formAndPagesInTheirOrder()
    {
        configure("LEO", "Kelo", QVariant());
        MainWindowUnderTest w;
        // The window is built hidden; the boot screen, checked below, is what shows first.
        QVERIFY(!w.isVisible());
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.hasMouseTracking());
        QVERIFY(w.findChild<QToolButton*>("tbn_stylesheet")->isHidden());
        QVERIFY(w.styleSheet().contains("#navbar_widget"));
        QStringList order;
        for (int i = 0; i < w.pageStack()->count(); ++i)
            order << w.pageStack()->widget(i)->objectName();
        // Four pages in this fixed order; the casts below confirm the classes behind indices 0 to
        // 2, and the navigation test relies on DeviceAbout being reachable from the system button.
        QCOMPARE(order, (QStringList{"CollectSet", "PlayBackSet", "RecordManager", "DeviceAbout"}));
        QVERIFY(qobject_cast<PlayBackSet*>(w.pageStack()->widget(1)));
        QVERIFY(qobject_cast<RecordManager*>(w.pageStack()->widget(2)));
        QVERIFY(qobject_cast<CollectSet*>(w.pageStack()->widget(0)));
        // The calibration window is a window of its own, hidden until asked for.
        QVERIFY(qobject_cast<ParamConfig*>(w.calibrationWindow()));
        QVERIFY(w.calibrationWindow() && !w.calibrationWindow()->parent());
        QVERIFY(!w.calibrationWindow()->isVisible());
        // No instrument yet: from the first frame the run state is unknown, not "idle", and the
        // bar says the first attempt is under way; once it fails, the look of a dropped link.
        QCOMPARE(w.findChild<QLabel*>("label_global_status")->text(), QStringLiteral("未连接"));
        // The red used for an unknown state; the same colour string is checked again once the
        // connection attempt has failed.
        QVERIFY(w.findChild<QLabel*>("label_global_status")->styleSheet().contains("230, 20, 20"));
        QCOMPARE(w.findChild<QLabel*>("label_SystemStatus")->text(), QStringLiteral("正在连接设备…"));
        // QTRY waits for the first attempt to fail against the closed port from initTestCase,
        // which turns the "connecting" text into the "not connected" text.
        QTRY_COMPARE(w.findChild<QLabel*>("label_SystemStatus")->text(), QStringLiteral("设备未连接"));
        QVERIFY(w.findChild<QLabel*>("label_SystemStatus")->styleSheet().contains("230, 20, 20"));
        QVERIFY(!w.pageStack()->widget(0)->isEnabled());
        QVERIFY(!w.pageStack()->widget(1)->isEnabled());
        auto* notice = w.findChild<QLabel*>("label_offline");
        QVERIFY(!notice->isHidden());
        QCOMPARE(notice->text(), QStringLiteral("设备未连接：需要设备的功能已停用，正在自动重连（每 3 秒一次）"));
        // Room for the clock source from the start: its first report moves nothing beside it.
        auto* clock = w.findChild<QLabel*>("label_statusBar");
        // Minimum width at least the pixel width of the longest clock-source text, so that text
        // arriving later does not shift neighbouring labels.
        QVERIFY(clock->minimumWidth() >= clock->fontMetrics().horizontalAdvance("时钟源：外部时钟"));
        // And for the serial number: the simulator's, when it first comes, moves nothing either.
        auto* serial = w.findChild<QLabel*>("label_SN");
        QVERIFY(serial->minimumWidth() >= serial->fontMetrics().horizontalAdvance("KELO-SIM01"));
        QCOMPARE(w.findChild<QLabel*>("label_DurationTime")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(w.findChild<QLabel*>("label_SN")->text(), QStringLiteral("--"));
        // The mask widget is bound to this window and knows these four dialog names, in this
        // order.
        QCOMPARE(MaskWidget::instance()->mainWidget(), &w);
        QCOMPARE(MaskWidget::instance()->dialogNames(),
                 (QStringList{"BackupList", "TimeSeletor", "MessageDialog", "RecordImport"}));
        QVERIFY(BootScreen::instance()->isVisible());
        // BootScreen is a singleton that outlives w, so the test closes it itself.
        BootScreen::instance()->close();

        // The log file 0.log in the staged log folder must hold the start-up line, written with a
        // CRLF ending.
        QFile log(m_app->logDir() + "/0.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains("[INFO]主界面启动成功\r\n"));
    }

    // Checks that navigation buttons switch the page stack and carry the selected or normal style
    // sheet, including buttons that open a window instead of a page.
    void navigationSelectsPageAndStyle()
    {
        configure("CPCI", "Kelo", QVariant());
        MainWindowUnderTest w;
        auto* collect = w.findChild<QToolButton*>("pbn_collectSet");
        auto* playback = w.findChild<QToolButton*>("pbn_playbackSet");
        auto* cn0 = w.findChild<QToolButton*>("pbn_cn0");
        QCOMPARE(collect->styleSheet(), MainWindow::selectedStyle());
        QCOMPARE(playback->styleSheet(), MainWindow::normalStyle());

        // Clicking a page button selects its page and moves the selected style to it; the
        // previously selected button returns to the normal style.
        playback->click();
        QCOMPARE(w.pageStack()->currentWidget()->objectName(), QStringLiteral("PlayBackSet"));
        QCOMPARE(playback->styleSheet(), MainWindow::selectedStyle());
        QCOMPARE(collect->styleSheet(), MainWindow::normalStyle());

        w.findChild<QToolButton*>("pbn_systemSet")->click();
        QCOMPARE(w.pageStack()->currentWidget()->objectName(), QStringLiteral("DeviceAbout"));

        // A receiver button has no page: the page stays, the button still looks selected.
        cn0->click();
        QCOMPARE(w.pageStack()->currentWidget()->objectName(), QStringLiteral("DeviceAbout"));
        QCOMPARE(cn0->styleSheet(), MainWindow::selectedStyle());
        QCOMPARE(w.findChild<QToolButton*>("pbn_systemSet")->styleSheet(), MainWindow::normalStyle());
        // Back in front, the main window marks the page it shows, not the window gone behind.
        w.show();
        QApplication::setActiveWindow(&w);
        QTRY_COMPARE(w.findChild<QToolButton*>("pbn_systemSet")->styleSheet(), MainWindow::selectedStyle());

        // The page follows the text, not the index: index 7 with the record-manager text selects
        // RecordManager, and index 0 with an unknown text leaves it where it is.
        w.OnNavBarCurrentitemChanged(7, "记录管理");
        QCOMPARE(w.pageStack()->currentWidget()->objectName(), QStringLiteral("RecordManager"));
        w.OnNavBarCurrentitemChanged(0, "没有这一页");
        QCOMPARE(w.pageStack()->currentWidget()->objectName(), QStringLiteral("RecordManager"));
    }

    // The page on screen stays marked in the navigation column, in every theme, after its 刷新
    // has fetched the list again and after the link drops. The mark must stand out by itself:
    // the selection gradient can hardly be seen, and the mouse has left the button for 刷新.
    void selectedPageStaysMarkedAfterRefresh()
    {
        // Runs a simulated instrument on a free local port and links the window to it, so the
        // record page's refresh button works.
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        configure("CPCI", "Kelo", QVariant());
        MainWindowUnderTest w;
        QVERIFY(w.open());
        ProtocolManager* pm = ProtocolManager::instance();
        QVERIFY(w.linkTo(sim));
        auto* records = w.findChild<QToolButton*>("pbn_recordmanager");
        auto* other = w.findChild<QToolButton*>("pbn_playbackSet");
        QTest::mouseClick(records, Qt::LeftButton);
        auto* refresh = w.pageStack()->currentWidget()->findChild<QPushButton*>("ptn_Refresh");
        QVERIFY(refresh);
        // The left edge, where the themes draw the mark, set against an unselected button's.
        auto marked = [&] {
            QCoreApplication::processEvents();
            const QImage on = records->grab().toImage();
            const QImage off = other->grab().toImage();
            const QColor a = on.pixelColor(2, on.height() / 2);
            const QColor b = off.pixelColor(2, off.height() / 2);
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
        };
        // The style-sheet tool button is hidden but its actions stay triggerable; there must be
        // eight themes.
        const QList<QAction*> skins = w.findChild<QToolButton*>("tbn_stylesheet")->actions();
        QCOMPARE(skins.size(), 8);
        for (QAction* skin : skins) {
            skin->trigger();
            // After a theme switch, waits until refresh is enabled before pressing it, with a
            // timeout scaled by TestTime.
            QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), TestTime::ms(15000));
            // The spy is created before the click so a quick RecordListReady is not missed.
            QSignalSpy ready(RecordAssist::instance(), &RecordAssist::RecordListReady);
            QTest::mouseClick(refresh, Qt::LeftButton);
            QVERIFY(ready.wait(TestTime::ms(15000)));
            QVERIFY2(marked(), qPrintable(skin->text()));
        }
        // Spy is set up before the drop so its NetSuccess reports are counted; refusing keeps the
        // simulator from accepting the automatic reconnect, so the link stays down while marked is
        // checked.
        QSignalSpy link(pm, &ProtocolManager::NetSuccess);
        sim.setRefusing(true);
        sim.closeConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!refresh->isEnabled(), TestTime::ms(15000));
        QVERIFY(marked());
        // Ends the client's own connection attempts and waits for one NetSuccess report so the
        // next test starts without a pending link.
        pm->DisConnectTcp();
        UiTest::waitCount(link, 1);
    }

    // Worked cases for the static geometry rule: rows give stored size, stored position, whether a
    // position exists, the available screen area, the scale factor and the expected rectangle.
    void restoredGeometry_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("havePos");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("stored geometry as is")
            << QSize(1037, 706) << QPoint(20, 30) << true << QRect(0, 0, 1920, 1080) << 1.0 << QRect(20, 30, 1037, 706);
        // x is pulled back to 1920 - 1037 = 883 so the right edge stays on screen; the next row
        // does the same for y: 1080 - 706 = 374.
        QTest::newRow("position beyond the right edge") << QSize(1037, 706) << QPoint(5000, 100) << true
                                                        << QRect(0, 0, 1920, 1080) << 1.0 << QRect(883, 100, 1037, 706);
        QTest::newRow("position below the bottom") << QSize(1037, 706) << QPoint(10, 2000) << true
                                                   << QRect(0, 0, 1920, 1080) << 1.0 << QRect(10, 374, 1037, 706);
        QTest::newRow("negative position")
            << QSize(1037, 706) << QPoint(-50, -5) << true << QRect(0, 0, 1920, 1080) << 1.0 << QRect(0, 0, 1037, 706);
        // 1037 x 1.5 = 1555.5 becomes 1556 and 706 x 1.5 = 1059; in the next row that 1556x1059
        // exceeds 1280x1024, so the whole available area is used and the stored position is
        // dropped.
        QTest::newRow("144 dpi scales by 1.5")
            << QSize(1037, 706) << QPoint(0, 0) << true << QRect(0, 0, 1920, 1080) << 1.5 << QRect(0, 0, 1556, 1059);
        QTest::newRow("144 dpi capped to a small screen")
            << QSize(1037, 706) << QPoint(100, 20) << true << QRect(0, 0, 1280, 1024) << 1.5 << QRect(0, 0, 1280, 1024);
        // The available area starts at y = 27 and is 741 high: x max is 1366 - 1200 = 166, y max
        // is 27 + 741 - 700 = 68.
        QTest::newRow("saved on 1920x1080, restored on 1366x768 with a top panel")
            << QSize(1200, 700) << QPoint(600, 300) << true << QRect(0, 27, 1366, 741) << 1.0
            << QRect(166, 68, 1200, 700);
        QTest::newRow("larger than the available area takes it")
            << QSize(1500, 900) << QPoint(400, 150) << true << QRect(0, 27, 1366, 741) << 1.0
            << QRect(0, 27, 1366, 741);
        // The area is the second screen's, from x = 1920 to 3286; 2000 + 1037 = 3037 and 50 + 706
        // = 756 both fit, so the position is kept.
        QTest::newRow("position on a second screen's area is kept on it")
            << QSize(1037, 706) << QPoint(2000, 50) << true << QRect(1920, 0, 1366, 768) << 1.0
            << QRect(2000, 50, 1037, 706);
        // No stored geometry: the 1037x706 default is centred, (1920 - 1037) / 2 = 441.5 giving
        // 441 and (1080 - 706) / 2 = 187.
        QTest::newRow("first start centres the designer size")
            << QSize() << QPoint() << false << QRect(0, 0, 1920, 1080) << 1.0 << QRect(441, 187, 1037, 706);
    }

    // RestoredGeometry is static and takes the screen area and scale as arguments, so each row
    // runs without a window or real screen.
    void restoredGeometry()
    {
        QFETCH(QSize, stored);
        QFETCH(QPoint, pos);
        QFETCH(bool, havePos);
        QFETCH(QRect, screen);
        QFETCH(double, scale);
        QFETCH(QRect, expected);
        QCOMPARE(MainWindow::RestoredGeometry(stored, pos, havePos, screen, scale), expected);
    }

    // Checks that a state change shown while a modal message is open, and while another is being
    // opened from a handler of the same signal, reaches the status label at once.
    void messageOpenDoesNotHoldAStateChange()
    {
        UiTest::RealDialogs real;
        configure("LEO", "Kelo", QVariant());
        // A page that reports on the state change ahead of the window's own handler, while an
        // earlier message is still open: the change reaches the status bar all the same.
        const auto reporter = connect(RunStatus::instance(), &RunStatus::GlobalChangeState, this,
                                      [] { MessageDialog::ShowMessage("上传结果", "上传完成!", 3); });
        MainWindowUnderTest w;
        // The change is the instrument's, on a link that is up: offline the PC's own changes
        // say nothing of it.
        w.slot_NetworkConnectState(true);
        auto* status = w.findChild<QLabel*>("label_global_status");
        MessageDialog::ShowMessage("提示", "记录已删除", 3);
        QString meanwhile;
        // Bound to the window: a check that ends the test early leaves no timer behind to read it.
        QTimer::singleShot(300, &w, [&] {
            meanwhile = status->text();
            for (QWidget* d : UiTest::visibleWindows("MessageDialog"))
                d->findChild<QDialogButtonBox*>("buttonBox")->buttons().first()->click();
        });
        // The check right after the call shows the label changed before control came back, even
        // though the nested messages were still open.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Uploading);
        QCOMPARE(status->text(), QStringLiteral("上传中"));
        QTRY_VERIFY(!meanwhile.isEmpty());
        QCOMPARE(meanwhile, QStringLiteral("上传中"));
        // Disconnects so later state changes in this or other tests open no more messages.
        disconnect(reporter);
        // Keeps clicking until no message window is visible and none is waiting, since closing one
        // can let another show.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                for (QWidget* d : UiTest::visibleWindows("MessageDialog"))
                    d->findChild<QDialogButtonBox*>("buttonBox")->buttons().first()->click();
                return UiTest::visibleWindows("MessageDialog").isEmpty() && MessageDialog::waitingCount() == 0;
            }(),
            TestTime::ms(10000));
        // RunStatus is a singleton, so the state is put back to idle for the following tests.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
    }

    // A window left behind the main window comes back in front, with the focus, when its entry
    // is pressed again (on X11 too, where openbox keeps windows that merely raise themselves back).
    void entryBringsItsWindowBack_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("clicksToOpen");
        QTest::addColumn<QString>("mode");
        QTest::newRow("监测数据") << "pbn_cn0" << 1 << "CPCI";
        QTest::newRow("星历数据") << "pbn_eph" << 1 << "CPCI";
        QTest::newRow("星空图") << "pbn_starSpace" << 1 << "CPCI";
        QTest::newRow("DB9数据") << "pbn_extend" << 1 << "CPCI";
        QTest::newRow("接口协议") << "pbn_extend" << 1 << "518";
        QTest::newRow("场景管理") << "pbn_extend" << 1 << "SCENE";
        QTest::newRow("calibration, once its five clicks opened it") << "pbn_ParaCalib" << 5 << "LEO";
    }
    // Opens the entry's window, sends the main window in front of it, clicks the entry once more
    // and expects that window active again.
    void entryBringsItsWindowBack()
    {
        QFETCH(QString, mode);
        QFETCH(QString, entry);
        QFETCH(int, clicksToOpen);
        configure(mode, "Kelo", QVariant());
        // Port 0 makes the receiver data transport listen on a free local port, so several rows do
        // not clash.
        ReceiverDataTransportManager::Instance()->setListenForTest(QHostAddress::LocalHost, 0);
        MainWindowUnderTest w;
        QVERIFY(w.open());
        auto* button = w.findChild<QToolButton*>(entry);
        for (int i = 0; i < clicksToOpen; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        // Maps each button to the window it opens: the receiver windows are singletons, the
        // extension and calibration windows belong to w.
        const QMap<QString, QWidget*> windows{{"pbn_cn0", ReceiverCNR::Instance()},
                                              {"pbn_eph", ReceiverEphemeris::Instance()},
                                              {"pbn_starSpace", ReceiverStar::Instance()},
                                              {"pbn_extend", w.extendPanel()},
                                              {"pbn_ParaCalib", w.calibrationWindow()}};
        QWidget* opened = windows.value(entry);
        QTRY_COMPARE(QApplication::activeWindow(), opened);
        // Makes the main window active so the opened window is now behind it.
        w.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        // A single click brings the window back, even for calibration, whose first opening took
        // five.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(QApplication::activeWindow(), opened);
        // The receiver windows outlive w; hiding them and stopping the transport lets the next row
        // start with nothing open.
        opened->hide();
        ReceiverDataTransportManager::Instance()->StopReceiverDataTrans();
    }

    // Run on a real display of a given size (see CMakeLists.txt): the window opens within the
    // available screen on a first start and after a geometry stored on a larger screen, keeps
    // its size across the pages, and every page can be reached. On a screen 1366 px wide the
    // settings tabs show whole beside the status log, in either language, with every tab the
    // page has before it knows the instrument (those of its variant: six at most, the 518's)
    // and with the standard instrument's five.
    void fitsTheScreen_data()
    {
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("tabs");
        QTest::newRow("first start") << QVariant() << QVariant() << "CPCI" << false << false << 5;
        QTest::newRow("stored on a 1920x1080 screen")
            << QVariant(QSize(1500, 900)) << QVariant(QPoint(400, 150)) << "518" << false << false << 6;
        QTest::newRow("stored far off the screen")
            << QVariant(QSize(1037, 706)) << QVariant(QPoint(1800, 1000)) << "SCENE" << false << false << 5;
        QTest::newRow("English, every tab") << QVariant() << QVariant() << "518" << true << false << 6;
        QTest::newRow("the standard instrument's five tabs")
            << QVariant() << QVariant() << "SCENE" << false << true << 5;
        QTest::newRow("English, the standard instrument's five tabs")
            << QVariant() << QVariant() << "SCENE" << true << true << 5;
    }

    // Checks on a real screen that the window opens within it, keeps its size across pages, lays
    // out each page whole and, at 1366 px or wider, shows the log line and every tab without
    // scrolling.
    void fitsTheScreen()
    {
        QFETCH(QVariant, size);
        QFETCH(QVariant, position);
        QFETCH(QString, variant);
        QFETCH(bool, english);
        QFETCH(bool, linked);
        QFETCH(int, tabs);
        // Below 1024x740 of available area the layout checks cannot hold, so the test is skipped
        // rather than failed.
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        if (available.width() < 1024 || available.height() < 740)
            QSKIP("needs a screen of at least 1024x768; the xvfb entries of this test provide one");
        ConfigSetting* c = ConfigSetting::instance();
        c->SetInit(ConfigKey::WindowSize, size);
        c->SetInit(ConfigKey::WindowPosition, position);
        configure(variant, "Kelo", QVariant());
        const QString translation = m_app->binDir() + "/translations/english_keloui.qm";
        // The guard runs on every exit, including a failed QVERIFY, and clears the stored
        // geometry, the language flag and the copied translation so later tests start in Chinese
        // without stored geometry.
        auto restore = qScopeGuard([&] {
            c->SetInit(ConfigKey::WindowPosition, QVariant());
            c->SetInit(ConfigKey::WindowSize, QVariant());
            c->isEnglish = false;
            QFile::remove(translation);
        });
        if (english) {
            QDir().mkpath(m_app->binDir() + "/translations");
            // KELO_BIN_DIR comes from the build; the translation is copied where the window looks
            // for it, next to the staged binary.
            QVERIFY(QFile::copy(QStringLiteral(KELO_BIN_DIR "/translations/english_keloui.qm"), translation));
            c->isEnglish = true;
        }
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        MainWindowUnderTest w;
        QVERIFY(w.open());
        ProtocolManager* pm = ProtocolManager::instance();
        // Declared after w, so it runs before w is destroyed: it drops a live link and waits for
        // the NetSuccess report.
        auto unlink = qScopeGuard([&] {
            QSignalSpy down(pm, &ProtocolManager::NetSuccess);
            if (pm->isConnected()) {
                pm->DisConnectTcp();
                UiTest::waitCount(down, 1);
            }
        });
        if (linked) {
            QVERIFY(w.linkTo(sim));
        }
        auto within = [&](QWidget* window = nullptr) { return UiTest::offScreen(window ? window : &w); };
        QTRY_COMPARE(within(), QString());
        // The size right after opening; each page switch below must leave it unchanged.
        const QSize opened = w.size();
        for (const char* name : {"pbn_playbackSet", "pbn_recordmanager", "pbn_collectSet", "pbn_systemSet"}) {
            QTest::mouseClick(w.findChild<QToolButton*>(name), Qt::LeftButton);
            QCoreApplication::processEvents();
            QCOMPARE(w.size(), opened);
            QCOMPARE(within(), QString());
            // The page is laid out whole: what the window cannot show, it scrolls to.
            QWidget* page = w.pageStack()->currentWidget();
            // The page stack must be at least the page's minimum size hint in both directions, so
            // nothing is squeezed below what the page needs.
            QVERIFY2(w.pageStack()->width() >= page->minimumSizeHint().width(), name);
            QVERIFY2(w.pageStack()->height() >= page->minimumSizeHint().height(), name);
        }
        // In a window 1366 px wide or more, the device information page's status log shows an
        // ordinary log line on one row, and beside it every settings tab shows whole: the bar
        // neither scrolls nor cuts a title, and the page around it does not scroll.
        auto* log = w.pageStack()->findChild<QTextBrowser*>("textBrowser");
        QVERIFY(log);
        const QString line = QStringLiteral("[2026/12/09 07:42:04.850][INFO]获取设备配置项信息成功");
        // Text width available on one row: the viewport width minus the document margin on both
        // sides, e.g. 400 - 2 x 4 = 392.
        const int room = log->viewport()->width() - 2 * int(log->document()->documentMargin());
        auto* function = w.pageStack()->findChild<QTabWidget*>("tabWidget_function");
        QVERIFY(function);
        QCOMPARE(function->count(), tabs);
        // Only windows at least 1366 px wide must show the log line on one row and all tabs whole.
        if (w.width() >= 1366) {
            QVERIFY2(QFontMetrics(log->font()).horizontalAdvance(line) <= room, qPrintable(QString::number(room)));
            QTabBar* bar = function->tabBar();
            // QTabBar shows its scroll arrows as child QToolButtons, so a visible one means the
            // tabs do not fit.
            for (QToolButton* arrow : bar->findChildren<QToolButton*>())
                QVERIFY2(!arrow->isVisible(), "the tab bar scrolls");
            // Width at least the size hint means no tab title is elided.
            QVERIFY2(bar->width() >= bar->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 of %2 px").arg(bar->width()).arg(bar->sizeHint().width())));
            const QRect shown = w.pageArea()->viewport()->rect();
            // Nor does the page scroll down: the link's state, shown while it is down, takes no
            // height of its own.
            QVERIFY2(!w.pageArea()->verticalScrollBar()->isVisible(), "the settings page scrolls");
            for (int i = 0; i < bar->count(); ++i) {
                // Maps each tab's rectangle into the scroll area's viewport, so it can be tested
                // against the visible part of the page.
                const QRect tab(bar->mapTo(w.pageArea()->viewport(), bar->tabRect(i).topLeft()),
                                bar->tabRect(i).size());
                QVERIFY2(bar->rect().contains(bar->tabRect(i)) && shown.contains(tab), qPrintable(bar->tabText(i)));
            }
        }
        // The variant's own window opens whole; what it cannot show, it scrolls to.
        QTest::mouseClick(w.findChild<QToolButton*>("pbn_extend"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w.extendPanel()));
        QTRY_COMPARE(within(w.extendPanel()), QString());
    }

    // Checks ScaleWidget at factor 1.5 on plain widgets, a subclass, layouts and a box without a
    // layout.
    void scaleWidgetScalesFixedSizesOfPlainClasses()
    {
        QWidget root;
        auto* label = new QLabel(&root);
        label->setMinimumSize(10, 0);
        label->setMaximumSize(100, 16777215);
        auto* button = new QPushButton(&root);
        button->setMinimumSize(21, 31);
        auto* plain = new QWidget(&root);
        plain->setMaximumSize(16777215, 16777214);
        auto* edit = new QLineEdit(&root);
        edit->setMinimumSize(40, 20);
        auto* sub = new LabelSubclass;
        sub->setParent(&root);
        sub->setMinimumSize(40, 20);
        auto* gridBox = new QGroupBox(&root);
        auto* grid = new QGridLayout(gridBox);
        grid->setContentsMargins(9, 9, 9, 9);
        auto* vboxBox = new QGroupBox(&root);
        auto* vbox = new QVBoxLayout(vboxBox);
        vbox->setContentsMargins(3, 5, 7, 9);
        auto* bare = new QGroupBox(&root);
        bare->setMinimumSize(50, 50);

        // Expected values: 10 and 100 become 15 and 150; 21 becomes 31 and 31 becomes 46, so
        // halves are dropped here; the 16777215 maximum stays and 16777214 rises to it. QLineEdit
        // and the LabelSubclass keep their sizes.
        MainWindow::ScaleWidget(&root, 1.5);
        QCOMPARE(label->minimumSize(), QSize(15, 0));
        QCOMPARE(label->maximumSize(), QSize(150, 16777215));
        QCOMPARE(button->minimumSize(), QSize(31, 46));
        QCOMPARE(plain->maximumSize(), QSize(16777215, 16777215));
        QCOMPARE(edit->minimumSize(), QSize(40, 20));
        QCOMPARE(sub->minimumSize(), QSize(40, 20));
        // In the grid only the top margin changes, 9 to 14; the box layout scales all four with
        // halves rounded up: 3, 5, 7, 9 become 5, 8, 11, 14. The group box's own 50x50 minimum is
        // untouched.
        QCOMPARE(grid->contentsMargins(), QMargins(9, 14, 9, 9));
        QCOMPARE(vbox->contentsMargins(), QMargins(5, 8, 11, 14));
        QCOMPARE(bare->minimumSize(), QSize(50, 50));
    }

    // The scale factor is the screen's logical DPI over 96; fixed bar heights and navigation
    // widths are the design values times it, truncated by int().
    void scalesWithTheScreen()
    {
        configure("LEO", "Kelo", QVariant());
        MainWindowUnderTest w;
        const double factor = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
        QCOMPARE(w.scaleFactor(), factor);
        QCOMPARE(w.findChild<QWidget*>("widget_top")->maximumHeight(), int(40 * factor));
        QCOMPARE(w.findChild<QWidget*>("widget_bottom")->maximumHeight(), int(30 * factor));
        QCOMPARE(w.findChild<QWidget*>("navbar_widget")->minimumWidth(), int(90 * factor));
        QCOMPARE(w.findChild<QToolButton*>("pbn_systemSet")->minimumWidth(), int(90 * factor));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Even after scaling, the window must fit the whole primary screen.
        QVERIFY(w.width() <= screen.width() && w.height() <= screen.height());
    }

    // A mouse release on the window stores its geometry: position in screen pixels, size divided
    // by the scale factor back to design units.
    void releaseStoresTheGeometryInDesignUnits()
    {
        configure("LEO", "Kelo", QVariant());
        MainWindowUnderTest w;
        // Clearing the minimum size lets the resize to 600x400 design units, times the scale
        // factor and rounded, take effect.
        w.setMinimumSize(0, 0);
        w.move(12, 34);
        w.resize(int(std::lround(600 * w.scaleFactor())), int(std::lround(400 * w.scaleFactor())));
        // Local point (300, 200) plus the window position (12, 34) gives the global point (312,
        // 234); sendEvent delivers synchronously, so the values are stored before the checks.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 200), QPointF(312, 234), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 200), QPointF(312, 234), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
        QCoreApplication::sendEvent(&w, &release);
        ConfigSetting* c = ConfigSetting::instance();
        QCOMPARE(c->GetInit(ConfigKey::WindowPosition).toPoint(), w.pos());
        QCOMPARE(c->GetInit(ConfigKey::WindowSize).toSize(), QSize(600, 400));
        // Clears the stored geometry so later windows open at their defaults.
        c->SetInit(ConfigKey::WindowPosition, QVariant());
        c->SetInit(ConfigKey::WindowSize, QVariant());
    }

    // A listener on the configured address lets the link come up: the boot screen gives way to the
    // main window, then an address typed on the boot screen moves the link.
    void linkUpShowsTheWindowAndTheBootScreenReconnects()
    {
        QTcpServer first;
        QVERIFY(first.listen(QHostAddress("127.0.0.1"), 0));
        ConfigSetting* c = ConfigSetting::instance();
        c->SetInit(ConfigKey::NetworkIp, "127.0.0.1");
        c->SetInit(ConfigKey::NetworkPort, first.serverPort());
        configure("LEO", "Kelo", QVariant());
        QSignalSpy link(ProtocolManager::instance(), &ProtocolManager::NetSuccess);
        MainWindowUnderTest w;
        QVERIFY(BootScreen::instance()->isVisible());
        QVERIFY(!w.isVisible());
        // The first NetSuccess must carry true; only after it is the window shown and the boot
        // screen hidden.
        QVERIFY(link.wait(TestTime::ms(15000)));
        QCOMPARE(link.last().at(0).toBool(), true);
        QTRY_VERIFY(w.isVisible());
        QVERIFY(!BootScreen::instance()->isVisible());

        // A new address typed on the boot screen makes the link go there.
        QTcpServer second;
        QVERIFY(second.listen(QHostAddress("127.0.0.2"), first.serverPort())
                || second.listen(QHostAddress("127.0.0.2"), 0));
        c->SetInit(ConfigKey::NetworkPort, second.serverPort());
        BootScreen* boot = BootScreen::instance();
        // The address is typed with zero-padded parts; the check below expects it stored as
        // 127.0.0.2.
        boot->findChild<QLineEdit*>("lineEdit_IP")->setText("127.000.000.002");
        QSignalSpy accepted(&second, &QTcpServer::newConnection);
        QTest::mouseClick(boot->findChild<QPushButton*>("pbn_ChangeIP"), Qt::LeftButton);
        QVERIFY(accepted.wait(TestTime::ms(15000)));
        QCOMPARE(c->GetInit(ConfigKey::NetworkIp).toString(), QStringLiteral("127.0.0.2"));
        // Ends the link so no connection stays open after the test.
        ProtocolManager::instance()->DisConnectTcp();
    }

    // Installs translators for the whole application; keep it last.
    void englishLanguageLoadsTheTranslations()
    {
        const QString from = QStringLiteral(KELO_BIN_DIR "/translations/english_keloui.qm");
        QVERIFY2(QFile::exists(from), qPrintable(from));
        QDir().mkpath(m_app->binDir() + "/translations");
        QVERIFY(QFile::copy(from, m_app->binDir() + "/translations/english_keloui.qm"));
        configure("LEO", "Kelo", QVariant());
        ConfigSetting::instance()->isEnglish = true;
        {
            MainWindowUnderTest w;
            // Exactly one translation is installed when the file exists.
            QCOMPARE(w.installedTranslations(), 1);
            QCOMPARE(w.windowTitle(), QStringLiteral("Record and Playback Control"));
            QCOMPARE(w.findChild<QLabel*>("label_3")->text(), QStringLiteral("State:"));
            QCOMPARE(w.findChild<QToolButton*>("pbn_playbackSet")->text(), QStringLiteral("Playback"));
        }
        // No file, no change.
        QVERIFY(QFile::remove(m_app->binDir() + "/translations/english_keloui.qm"));
        MainWindowUnderTest w;
        QCOMPARE(w.installedTranslations(), 0);
        QCOMPARE(w.findChild<QLabel*>("label_3")->text(), QStringLiteral("当前状态："));
        ConfigSetting::instance()->isEnglish = false;
    }
};

// QTEST_MAIN creates the application and runs the slots; both classes declare Q_OBJECT in this
// source, so the moc output for it is included below.
QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
