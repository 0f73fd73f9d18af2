/*
 * Qt Test cases that drive the receiver monitoring window through its widgets, found by object
 * name, and check the window's outputs. They cover the row captions for each configMode variant,
 * the commands sent on cmdSend, the output switch's SetReceiverOutputStatus requests, how
 * UpdateInfo copies a mutex-guarded row map into the value labels, and the static hex parser. The
 * last test binds the shared Instance() window to a SkyvaneManager and a simulated receiver bench
 * and follows data and commands end to end. Sending works only after StatusChange(true) reports a
 * receiver, so the tests call it before clicking.
 */
#include <UiTestSupport.h>

#include "ReceiverTestSupport.h"

#include <ConfigSetting.h>
#include <FileLogger.h>
#include <ReceiverCNR.h>
#include <SkyvaneManager.h>
#include <TestAppDir.h>
#include <TestTime.h>

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>

using UiTest::child;

using namespace ReceiverTest;

class tst_ReceiverCNR : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;

    // Finds a row's caption by asking the form layout of "baseWidget" which label belongs to that
    // row's value field. It returns an empty string when the layout is not a QFormLayout or the
    // field has no label, so a mismatch fails the comparison instead of crashing.
    static QString rowLabel(ReceiverCNR& w, int row)
    {
        auto* form = qobject_cast<QFormLayout*>(child<QWidget>(w, "baseWidget")->layout());
        auto* label = form ? qobject_cast<QLabel*>(form->labelForField(w.valueLabel(row))) : nullptr;
        return label ? label->text() : QString();
    }
    // Flattens a spy on cmdSend into its first arguments in emission order, so a whole command
    // sequence compares as one QStringList.
    static QStringList sent(const QSignalSpy& spy)
    {
        QStringList out;
        for (const auto& args : spy)
            out << args.at(0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // m_app lives in a member, so the temporary application directory stays current for every
        // later test slot.
        m_app = std::make_unique<TestAppDir>();
        QDir::setCurrent(m_app->root());
    }

    // Each row gives a configMode value, the captions expected on rows 5 and 6, the warm-start
    // button text and command, and whether a cold-start button is visible; "518" expects exactly
    // what "LEO" does.
    void variantLabelsAndRestarts_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("row5");
        QTest::addColumn<QString>("row6");
        QTest::addColumn<QString>("warmText");
        QTest::addColumn<QString>("warmCommand");
        QTest::addColumn<bool>("cold");
        QTest::newRow("CPCI: heights above sea and ellipsoid, warm and cold start") << "CPCI"
                                                                                    << "海拔高度(m)"
                                                                                    << "椭球相对高度(m)"
                                                                                    << "热启动"
                                                                                    << "RESET\r\n"
                                                                                    << true;
        QTest::newRow("LEO: CGS2000 heights, one reset") << "LEO"
                                                         << "高度(m)"
                                                         << "高程异常(CGS2000)(m)"
                                                         << "复位"
                                                         << "KVRN RESET\r\n"
                                                         << false;
        QTest::newRow("518 as LEO") << "518"
                                    << "高度(m)"
                                    << "高程异常(CGS2000)(m)"
                                    << "复位"
                                    << "KVRN RESET\r\n"
                                    << false;
    }
    void variantLabelsAndRestarts()
    {
        QFETCH(QString, variant);
        QFETCH(QString, row5);
        QFETCH(QString, row6);
        QFETCH(QString, warmText);
        QFETCH(QString, warmCommand);
        QFETCH(bool, cold);
        // Set before w is constructed, so the captions and buttons checked below are this
        // variant's.
        ConfigSetting::instance()->configMode = variant;
        ReceiverCNR w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("监测数据"));
        // Row 2 reads "GPS状态" for CPCI or an empty mode and "BDS状态" otherwise; of the three data
        // rows only CPCI takes the GPS branch.
        const QString row2 = variant == QLatin1String("CPCI") || variant.isEmpty() ? "GPS状态" : "BDS状态";
        const QStringList labels{"UTC日期",     "UTC时间",     row2,         "纬度(°)",
                                 "经度(°)",     row5,          row6,         "参与解算卫星数(全系统)",
                                 "HDOP",        "差分龄期(s)", "差分基站ID", "地面速率(m/s)",
                                 "地面航向(°)", "磁偏角(°)",   "定位模式",   "定位状态"};
        // Before any data, all 16 rows show "--" on grey.
        for (int row = 0; row < 16; ++row) {
            QCOMPARE(rowLabel(w, row), labels.at(row));
            QCOMPARE(w.valueLabel(row)->text(), QStringLiteral("--"));
            QCOMPARE(w.valueLabel(row)->styleSheet(), QStringLiteral("background-color:grey;color:white;"));
        }
        auto* warm = child<QPushButton>(w, "pbn_warmStart");
        auto* coldButton = child<QPushButton>(w, "pbn_coldStart");
        QCOMPARE(warm->text(), warmText);
        QCOMPARE(coldButton->isVisible(), cold);

        // The spy is created after construction, so it records only the clicks below.
        QSignalSpy commands(&w, &ReceiverCNR::cmdSend);
        // Reports a receiver on the relay; without it the command buttons are disabled, as
        // typedCommands checks, and the click would send nothing.
        w.StatusChange(true);
        QTest::mouseClick(warm, Qt::LeftButton);
        // The status line writes CR LF as the four visible characters \r\n; for CPCI this is
        // "已发送：RESET\r\n" with a literal backslash-r-backslash-n.
        QCOMPARE(child<QLabel>(w, "label_commandStatus")->text(),
                 "已发送：" + QString(warmCommand).replace("\r\n", "\\r\\n"));
        if (cold)
            QTest::mouseClick(coldButton, Qt::LeftButton);
        // CPCI expects two commands in click order, the warm one and then "RESET ALL\r\n"; the
        // other variants never click the cold button, so they expect one command.
        const QStringList expected = cold ? QStringList{warmCommand, "RESET ALL\r\n"} : QStringList{warmCommand};
        QCOMPARE(sent(commands), expected);
    }

    void typedCommands_data()
    {
        // Columns: typed text, whether the line-end check box stays checked, the commands expected
        // on cmdSend, whether a receiver is reported, and the expected status line.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("receiver");
        QTest::addColumn<QString>("said");
        QTest::newRow("line end appended") << "log gpgsv ontime 1" << true << QStringList{"log gpgsv ontime 1\r\n"}
                                           << true << "已发送：log gpgsv ontime 1\\r\\n";
        QTest::newRow("check box cleared sends it unchanged")
            << "unlogall" << false << QStringList{"unlogall"} << true << "已发送：unlogall";
        // With append on, an empty line still sends nothing, not even a bare "\r\n".
        QTest::newRow("empty line sends nothing") << "" << true << QStringList{} << true << "未发送：指令为空";
        QTest::newRow("Chinese text kept")
            << "中文 指令" << true << QStringList{"中文 指令\r\n"} << true << "已发送：中文 指令\\r\\n";
        QTest::newRow("no receiver on the relay sends nothing")
            << "unlogall" << true << QStringList{} << false << "未发送：接收机未连接";
    }
    void typedCommands()
    {
        QFETCH(QString, text);
        QFETCH(bool, append);
        QFETCH(QStringList, expected);
        QFETCH(bool, receiver);
        QFETCH(QString, said);
        ReceiverCNR w;
        w.show();
        // The receiver state is set before the spy exists, so only the send attempt below is
        // recorded.
        w.StatusChange(receiver);
        auto* check = child<QCheckBox>(w, "checkBox_newline");
        QCOMPARE(check->text(), QStringLiteral("末尾添加\\r\\n"));
        // The check box starts checked, so appending CR LF is the default.
        QVERIFY(check->isChecked());
        check->setChecked(append);
        child<QLineEdit>(w, "lineEdit_command")->setText(text);
        QSignalSpy commands(&w, &ReceiverCNR::cmdSend);
        auto* send = child<QPushButton>(w, "pbn_send");
        // Without the receiver what would reach it is off and says why; Return in the line still
        // answers, with what became of it.
        for (const char* name : {"pbn_send", "pbn_warmStart", "pbn_coldStart"}) {
            QCOMPARE(child<QPushButton>(w, name)->isEnabled(), receiver);
            QCOMPARE(child<QPushButton>(w, name)->toolTip(),
                     receiver ? QString() : QStringLiteral("接收机未连接：请先打开输出"));
        }
        // With no receiver the send button is disabled and a click would do nothing, so Return in
        // the line edit is what triggers the attempt and its "未发送" message.
        if (receiver)
            QTest::mouseClick(send, Qt::LeftButton);
        else
            QTest::keyClick(child<QLineEdit>(w, "lineEdit_command"), Qt::Key_Return);
        QCOMPARE(sent(commands), expected);
        QCOMPARE(child<QLabel>(w, "label_commandStatus")->text(), said);
        // In every row the typed text stays in the line edit after the attempt.
        QCOMPARE(child<QLineEdit>(w, "lineEdit_command")->text(), text);
    }

    void outputSwitchFollowsTheRelay()
    {
        ReceiverCNR w;
        w.show();
        // Trace: the first click asks for output on while the text stays "打开输出";
        // StatusChange(true) flips the text to "关闭输出" and clears the message; the second click
        // asks for off; StatusChange(false) restores "打开输出". The button text follows the reported
        // status, not the clicks, and the requests total two.
        auto* button = child<QPushButton>(w, "pbn_output");
        QSignalSpy asks(&w, &ReceiverCNR::SetReceiverOutputStatus);
        QCOMPARE(button->text(), QStringLiteral("打开输出"));
        QTest::mouseClick(button, Qt::LeftButton); // before any report: switch on
        // No link in this program: the window says why nothing comes yet.
        QCOMPARE(child<QLabel>(w, "label_commandStatus")->text(), QStringLiteral("设备未连接：连接后自动打开输出"));
        w.StatusChange(true);
        QCOMPARE(button->text(), QStringLiteral("关闭输出"));
        QCOMPARE(child<QLabel>(w, "label_commandStatus")->text(), QString());
        QTest::mouseClick(button, Qt::LeftButton);
        w.StatusChange(false);
        QCOMPARE(button->text(), QStringLiteral("打开输出"));
        QCOMPARE(asks.size(), 2);
        QCOMPARE(asks.at(0).at(0).toBool(), true);
        QCOMPARE(asks.at(1).at(0).toBool(), false);
    }

    void rowsShowTheManagersTexts()
    {
        ReceiverCNR w;
        // The window reads this map of row index to text, under this mutex, on each UpdateInfo.
        QMap<int, QString> rows;
        QMutex lock;
        w.UpdateInfo(); // no source yet: nothing happens
        w.setInfoSource(&rows, &lock);
        rows.insert(2, QStringLiteral("差分定位"));
        rows.insert(9, QStringLiteral("1.5"));
        // A row present with an empty string counts as no value.
        rows.insert(10, QString());
        w.UpdateInfo();
        QCOMPARE(w.valueLabel(2)->text(), QStringLiteral("差分定位"));
        // A non-empty value turns its row white with black text; rows never in the map, such as
        // row 0, keep "--".
        QCOMPARE(w.valueLabel(2)->styleSheet(), QStringLiteral("background-color:white;color:black;"));
        QCOMPARE(w.valueLabel(9)->text(), QStringLiteral("1.5"));
        QCOMPARE(w.valueLabel(10)->text(), QStringLiteral("--"));
        QCOMPARE(w.valueLabel(10)->styleSheet(), QStringLiteral("background-color:grey;color:white;"));
        QCOMPARE(w.valueLabel(0)->text(), QStringLiteral("--"));

        // A lock held elsewhere skips the refresh instead of waiting for it.
        rows.insert(9, QString());
        // The worker takes the lock and signals `locked`, then holds the lock until `release` is
        // given. Both waits are bounded at 10 s, so a stuck thread fails the test instead of
        // hanging it.
        QSemaphore locked, release;
        std::unique_ptr<QThread> holder(QThread::create([&] {
            lock.lock();
            locked.release();
            release.acquire();
            lock.unlock();
        }));
        holder->start();
        QVERIFY(locked.tryAcquire(1, 10000));
        // With the lock held elsewhere, UpdateInfo returns at once, and row 9 keeps "1.5" although
        // the map now holds an empty text.
        w.UpdateInfo();
        QCOMPARE(w.valueLabel(9)->text(), QStringLiteral("1.5"));
        release.release();
        QVERIFY(holder->wait(10000));
        // Once the holder has unlocked and finished, the same call reads the empty text and row 9
        // returns to "--" on grey.
        w.UpdateInfo();
        QCOMPARE(w.valueLabel(9)->text(), QStringLiteral("--"));

        // After clearInfoSource the window stops reading the map, so the "x" put in row 2 never
        // appears.
        w.clearInfoSource(&rows);
        rows.insert(2, QStringLiteral("x"));
        w.UpdateInfo();
        QCOMPARE(w.valueLabel(2)->text(), QStringLiteral("差分定位"));
    }

    // The receiver's status texts reach the rows in its own words and are shown in the
    // interface's language; numbers are shown as they are.
    void statusRowsInTheInterfacesLanguage_data()
    {
        // Each row gives whether English translations are installed, the row index, the text the
        // manager would store (taken from SkyvaneManager's helpers), and the text the label must
        // show.
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fix quality of the UM98X")
            << true << 2 << SkyvaneManager::um98xFixQualityText(1) << "Single point";
        QTest::newRow("fix quality of the TX518")
            << true << 2 << SkyvaneManager::tx518FixQualityText(1) << "Single point";
        QTest::newRow("positioning mode") << true << 14 << SkyvaneManager::um98xModeText('A') << "Autonomous";
        QTest::newRow("navigation status") << true << 15 << SkyvaneManager::tx518NavigationStatusText('S') << "Safe";
        QTest::newRow("a number stays") << true << 7 << "12"
                                        << "12";
        QTest::newRow("Chinese interface") << false << 15 << SkyvaneManager::um98xNavigationStatusText('S') << "安全";
    }
    void statusRowsInTheInterfacesLanguage()
    {
        QFETCH(bool, english);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // Held only for this test's scope; left null, the interface stays Chinese.
        std::unique_ptr<UiTest::EnglishTranslations> translations;
        if (english)
            translations = std::make_unique<UiTest::EnglishTranslations>();
        ReceiverCNR w;
        QMap<int, QString> rows{{row, value}};
        QMutex lock;
        w.setInfoSource(&rows, &lock);
        w.UpdateInfo();
        QCOMPARE(w.valueLabel(row)->text(), shown);
        // Cleared before rows and lock go out of scope; w, declared earlier, is destroyed after
        // them.
        w.clearInfoSource(&rows);
    }

    void hexText_data()
    {
        // Worked cases: "0aFF10" gives 0a ff 10 regardless of case; in "a 1b" the space closes the
        // lone digit a as 0a, then 1b follows; "12345" gives 12 34 and drops the trailing 5;
        // "zz1g" reads z and g as 0, giving 00 10; spaces alone give an empty array.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pairs") << "0aFF10" << QByteArray::fromHex("0aff10");
        QTest::newRow("space ends a single digit") << "a 1b" << QByteArray::fromHex("0a1b");
        QTest::newRow("digit left at the end dropped") << "12345" << QByteArray::fromHex("1234");
        QTest::newRow("other characters count as 0") << "zz1g" << QByteArray::fromHex("0010");
        QTest::newRow("spaces only") << "   " << QByteArray();
    }
    void hexText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ReceiverCNR::HexStringToBytes(text), bytes);
    }

    // The window the system uses, bound by the manager: commands reach the simulated receiver
    // byte for byte, its data fill the rows, and the output switch stops and restarts the relay.
    void boundWindowAgainstTheSimulator()
    {
        Bench bench;
        // The simulator must be up before the manager connects; CPCI makes the warm command
        // "RESET" and shows the cold button.
        QVERIFY(bench.start());
        ConfigSetting::instance()->configMode = QStringLiteral("CPCI");
        SkyvaneManager manager;
        // The shared window that the manager binds, not a fresh one as in the tests above.
        ReceiverCNR* w = ReceiverCNR::Instance();
        w->show();
        // A quality-2 GGA with differential age 1.5 and station 23, so the differential rows get
        // values.
        bench.sim.relay().setStream(nmea("GPGGA,092750.000,5321.6802,N,00630.3372,W,2,8,1.03,61.7,M,55.2,M,1.5,23"));
        QTest::mouseClick(child<QPushButton>(*w, "pbn_output"), Qt::LeftButton);
        // Station 23 is shown as "0023". Row 3 converts 5321.6802 (degrees, then minutes) to 53 +
        // 21.6802/60 = 53.36133667.
        QVERIFY(waitFor(&manager, SIGNAL(UpdateInfo()), [&] { return w->valueLabel(10)->text() == "0023"; }));
        // The button text is checked only after the transport reports its status, because the text
        // follows that report.
        QVERIFY(waitFor(ReceiverDataTransportManager::Instance(), SIGNAL(transport_status_change(bool)),
                        [&] { return w->outputOn(); }));
        QCOMPARE(child<QPushButton>(*w, "pbn_output")->text(), QStringLiteral("关闭输出"));
        QCOMPARE(w->valueLabel(3)->text(), QStringLiteral("53.36133667, N"));
        QQuickItem* chart = w->chartView()->rootObject();
        QVERIFY(chart);
        // The chart's "current" property is true while the receiver's data are fresh.
        QVERIFY(chart->property("current").toBool());

        // A byte count taken before sending, so only bytes that arrive after it are matched.
        int mark = bench.receivedSoFar();
        child<QCheckBox>(*w, "checkBox_newline")->setChecked(true);
        child<QLineEdit>(*w, "lineEdit_command")->setText(QStringLiteral("log gpgsv ontime 1"));
        QTest::mouseClick(child<QPushButton>(*w, "pbn_send"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(*w, "pbn_warmStart"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(*w, "pbn_coldStart"), Qt::LeftButton);
        // The three commands arrive in click order byte for byte; for CPCI the warm start is
        // "RESET\r\n".
        QVERIFY(bench.receiverGot(mark, "log gpgsv ontime 1\r\nRESET\r\nRESET ALL\r\n"));

        // A quality-1 fix greys the differential rows.
        bench.sim.relay().send(nmea("GPGGA,092751.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,"));
        // The quality-1 sentence leaves the age and station fields empty, so rows 9 and 10 fall
        // back to "--" on grey.
        QVERIFY(waitFor(&manager, SIGNAL(UpdateInfo()), [&] { return w->valueLabel(10)->text() == "--"; }));
        QCOMPARE(w->valueLabel(9)->text(), QStringLiteral("--"));
        QCOMPARE(w->valueLabel(9)->styleSheet(), QStringLiteral("background-color:grey;color:white;"));
        // The receiver goes quiet: its last values stay but no longer look live.
        QTRY_COMPARE_WITH_TIMEOUT(w->valueLabel(3)->styleSheet(), QStringLiteral("background-color:grey;color:white;"),
                                  TestTime::ms(10000));
        // Going grey keeps the last latitude text.
        QCOMPARE(w->valueLabel(3)->text(), QStringLiteral("53.36133667, N"));
        // The bars go grey with the rows.
        QVERIFY(!chart->property("current").toBool());

        // Output off: the relay goes down and the button offers to switch on again.
        QTest::mouseClick(child<QPushButton>(*w, "pbn_output"), Qt::LeftButton);
        // Waits for the transport's report that output is off before checking the button and the
        // relay.
        QVERIFY(waitFor(ReceiverDataTransportManager::Instance(), SIGNAL(transport_status_change(bool)),
                        [&] { return !w->outputOn(); }));
        QCOMPARE(child<QPushButton>(*w, "pbn_output")->text(), QStringLiteral("打开输出"));
        // With output off, the transport stops listening and the manager's parser stops parsing.
        QVERIFY(!ReceiverDataTransportManager::Instance()->isListening());
        QVERIFY(!manager.parser()->isParsing());
        QVERIFY(!chart->property("current").toBool());

        // Closing hides the window and tells the main window.
        QSignalSpy closed(w, &ReceiverCNR::closed);
        // close() returns true but only hides the shared window, and emits closed exactly once.
        QVERIFY(w->close());
        QCOMPARE(closed.size(), 1);
        QVERIFY(w->isHidden());
        ProtocolManager::instance()->DisConnectTcp();
    }
};

QTEST_MAIN(tst_ReceiverCNR)
#include "tst_ReceiverCNR.moc"
