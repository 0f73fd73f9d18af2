/*
 * Tests the status log panel SystemLog, plus two small helpers: SimpleDropEvent's conversion of
 * dropped text into paths, and the SimpleMouseEvent filter. Lines go in through
 * slot_PrintSystemInfo, the result slots, or FileLogger. They are read back from the panel's
 * QTextBrowser document, one block per line numbered from 0, to check text, colour, scrolling and
 * the line limit. A TestAppDir is made once before any test. Cases that go through FileLogger wait
 * for its queued signal and then process events so the panel's slot has run before the text is
 * read.
 */
#include <UiTestSupport.h>

#include <FileLogger.h>
#include <SimpleDropEvent.h>
#include <SimpleMouseEvent.h>
#include <SystemLog.h>

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThread>
#include <QtTest>

#include <memory>

// The status log panel, and the two event filters the pages install.
class tst_SystemLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;

    // A line's colour is taken from the character format of the first fragment of its block, so
    // only the colour of its first characters is checked.
    static QColor colourOfLine(SystemLog& log, int line)
    {
        const QTextBlock block = log.textBrowser()->document()->findBlockByNumber(line);
        return block.begin().fragment().charFormat().foreground().color();
    }
    static QString line(SystemLog& log, int n) { return log.textBrowser()->document()->findBlockByNumber(n).text(); }

