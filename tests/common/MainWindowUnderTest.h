#pragma once

#include <BootScreen.h>
#include <FirstConnection.h>
#include <InstrumentSim.h>
#include <LinkTest.h>
#include <MainWindow.h>
#include <ProtocolManager.h>
#include <TestTime.h>

#include <QSignalSpy>
#include <QTest>

// The lifecycle started, as the Core plug-in starts it before the window is built: the first
// connection goes to the configured address, and the sequence follows each connection.
struct LifecycleStarted
{
    LifecycleStarted() { LinkLifecycle::instance()->start(); }
};

// The main window as the tests build it. Its calibration window and extension panel are windows
// of their own that the main window leaves alive; here they go with it, also when a check ends
// the test early, so that no panel left behind holds the next test's ports or windows.
class MainWindowUnderTest : private LifecycleStarted, public MainWindow
{
public:
    ~MainWindowUnderTest() override
    {
        delete extendPanel();
        delete calibrationWindow();
    }

    // Shows the window at once, as when the boot screen stops waiting for the link.
    bool open()
    {
        BootScreen::instance()->close();
        OnSkipWaitingConnect();
        return QTest::qWaitForWindowExposed(this);
    }

    // Links the program to the simulator and waits for the state report that the window's
    // start-up asks for: from then on the window shows the instrument.
    bool linkTo(const InstrumentSim& sim)
    {
        ProtocolManager* pm = ProtocolManager::instance();
        QSignalSpy state(pm, &ProtocolManager::UpdateDeviceState);
        pm->ConnectTcp(QStringLiteral("127.0.0.1"), sim.port());
        return LinkTest::waitCount(state, 1, TestTime::ms(20000));
    }
};
