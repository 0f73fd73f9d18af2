#include <HeldControls.h>

#include <FramePeer.h>
#include <LinkTest.h>
#include <ProtocolManager.h>
#include <RunCommandReplies.h>
#include <TestAppDir.h>
#include <TestTime.h>
#include <UiTestSupport.h>

#include <QPushButton>
#include <QtTest>

#include <memory>

// A control is held off while its kind is open and let go when it closes; one the page's layout
// left off stays the layout's, whatever becomes of the request. Driven as the run pages hold
// their start: through RunCommandReplies, whose reason is the link's own table of open requests.
class tst_HeldControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<FramePeer> m_peer;

private slots:
    void initTestCase()
    {
        m_app = LinkTest::appWithLog();
        ProtocolManager* pm = ProtocolManager::instance();
        pm->setHeartbeatInterval(TestTime::ms(60000));
        QVERIFY(LinkTest::connectLink(*pm, m_peer));
    }

    void onlyWhatTheLayoutLeftOnIsHeld_data()
    {
        QTest::addColumn<bool>("layoutOn");
        QTest::addColumn<bool>("openAtRelease"); // the start's answer is lost: it is being checked
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tip");
        QTest::newRow("left on, closed: let go") << true << false << true << QString();
        QTest::newRow("left on, still open: held, showing why") << true << true << false << "正在核对…";
        QTest::newRow("left off, closed: still off") << false << false << false << QString();
        QTest::newRow("left off, still open: still off") << false << true << false << "正在核对…";
    }
    void onlyWhatTheLayoutLeftOnIsHeld()
    {
        QFETCH(bool, layoutOn);
        QFETCH(bool, openAtRelease);
        QFETCH(bool, enabled);
        QFETCH(QString, tip);
        ProtocolManager* pm = ProtocolManager::instance();
        UiTest::DialogRecorder dialogs;
        QObject page;
        const quint8 startCode = quint8(Msg_Cmd::StartRecord) + 1;
        RunCommandReplies replies(
            &page, startCode, [] {}, [] {});
        QPushButton button;
        button.setEnabled(layoutOn);
        pm->setReplyWaitForTest(TestTime::ms(openAtRelease ? 20 : 60000));
        QVERIFY(pm->expectReplyForTest(Msg_Type::Collect, Msg_Cmd::StartRecord, QByteArray(), replies.owner()) != 0);
        replies.hold(&button, startCode);
        QVERIFY(!button.isEnabled());
        QCOMPARE(button.toolTip(), QStringLiteral("等待设备应答…"));
        // Told of its outcome, the page lets go of what is no longer open.
        if (openAtRelease)
            QTRY_VERIFY_WITH_TIMEOUT(pm->isChecking(Msg_Type::Collect, Msg_Cmd::StartRecord), TestTime::ms(5000));
        else
            pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::Collect, Msg_Cmd::StartRecord, QByteArray(1, '\x01')));
        if (!layoutOn) {
            // Not held, it is the layout's: the page lays out again and says why as it now is.
            button.setEnabled(false);
            replies.hold(&button, startCode);
        }
        QCOMPARE(button.isEnabled(), enabled);
        QCOMPARE(button.toolTip(), tip);
        if (openAtRelease) {
            // Its check's state report settles it.
            FramePeer::Frame f;
            do
                QVERIFY(m_peer->next(Msg_Type::System, f));
            while (f.cmd != quint8(Msg_Cmd::DeviceState));
            pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::System, Msg_Cmd::DeviceState, QByteArray(5, '\0')));
        }
        QVERIFY(!pm->isOpen(Msg_Type::Collect, Msg_Cmd::StartRecord));
        QCOMPARE(button.isEnabled(), layoutOn);
        if (layoutOn)
            QCOMPARE(button.toolTip(), QString());
    }
};

QTEST_MAIN(tst_HeldControls)
#include "tst_HeldControls.moc"