private slots:
    // Created once before the first test and kept for the whole run.
    void initTestCase() { m_app = std::make_unique<TestAppDir>(); }

    // Levels are plain ints cast to FileLogger::LogType. The row with 9, outside the named levels,
    // checks that an unknown level falls back to black, like info.
    void linesColouredByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("debug") << 0 << QColor(Qt::gray);
        QTest::newRow("info") << 1 << QColor(Qt::black);
        QTest::newRow("error") << 2 << QColor(Qt::red);
        QTest::newRow("warning") << 3 << QColor(255, 153, 0);
        QTest::newRow("unknown level") << 9 << QColor(Qt::black);
    }
    void linesColouredByLevel()
    {
        QFETCH(int, level);
        QFETCH(QColor, colour);
        SystemLog log;
        log.slot_PrintSystemInfo(FileLogger::Error, "before");
        log.slot_PrintSystemInfo(FileLogger::LogType(level), "the line");
        QCOMPARE(line(log, 1), QStringLiteral("the line"));
        QCOMPARE(colourOfLine(log, 1), colour);
        QCOMPARE(colourOfLine(log, 0), QColor(Qt::red));
    }

    // Each row is text that rich-text rendering would interpret as tags or entities; the panel
    // must keep it character for character.
    void lineIsNeverMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold tag") << "<b>录制</b> done";
        QTest::newRow("entity") << "a &amp; b &lt;c&gt;";
        QTest::newRow("table") << "<table><tr><td>x</td></tr></table>";
        QTest::newRow("image") << "<img src=\"file:///etc/passwd\">";
    }
    void lineIsNeverMarkup()
    {
        QFETCH(QString, text);
        SystemLog log;
        log.slot_PrintSystemInfo(FileLogger::Info, text);
        QCOMPARE(log.textBrowser()->toPlainText(), text);
    }

    void resultLinesKeepTheLastColour()
    {
        SystemLog log;
        log.slot_PrintSystemInfo(FileLogger::Warning, "warn");
        // The result slots write fixed messages without a level. Every line, these included, is
        // expected in the warning's orange, so a result line takes the colour of the line before
        // it.
        log.slot_SetIP(true);
        log.slot_SetIP(false);
        // The four codes 0 to 3 yield only three lines in the expected text, so one of them adds
        // nothing to the panel.
        log.slot_SetCustomFreq(0);
        log.slot_SetCustomFreq(1);
        log.slot_SetCustomFreq(2);
        log.slot_SetCustomFreq(3);
        const QStringList expected{"warn",
                                   "设置IP地址、子网掩码、网关成功!!",
                                   "设置IP地址、子网掩码、网关失败!!",
                                   "写入自定义频段成功",
                                   "写入自定义频段失败",
                                   "权限不足，写入自定义频段失败"};
        QCOMPARE(log.textBrowser()->toPlainText(), expected.join('\n'));
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(colourOfLine(log, i), QColor(255, 153, 0));
    }

    // The panel shows the newest line unless the user scrolled up to read, and keeps only the
    // newest lines of a long session.
    void followsTheNewestLineUnlessScrolledUp()
    {
        // The panel is shown and exposed so the vertical scroll bar gets a real range.
        SystemLog log;
        log.resize(400, 200);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QScrollBar* bar = log.textBrowser()->verticalScrollBar();
        // 200 long lines wrap in the 400 pixel wide panel, making the document taller than the
        // view.
        for (int i = 0; i < 200; ++i)
            log.slot_PrintSystemInfo(
                FileLogger::Info,
                QStringLiteral("[2026/12/09 04:36:24.003][INFO]第 %1 行，一条足够长以致在窄面板中换行的日志").arg(i));
        // QTRY is used because the document layout and scroll range can settle only after events
        // run.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Moving to the middle stands for the user reading older lines; the 50 lines that follow
        // must leave the position untouched.
        bar->setValue(bar->maximum() / 2);
        const int reading = bar->value();
        for (int i = 0; i < 50; ++i)
            log.slot_PrintSystemInfo(FileLogger::Info, QStringLiteral("更多 %1").arg(i));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), reading);
        // Back at the bottom, following resumes with the next line.
        bar->setValue(bar->maximum());
        log.slot_PrintSystemInfo(FileLogger::Info, QStringLiteral("最新"));
        QTRY_COMPARE(bar->value(), bar->maximum());

        log.hide();
        // After kMaxLines + 10 more lines only kMaxLines blocks remain, and the last one is
        // kMaxLines + 9, so the oldest lines are dropped from the top.
        for (int i = 0; i < SystemLog::kMaxLines + 10; ++i)
            log.slot_PrintSystemInfo(FileLogger::Debug, QString::number(i));
        QTextDocument* doc = log.textBrowser()->document();
        QCOMPARE(doc->blockCount(), SystemLog::kMaxLines);
        QCOMPARE(doc->lastBlock().text(), QString::number(SystemLog::kMaxLines + 9));
    }

    void loggerLinesFromAnyThreadArrive()
    {
        SystemLog log;
        QueuedSignalSpy logged(FileLogger::instance(), &FileLogger::MessageLogged);
        // The message is logged from a thread other than the panel's; waitCount returns once
        // MessageLogged has been delivered, and processEvents then lets the panel's slot run.
        QThread* worker = QThread::create([] { FileLogger::LogMessage(FileLogger::Error, "from a worker"); });
        worker->start();
        QVERIFY(UiTest::waitCount(logged, 1));
        worker->wait();
        delete worker;
        QCoreApplication::processEvents();
        // The panel prefixes the message with the level tag "[ERROR]".
        QVERIFY2(log.textBrowser()->toPlainText().endsWith("[ERROR]from a worker"),
                 qPrintable(log.textBrowser()->toPlainText()));
        log.slot_SetIP(true);
        QVERIFY(log.textBrowser()->toPlainText().endsWith("设置IP地址、子网掩码、网关成功!!"));
        const QTextBrowser* browser = log.textBrowser();
        // The browser offers no context menu.
        QCOMPARE(browser->contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(log.windowTitle(), QStringLiteral("系统状态"));
    }

    // The panel shows a logged line in the interface's language; the log file keeps it as
    // written, whatever the language.
    void lineInTheInterfacesLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<LogText>("line");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        // QT_TRANSLATE_NOOP marks the Chinese source for the FileLogger context without
        // translating it; arg(12) fills %1.
        const LogText count = LogText(QT_TRANSLATE_NOOP("FileLogger", "获取到记录列表，记录总数:%1")).arg(12);
        QTest::newRow("Chinese interface") << false << count << "获取到记录列表，记录总数:12"
                                           << "获取到记录列表，记录总数:12";
        QTest::newRow("English interface") << true << count << "获取到记录列表，记录总数:12"
                                           << "Record list received, records in total: 12";
        QTest::newRow("link lost") << true << LogText(QT_TRANSLATE_NOOP("FileLogger", "设备网络连接断开，等待重连"))
                                   << "设备网络连接断开，等待重连"
                                   << "Link to the instrument lost, waiting to reconnect";
        // The reason is a LogText of its own passed as an argument, so it is translated separately
        // and the English line shows both parts translated.
        QTest::newRow("failure reason within the line")
            << true
            << LogText(QT_TRANSLATE_NOOP("FileLogger", "传输通道 %1 %2"))
                   .arg(2)
                   .arg(LogText(QT_TRANSLATE_NOOP("FileLogger", "采集卡断开")))
            << "传输通道 2 采集卡断开"
            << "Transfer channel 2: card disconnected";
    }
    void lineInTheInterfacesLanguage()
    {
        QFETCH(bool, english);
        QFETCH(LogText, line);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        // English translations exist only for English rows and stay installed until the test ends,
        // which covers both the logging and the reading.
        std::unique_ptr<UiTest::EnglishTranslations> translations;
        if (english)
            translations = std::make_unique<UiTest::EnglishTranslations>();
        SystemLog log;
        QueuedSignalSpy logged(FileLogger::instance(), &FileLogger::LineLogged);
        FileLogger::LogMessage(FileLogger::Warning, line);
        QVERIFY(UiTest::waitCount(logged, 1));
        QCoreApplication::processEvents();
        QVERIFY2(log.textBrowser()->toPlainText().endsWith("[WARNING]" + shown),
                 qPrintable(log.textBrowser()->toPlainText()));
        QFile file(FileLogger::instance()->currentFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Whatever the interface language, the file keeps the line as written, ended by CR LF and
        // stored as UTF-8.
        QVERIFY(file.readAll().endsWith(("[WARNING]" + written + "\r\n").toUtf8()));
    }

    void droppedTextBecomesLocalPaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        // File URLs become local paths, with %20 decoded and CR LF endings accepted. Text without
        // URLs is split into its non-empty lines, and empty text gives no paths.
        QTest::newRow("windows paths") << "file:///C:/data/a.dat\nfile:///C:/data/b.dat\n"
                                       << QStringList{"C:/data/a.dat", "C:/data/b.dat"};
        QTest::newRow("linux paths, uri-list line ends") << "file:///tmp/a.zip\r\nfile:///home/u/b%20c.zip\r\n"
                                                         << QStringList{"/tmp/a.zip", "/home/u/b c.zip"};
        QTest::newRow("no url") << "plain one\n\nplain two" << QStringList{"plain one", "plain two"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void droppedTextBecomesLocalPaths()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QCOMPARE(SimpleDropEvent::pathsOf(text), paths);
    }

    void mouseFilterReportsAndPassesOn()
    {
        QWidget watched;
        QList<QPair<int, int>> seen;
        // The callback receives the watched object and each mouse event it sees.
        SimpleMouseEvent filter(&watched, [&](QObject* owner, const QMouseEvent& e) {
            QCOMPARE(owner, &watched);
            seen << qMakePair(int(e.type()), int(e.button()));
        });
        watched.installEventFilter(&filter);
        QTest::mouseDClick(&watched, Qt::LeftButton);
        QVERIFY(seen.contains(qMakePair(int(QEvent::MouseButtonDblClick), int(Qt::LeftButton))));
        QTest::mousePress(&watched, Qt::RightButton);
        QVERIFY(seen.contains(qMakePair(int(QEvent::MouseButtonPress), int(Qt::RightButton))));
        // A key event reaches the filter but not the callback, so only mouse events are reported.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        const int before = seen.size();
        QCoreApplication::sendEvent(&watched, &key);
        QCOMPARE(seen.size(), before);
    }
};

QTEST_MAIN(tst_SystemLog)
#include "tst_SystemLog.moc"
