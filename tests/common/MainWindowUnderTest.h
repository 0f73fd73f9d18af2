#pragma once

#include <BootScreen.h>
#include <InstrumentSim.h>
#include <LinkLifecycle.h>
#include <LinkTest.h>
#include <MainWindow.h>
#include <ProtocolManager.h>
#include <TestTime.h>

#include <QSignalSpy>
#include <QTest>

// The main window as the tests build it. Its calibration window and extension panel are windows
// of their own that the main window leaves alive; here they go with it, also when a check ends
// the test early, so that no panel left behind holds the next test's ports or windows.
class MainWindowUnderTest : public MainWindow
{
public:
    // The lifecycle walks its sequence after each connection, as once the Core plug-in started it.
    explicit MainWindowUnderTest(QWidget* parent = nullptr)
        : MainWindow(parent)
    {
        LinkLifecycle::instance()->start();
    }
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
