/*
 * Exercises the output power attenuation window, a process-wide frameless singleton, against a
 * simulated instrument that records every command it receives. initTestCase connects once for the
 * whole run, and every slot reaches the same window through Instance. Values and the all-channels
 * check box therefore carry from one slot to the next, so the first slot must run before the
 * others change them. Attenuation commands are read back as hex payloads of channel then power,
 * and settle checks that exactly the expected number arrived.
 */
#include <UiTestSupport.h>

#include <ConfigSetting.h>
#include <LinkLifecycle.h>
#include <LinkWords.h>
#include <OutputPowerAtten.h>
#include <ProtocolManager.h>
#include <TcpConnect.h>
#include <TestTime.h>

#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using UiTest::child;

class tst_OutputPowerAtten : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // One simulator serves all slots; its request log is cleared between the steps that count
    // commands.
    std::unique_ptr<InstrumentSim> m_sim;

    static ProtocolManager* pm() { return ProtocolManager::instance(); }
    // The attenuation commands (Collect/5) the simulator received, as hex payloads.
    QStringList commands() const
    {
        QStringList out;
        for (const auto& r : m_sim->requests())
            if (r.type == 3 && r.cmd == 5)
                out << QString::fromLatin1(r.payload.toHex(' '));
        return out;
    }
    // Waits for n commands, then until the link is quiet, which would bring any further one.
    bool settle(int n)
    {
        // settle(0) still waits for the link to go quiet, which is how the tests check that an
        // action sent nothing.
        if (!QTest::qWaitFor([&] { return commands().size() >= n; }, TestTime::ms(10000)))
            return false;
        UiTest::waitQuiet(*m_sim);
        return commands().size() == n;
    }

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TestAppDir>();
        pm()->setHeartbeatInterval(TestTime::ms(100));
        m_sim = std::make_unique<InstrumentSim>(InstrumentSim::Preset::Test);
        QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
        // Connected once here and kept until cleanupTestCase, so every slot talks to the same
        // simulator.
        QVERIFY(UiTest::connectTo(*m_sim));
    }
    void cleanupTestCase() { UiTest::disconnect(); }

    void startsWithAllChannelsAndValueZero()
    {
        // Instance returns the same pointer on each call, and the window has no parent, so it is
        // its own top-level window.
        OutputPowerAtten* w = OutputPowerAtten::Instance();
        QCOMPARE(OutputPowerAtten::Instance(), w);
        QVERIFY(!w->parent());
        QCOMPARE(w->windowTitle(), QStringLiteral("输出功率衰减控制"));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(child<QCheckBox>(OutputPowerAtten::Instance(), "checkBox_AllChannel")->isChecked());
        QVERIFY(!child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenChannel")->isEnabled());
        QCOMPARE(child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenPower")->value(), 0);
        // Power is capped at 60 on both the spin box and the slider, and the channel at 99.
        QCOMPARE(child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenPower")->maximum(), 60);
        QCOMPARE(child<QSlider>(OutputPowerAtten::Instance(), "hSlider_AttenPower")->maximum(), 60);
        QCOMPARE(child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenChannel")->maximum(), 99);
    }

    void everyChangeIsSentWithTheChannel()
    {
        OutputPowerAtten* w = OutputPowerAtten::Instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* slider = child<QSlider>(OutputPowerAtten::Instance(), "hSlider_AttenPower");
        auto* power = child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenPower");
        // Sets a known value first: the change from the starting 0 sends one command, which is
        // then cleared from the log.
        power->setValue(10);
        QVERIFY(settle(1));
        m_sim->clearRequests();
        // All channels: 255 whatever the channel box shows.
        child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenChannel")->setValue(7);
        slider->setFocus();
        // Each right key moves the slider one step and the spin box follows, from 10 to 13. Each
        // step sends one command: ff for all channels, then the new power as 0b, 0c and 0d.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(power->value(), 13);
        QVERIFY(settle(3));
        QCOMPARE(commands(), (QStringList{"ff 0b 00 00 00", "ff 0c 00 00 00", "ff 0d 00 00 00"}));

        // Unchecking enables the channel box and sends nothing; the next change carries it.
        m_sim->clearRequests();
        QTest::mouseClick(child<QCheckBox>(OutputPowerAtten::Instance(), "checkBox_AllChannel"), Qt::LeftButton);
        QVERIFY(child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenChannel")->isEnabled());
        child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenChannel")->setValue(3);
        QVERIFY(settle(0));
        // Setting the spin box also moves the slider, and this first change to 60 is the one
        // command expected.
        power->setValue(60);
        QCOMPARE(slider->value(), 60);
        // The same value again is no change.
        power->setValue(60);
        // Neither the repeated spin box value nor the slider already at 60 adds a command.
        slider->setValue(60);
        QVERIFY(settle(1));
        // With all channels off the payload starts with channel 3, and power 60 travels as 3c.
        QCOMPARE(commands(), QStringList{"03 3c 00 00 00"});
        // All channels is checked again, so later slots find the starting layout.
        QTest::mouseClick(child<QCheckBox>(OutputPowerAtten::Instance(), "checkBox_AllChannel"), Qt::LeftButton);
        QVERIFY(!child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenChannel")->isEnabled());
        w->close();
        QVERIFY(!w->isVisible());
        // Closing only hides it: the values stay.
        QCOMPARE(power->value(), 60);
    }

    void whileTheInstrumentDoesNotAnswerNothingCanBeSent()
    {
        auto* power = child<QSpinBox>(OutputPowerAtten::Instance(), "spb_AttenPower");
        // The health signal is emitted directly while the simulator keeps running. Not answering
        // disables the power box and sets its tooltip; answering again re-enables it and clears
        // the tooltip.
        emit LinkLifecycle::instance()->healthChanged(LinkLifecycle::Health::NotAnswering);
        QVERIFY(!power->isEnabled());
        QCOMPARE(power->toolTip(), LinkWords::notAnswering());
        emit LinkLifecycle::instance()->healthChanged(LinkLifecycle::Health::Answering);
        QVERIFY(power->isEnabled());
        QCOMPARE(power->toolTip(), QString());
    }

    void edgesAndTheTitleBar_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<int>("cursor");
        const int keep = Qt::IBeamCursor; // the left and top edges leave the cursor alone
        // mode is the window's edge code at the press point, and cursor is the shape expected
        // while pressed. moves and grows say whether a drag of 20 by 10 pixels changes the
        // position or the size.
        QTest::newRow("left edge inside the title bar") << QPoint(4, 10) << 3 << false << false << keep;
        QTest::newRow("top edge inside the title bar") << QPoint(100, 3) << 1 << false << false << keep;
        QTest::newRow("title bar") << QPoint(100, 15) << 0 << true << false << int(Qt::ArrowCursor);
        // A press at y 32 is below the title bar, so the same drag leaves the window in place.
        QTest::newRow("first row below the title bar")
            << QPoint(100, 32) << 0 << false << false << int(Qt::ArrowCursor);
        // For this row the slot computes the press point from the window's size, two pixels in
        // from the bottom-right corner.
        QTest::newRow("bottom-right corner") << QPoint(-1, -1) << 5 << false << true << int(Qt::SizeFDiagCursor);
        QTest::newRow("body") << QPoint(100, 80) << 0 << false << false << int(Qt::ArrowCursor);
    }
    void edgesAndTheTitleBar()
    {
        QFETCH(QPoint, press);
        QFETCH(int, mode);
        QFETCH(bool, moves);
        QFETCH(bool, grows);
        QFETCH(int, cursor);
        OutputPowerAtten* w = OutputPowerAtten::Instance();
        // The I-beam cursor set beforehand lets each row tell whether the press changed the cursor
        // at all.
        w->setCursor(Qt::IBeamCursor);
        // A fixed size and position make the press points and the expected move the same in every
        // row.
        w->resize(360, 200);
        w->move(200, 200);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (press == QPoint(-1, -1))
            press = QPoint(w->width() - 2, w->height() - 2);
        const QPoint at = w->pos();
        const QSize size = w->size();
        QTest::mousePress(w, Qt::LeftButton, {}, press);
        QCOMPARE(int(w->edgeMode()), mode);
        QCOMPARE(int(w->cursor().shape()), cursor);
        // The move event is built by hand so that it reports the left button held, at a global
        // point 20 by 10 from the press.
        QMouseEvent move(QEvent::MouseMove, press + QPoint(20, 10), w->mapToGlobal(press) + QPoint(20, 10),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
        // Only the title bar moves the window and only the corner resizes it; the left and top
        // edges inside the title bar do neither.
        QCOMPARE(w->pos() != at, moves);
        QCOMPARE(w->size() != size, grows);
        QTest::mouseRelease(w, Qt::LeftButton, {}, press + QPoint(20, 10));
        QVERIFY(!w->isDragging());
        // After the release, dragging has stopped and the cursor is an arrow in every row,
        // including the rows that kept the I-beam during the press.
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
        w->hide();
    }
};

QTEST_MAIN(tst_OutputPowerAtten)
#include "tst_OutputPowerAtten.moc"
