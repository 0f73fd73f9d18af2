/*
 * Tests the connecting screen that `BootScreen::instance()` returns. The tests cover its first
 * page and stored address, its failure count, its size by screen DPI, its IPv4 address check and
 * normalising, storing a changed address, closing when the link comes up, and the hidden skip on
 * the settings button. Every slot shares one screen instance, and QtTest runs private slots in the
 * order they are declared. So the failure count relies on earlier slots sending no failures, and
 * later slots set the page and visibility they need themselves.
 */
#include <UiTestSupport.h>

#include <BootScreen.h>
#include <ConfigSetting.h>
#include <ProtocolManager.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

class tst_BootScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;

    static QStackedWidget* pages() { return BootScreen::instance()->findChild<QStackedWidget*>("stackedWidget"); }
    static QLineEdit* addressEdit() { return BootScreen::instance()->findChild<QLineEdit*>("lineEdit_IP"); }

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TestAppDir>();
        UiTest::stageThemes(*m_app);
        // Stored before any slot calls `BootScreen::instance()`, so the first slot finds this
        // address in the address field.
        ConfigSetting::instance()->SetInit(ConfigKey::NetworkIp, "127.0.0.9");
    }

    void opensOnTheConnectingPageWithTheStoredAddress()
    {
        BootScreen* boot = BootScreen::instance();
        QCOMPARE(pages()->currentIndex(), 0);
        QCOMPARE(pages()->currentWidget()->objectName(), QStringLiteral("page_BootGif"));
        QCOMPARE(addressEdit()->text(), QStringLiteral("127.0.0.9"));
        QVERIFY(boot->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(boot->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(boot->styleSheet().contains("#widget_top"));
        // The screen starts hidden; the slots that need it visible call `show()` themselves.
        QVERIFY(!boot->isVisible());
    }

    void failedAttemptsAreCountedOnTheWaitingPage()
    {
        // Nothing in this program connects: the two failures are the only ones.
        auto* waiting = BootScreen::instance()->findChild<QLabel*>("label_5");
        QCOMPARE(waiting->text(), QStringLiteral("连接中..."));
        emit ProtocolManager::instance()->ConnectFailed();
        emit ProtocolManager::instance()->ConnectFailed();
        // Two signals give a count of 2 in the added line, which follows the connecting text after
        // a line break.
        QCOMPARE(waiting->text(), QStringLiteral("连接中...\n连接失败（2 次），每 3 秒自动重试"));
    }

    void scalesWithTheScreen()
    {
        // Logical DPI over 96 is the scale; at 144 DPI the factor is 1.5, so 411×227 becomes
        // 617×341, since `lround` rounds 616.5 and 340.5 up.
        const double factor = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
        QCOMPARE(BootScreen::instance()->size(), QSize(int(std::lround(411 * factor)), int(std::lround(227 * factor))));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // One pixel of slack allows for halving an odd width or height when centring.
        QVERIFY(qAbs(BootScreen::instance()->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(BootScreen::instance()->geometry().center().y() - screen.center().y()) <= 1);
    }

    void addressPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain address") << "192.168.1.10" << true << "192.168.1.10";
        // Each part may have up to three digits; leading zeros are dropped when stored, so 010
        // becomes 10 and 000 becomes 0.
        QTest::newRow("leading zeros within three digits") << "010.001.000.009" << true << "10.1.0.9";
        QTest::newRow("part above 255") << "192.168.1.256" << false << "";
        QTest::newRow("three parts") << "192.168.1" << false << "";
        QTest::newRow("trailing blank") << "192.168.1.10 " << false << "";
        QTest::newRow("four-digit part") << "192.168.1.0010" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("host name") << "localhost" << false << "";
    }

    void addressPattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        QCOMPARE(BootScreen::isValidAddress(text), valid);
        // Only valid rows check the normalised form; the empty `stored` of invalid rows is never
        // used.
        if (valid)
            QCOMPARE(BootScreen::normalisedAddress(text), stored);
    }

    // The addresses typed on the address page, each followed by a press of 修改: the last one
    // decides.
    void changedAddress_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("stored"); // empty: the stored address stays
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("tip");
        const QString red = QStringLiteral("border:1px solid #f50000");
        QTest::newRow("valid address is stored and asks to reconnect")
            << QStringList{"127.000.000.002"} << "127.0.0.2" << QString() << QString();
        QTest::newRow("invalid address is marked and not stored")
            << QStringList{"192.168.1.256"} << QString() << red << "IP不合法";
        QTest::newRow("valid address after an invalid one clears the mark")
            << QStringList{"192.168.1.256", "127.0.0.3"} << "127.0.0.3" << QString() << QString();
    }
    void changedAddress()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, stored);
        QFETCH(QString, mark);
        QFETCH(QString, tip);
        BootScreen* boot = BootScreen::instance();
        // Page 1 is the address page, where the 修改 button lives.
        pages()->setCurrentIndex(1);
        QSignalSpy change(boot, &BootScreen::ChangeConnectIP);
        // Read before any press, so rows that store nothing can check that the file still holds
        // this value.
        const QString before = ConfigSetting::instance()->GetInit(ConfigKey::NetworkIp).toString();
        for (const QString& address : typed) {
            addressEdit()->setText(address);
            QTest::mouseClick(boot->findChild<QPushButton*>("pbn_ChangeIP"), Qt::LeftButton);
        }
        // An empty expected address means nothing was taken; in the two-address row the invalid
        // first press emits nothing, so the count is still 1 and the screen returns to page 0.
        const bool taken = !stored.isEmpty();
        QCOMPARE(change.count(), taken ? 1 : 0);
        QCOMPARE(pages()->currentIndex(), taken ? 0 : 1);
        QCOMPARE(addressEdit()->styleSheet(), mark);
        QCOMPARE(addressEdit()->toolTip(), tip);
        // Reads the INI file itself, so the address must have reached disk under Network/IP.
        QSettings ini(m_app->configFile(), QSettings::IniFormat);
        QCOMPARE(ini.value("Network/IP").toString(), taken ? stored : before);
    }

    void linkUpClosesTheScreenEvenOnTheAddressPage()
    {
        BootScreen* boot = BootScreen::instance();
        boot->show();
        pages()->setCurrentIndex(1);
        QSignalSpy skip(boot, &BootScreen::SkipWaitingConnect);
        // A report of the link being down leaves the screen open and emits no skip.
        emit ProtocolManager::instance()->NetSuccess(false);
        QVERIFY(boot->isVisible());
        QCOMPARE(skip.count(), 0);
        // The link coming up hides the screen even while the address page is showing.
        emit ProtocolManager::instance()->NetSuccess(true);
        QVERIFY(!boot->isVisible());
        QCOMPARE(skip.count(), 1);
        // A later reconnect reports again; the screen stays closed.
        emit ProtocolManager::instance()->NetSuccess(true);
        // Each later report of the link coming up emits the skip again.
        QCOMPARE(skip.count(), 2);
        QVERIFY(!boot->isVisible());
    }

    void eleventhPressOfTheSettingsButtonSkipsWaiting()
    {
        BootScreen* boot = BootScreen::instance();
        boot->show();
        pages()->setCurrentIndex(0);
        QSignalSpy skip(boot, &BootScreen::SkipWaitingConnect);
        auto* button = boot->findChild<QToolButton*>("pbn_setIP");
        // Each of the first ten presses only switches to the address page and keeps the screen
        // open.
        for (int i = 0; i < 10; ++i) {
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(boot->isVisible());
            QCOMPARE(pages()->currentIndex(), 1);
        }
        QCOMPARE(skip.count(), 0);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!boot->isVisible());
        QCOMPARE(skip.count(), 1);
        boot->show();
        // After the skip, a twelfth press opens the address page again and emits no second skip.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(boot->isVisible());
        QCOMPARE(skip.count(), 1);
        boot->close();
    }
};

// Creates the application object and runs the private slots once each, in declaration order.
QTEST_MAIN(tst_BootScreen)
#include "tst_BootScreen.moc"
