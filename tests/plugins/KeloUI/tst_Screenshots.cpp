/*
 * Drives the application's windows, pages and dialogs into chosen states and saves a picture of
 * each, checking that every picture has many colours; cleanup then runs verifyNothingClipped after
 * every test. Each test builds its own windows, often against a simulated instrument listening on
 * a free local port. It feeds data in through the shared singletons and signals the pages read
 * from (ProtocolManager, RecordAssist, RunStatus, ConfigSetting) and then captures. A modal
 * question blocks its caller, so a zero-delay timer queued just before the blocking call finds the
 * dialog, captures it and answers it by key; messages that do not block are captured and dismissed
 * by captureMessages. Because those singletons outlive each test, tests that change the variant,
 * port, save path or record list put them back before returning.
 */
#include <FirstConnection.h>
#include <UiTestSupport.h>

#include <BackupList.h>
#include <BootScreen.h>
#include <CPCIDB9.h>
#include <CollectHandler.h>
#include <ConfigSetting.h>
#include <ExtProtocolDevice.h>
#include <Extend518.h>
#include <FileLogger.h>
#include <InstrumentSim.h>
#include <MainWindowUnderTest.h>
#include <MaskWidget.h>
#include <MessageDialog.h>
#include <OutputPowerAtten.h>
#include <ParamConfig.h>
#include <PlayBackSet.h>
#include <ProtocolManager.h>
#include <RecordAssist.h>
#include <RecordManager.h>
#include <RecordText.h>
#include <RunStatus.h>
#include <RunWords.h>
#include <SceneManagerForm.h>
#include <StyleSheetLoader.h>
#include <SystemSet2.h>
#include <TestTime.h>
#include <TimeSeletor.h>
#include <TransferWords.h>
#include <Tumbler.h>
#include <TumblerDateTime.h>
#include <UiFonts.h>
#include <WindowPlacement.h>
#include <WindowPresenter.h>

#include <DeviceAbout.h>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <CollectSet.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <utility>

// Pictures of what a person sees, written to <build>/test-output. Under a real display
// (xvfb-run with QT_QPA_PLATFORM=xcb) the whole screen is captured as well.
class tst_Screenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // setUp fills it in initTestCase and returns the application directory kept in m_app; its
    // language field decides which Cancel text the file dialog test expects.
    UiTest::Screenshots m_shots;
    UiTest::RealDialogs m_real; // the pictures show the messages themselves

    // Pictures of each message as it comes up, answered one after another.
    void captureMessages(const QString& name, int count)
    {
        // Each pass waits up to ten seconds for a visible MessageDialog, so messages that come one
        // after another are taken in the order they appear; with count 3 the pictures are name-1,
        // name-2 and name-3, with count 1 just name.
        for (int i = 1; i <= count; ++i) {
            QWidget* dialog = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((dialog = UiTest::visibleWindows("MessageDialog").value(0)) != nullptr,
                                     TestTime::ms(10000));
            // Waits for the window to be exposed and lets pending events run, so the picture shows
            // the dialog fully painted.
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(
                m_shots.captureTranslated(dialog, count == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(i))));
            // The QPointer turns null only once the dialog object is destroyed, so the wait below
            // ends when the click has closed and deleted it, not merely hidden it.
            QPointer<QWidget> guard(dialog);
            // The first button of the child named buttonBox answers the message; every
            // MessageDialog captured here must have that child.
            dialog->findChild<QDialogButtonBox*>("buttonBox")->buttons().first()->click();
            QTRY_VERIFY(guard.isNull());
        }
        // Ends only when no MessageDialog is left showing, so the next step never captures a
        // leftover.
        QTRY_VERIFY(UiTest::visibleWindows("MessageDialog").isEmpty());
    }

private slots:
    // QtTest calls this after every test function, so the clipping check covers each test's
    // pictures.
    void cleanup() { m_shots.verifyNothingClipped(); }

    void initTestCase()
    {
        // WithThemes is passed to setUp, which returns the application directory; m_app keeps that
        // directory for the whole run because it is released only with the test object.
        m_app = m_shots.setUp(UiTest::Screenshots::WithThemes);
        // A server listening on port 0 is given a free port; the probe closes when this function
        // returns, so the stored NetworkPort is a free port that this test serves only after a
        // test replaces it with a simulator's port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ConfigSetting::instance()->SetInit(ConfigKey::NetworkPort, probe.serverPort());
        // CPCI is the variant every test returns to; the tests that switch to 518 or LEO set it
        // back at their end.
        ConfigSetting::instance()->configMode = "CPCI";
    }

    void chineseTextsUseAnInstalledCjkFont()
    {
        // After the substitutes are installed, the family the pages ask for must resolve to one
        // whose name contains CJK; on failure the message shows the family actually picked.
        UiFonts::installSubstitutes();
        QVERIFY2(!UiFonts::substitute().isEmpty(), "no CJK font installed");
        QLabel label(QStringLiteral("采集回放仪控制软件"));
        label.setFont(QFont(QStringLiteral("微软雅黑"), 12));
        QVERIFY2(QFontInfo(label.font()).family().contains("CJK"), qPrintable(QFontInfo(label.font()).family()));
    }

    void bootScreenThenMainWindowThenDialog()
    {
        // Constructing the main window brings up the boot screen singleton, which must be visible
        // before anything else is done.
        MainWindowUnderTest w;
        BootScreen* boot = BootScreen::instance();
        QVERIFY(boot->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(boot));
        QVERIFY(UiTest::hasManyColours(m_shots.capture(boot, "boot-screen")));
        // The address page, the longest address whole: the field does not scroll its start away.
        boot->findChild<QToolButton*>("pbn_setIP")->click();
        // The address field is filled with the widest dotted address, 15 characters, and its old
        // text is kept to be put back afterwards.
        auto* field = boot->findChild<QLineEdit*>("lineEdit_IP");
        const QString ip = field->text();
        field->setText(QStringLiteral("255.255.255.255"));
        QVERIFY(UiTest::hasManyColours(m_shots.capture(boot, "boot-screen-address")));
        // The cursor's x is read from the input-method rectangle, once at the end of the text and
        // once at its start.
        const auto cursorX = [field] { return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(); };
        const int end = cursorX();
        field->setCursorPosition(0);
        // repaint makes the field redo its horizontal scrolling for the new cursor position before
        // it is measured again.
        field->repaint();
        // When the field shows the whole text, the two cursor positions lie exactly one text width
        // apart: for a text 120 px wide, end minus start is 120. If the start had scrolled out of
        // view, the difference would not match.
        QCOMPARE(end - cursorX(), field->fontMetrics().horizontalAdvance(field->text()));
        field->setText(ip);

        // The boot screen is closed by hand and the wait for a connection is skipped, so the main
        // window shows without an instrument.
        boot->close();
        w.OnSkipWaitingConnect();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "main-window")));

        QImage withDialog;
        // QuestionSafe below blocks until it is answered, so this zero-delay timer fires from
        // inside its wait: it checks that the mask is up behind the dialog, captures the dialog
        // into withDialog and answers with Return on whichever widget has focus.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = UiTest::visibleWindows("MessageDialog").value(0);
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QVERIFY(MaskWidget::instance()->isVisible());
            (void)QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 3000); // the focus shows once active
            withDialog = m_shots.captureTranslated(dialog, "exit-question");
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        // Translates in the MainWindow context, so the title and button texts match the main
        // window's own translations.
        auto text = [](const char* source) { return QCoreApplication::translate("MainWindow", source); };
        // Asked during an upload: it says what 不停止退出 does to the PC's side of it.
        QCOMPARE(MessageDialog::QuestionSafe(text("退出"), RunWords::quitQuestion(SystemState::Uploading), 4,
                                             {text("停止并退出"), text("不停止退出"), text("取消")}, 2),
                 2);
        // withDialog is filled inside the timer, so its colours can only be checked after
        // QuestionSafe has returned; Return gave back 2, the index passed last.
        QVERIFY(UiTest::hasManyColours(withDialog));
    }

    void mainWindowOnEveryPage()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        // Each picture is named after the object name of the page the stack shows after the click,
        // so a button that opened the wrong page yields a picture under that other page's name.
        for (const char* name : {"pbn_collectSet", "pbn_playbackSet", "pbn_recordmanager", "pbn_systemSet"}) {
            QTest::mouseClick(w.findChild<QToolButton*>(name), Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(
                m_shots.capture(&w, QStringLiteral("page-") + w.pageStack()->currentWidget()->objectName())));
        }
    }

    // The longest texts the pages show, each whole in its dialog.
    void messagesWithTheirLongestTexts()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        QTest::mouseClick(w.findChild<QToolButton*>("pbn_systemSet"), Qt::LeftButton);
        // The system-settings button leaves a DeviceAbout on the stack; its SystemSet2 holds the
        // self-check, clear and open-folder controls used below.
        auto* about = qobject_cast<DeviceAbout*>(w.pageStack()->currentWidget());
        QVERIFY(about);
        // A self-check with every fault on four boards: one message.
        SelfCheckReport check(4);
        for (int card = 1; card <= 4; ++card)
            check.add(card, 7);
        about->GetSystemSet2()->tellCheck(check);
        captureMessages(QStringLiteral("message-self-check"), 1);
        // on_ptn_clear_clicked asks its question and blocks, so the capture and the Return answer
        // are queued first and run inside that wait.
        QTimer::singleShot(0, [this] {
            QWidget* dialog = UiTest::visibleWindows("MessageDialog").value(0);
            QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
            (void)QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 3000); // the focus shows once active
            m_shots.capture(dialog, "question-clear-all");
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        // invokeMethod reaches the slot by name through the meta-object and returns false, failing
        // the test, if no invokable of that name exists.
        QVERIFY(QMetaObject::invokeMethod(about->GetSystemSet2(), "on_ptn_clear_clicked"));

        // Four boards with SoftBuild 3, 4, 5 and 6, so each row of the version message differs.
        DeviceInfo info;
        info.ChannelNum = 4;
        for (int i = 0; i < 4; ++i) {
            DeviceBoardInfo b;
            b.SoftMajor = 1;
            b.SoftMinor = 2;
            b.SoftBuild = qint16(3 + i);
            b.HardwareVersion = 0x00020001;
            b.FpgaMajor = 1;
            b.FpgaMinor = 0x2;
            b.FpgaBuild = 0x1a;
            info.Boards << b;
        }
        info.BoardNum = 4;
        about->slot_update_device_info(info);
        about->findChild<QPushButton*>("pushButton_showHardVer")->click();
        captureMessages(QStringLiteral("message-card-versions"), 1);
        // No program opens folders: 打开路径 says so, with the path.
        QDesktopServices::setUrlHandler("file", this, "noSuchSlot");
        about->GetSystemSet2()->findChild<QLineEdit*>("txt_CurrentPath")->setText(m_app->root());
        about->GetSystemSet2()->findChild<QPushButton*>("pbn_OpenPath")->click();
        captureMessages(QStringLiteral("message-open-folder"), 1);
        QDesktopServices::unsetUrlHandler("file");

        QTest::mouseClick(w.findChild<QToolButton*>("pbn_recordmanager"), Qt::LeftButton);
        auto* records = qobject_cast<RecordManager*>(w.pageStack()->currentWidget());
        QVERIFY(records);
        // The saved path is kept, then pointed at a folder that does not exist so the upload stops
        // at its path message; the old value is restored straight after.
        const QVariant path = ConfigSetting::instance()->GetInit(ConfigKey::DataSavePath);
        ConfigSetting::instance()->SetInit(ConfigKey::DataSavePath, m_app->root() + "/no-such-folder");
        QVERIFY(QMetaObject::invokeMethod(records, "on_ptn_Upload_clicked"));
        captureMessages(QStringLiteral("message-data-path"), 1);
        ConfigSetting::instance()->SetInit(ConfigKey::DataSavePath, path);

        // Uploading again over a complete local copy: what the question says of the copy, and the
        // notice when the link then drops.
        auto page = [](const char* source) { return QCoreApplication::translate("RecordManager", source); };
        const QString name = QStringLiteral("20231114221320");
        // Queued before QuestionSafe blocks, so it runs inside the question's wait, captures the
        // question and answers with Return.
        QTimer::singleShot(0, [this] {
            QWidget* dialog = UiTest::visibleWindows("MessageDialog").value(0);
            QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
            (void)QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 3000);
            QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(dialog, "question-upload-again")));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        // The texts come from the RecordManager translations, so a translated run shows the page's
        // own wording; Return gives back 1, the index passed last.
        QCOMPARE(MessageDialog::QuestionSafe(page("上传确认"),
                                             page("记录 %1 已完成上传，是否重新上传?").arg(name) + QLatin1Char('\n')
                                                 + page("重新上传的数据先另存，全部传完后才替换本地现有的完整副本；"
                                                        "未传完或被停止时，现有副本保持不变、仍可使用。"),
                                             4, {page("是"), page("否")}, 1),
                 1);
        // A nested reason, card 2 followed by the disconnect text, both marked for the FileLogger
        // context and translated only when the message is built.
        const LogText reason = LogText(QT_TRANSLATE_NOOP("FileLogger", "采集卡 %1：%2"))
                                   .arg(2)
                                   .arg(LogText(QT_TRANSLATE_NOOP("FileLogger", "采集卡断开")));
        // The failed re-upload notice carries the reason plus the line saying that this record's
        // local copy is kept; the download and link-lost variants follow, one picture each.
        MessageDialog::ShowWord(
            TransferWords::ended(true, TransferWords::End::Failed,
                                 reason.translated() + QLatin1Char('\n') + TransferWords::copyKept(name), false));
        captureMessages(QStringLiteral("message-upload-again-failed"), 1);
        // The three ends of a download, and an upload the link dropped under, each in its words.
        MessageDialog::ShowWord(TransferWords::ended(false, TransferWords::End::Complete));
        captureMessages(QStringLiteral("message-download-complete"), 1);
        MessageDialog::ShowWord(TransferWords::ended(false, TransferWords::End::Failed, reason.translated()));
        captureMessages(QStringLiteral("message-download-failed"), 1);
        MessageDialog::ShowWord(TransferWords::ended(true, TransferWords::End::LinkLost));
        captureMessages(QStringLiteral("message-upload-link-lost"), 1);
    }

    // Qt's own file dialog, as the update page opens it, speaks the pages' language.
    void fileDialogInChinese()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        QFileDialog dialog(&w, QStringLiteral("选择一个更新ZIP包"), m_app->root(), QStringLiteral("ZIP压缩包(*.zip)"));
        // Without the native dialog Qt builds the file dialog from its own widgets, so findChild
        // can reach the button box and the picture shows Qt's own texts.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box);
        // In English the pages leave Qt's own texts in English.
        if (m_shots.language.isEmpty())
            QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        else
            QVERIFY(!box->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&dialog, QStringLiteral("file-dialog"))));
        dialog.close();
    }

    void deviceInformationPageWithItsLog()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        QTest::mouseClick(w.findChild<QToolButton*>("pbn_systemSet"), Qt::LeftButton);
        QCOMPARE(w.pageStack()->currentWidget()->objectName(), QStringLiteral("DeviceAbout"));
        // One entry per level, Info, Warning, Error and Debug; the Error entry carries text that
        // looks like markup, so the picture shows how the log renders it.
        FileLogger::LogMessage(FileLogger::Info, QStringLiteral("获取设备信息"));
        FileLogger::LogMessage(FileLogger::Warning, QStringLiteral("心跳回包注册状态失败"));
        FileLogger::LogMessage(FileLogger::Error, QStringLiteral("<b>不是标记</b> 网络发送失败"));
        FileLogger::LogMessage(FileLogger::Debug, QStringLiteral("调试信息"));
        // Lets queued events run, so the new log entries reach the page before the picture.
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "device-information")));
    }

    void recordManagerWithRecordsAndAnUpload()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        QTest::mouseClick(w.findChild<QToolButton*>("pbn_recordmanager"), Qt::LeftButton);
        auto* page = qobject_cast<RecordManager*>(w.pageStack()->currentWidget());
        QVERIFY(page);
        ProtocolManager* pm = ProtocolManager::instance();
        // Three bands keyed 1, 2 and 9; only key 9 has its last field true. The records below
        // refer to bands by these keys through Freq1/Num and Freq2/Num.
        pm->freqBands.insert(1, FreqBand{QStringLiteral("GPS_L1"), 1575420000, 0xFF, false});
        pm->freqBands.insert(2, FreqBand{QStringLiteral("BDS_B1I"), 1561098000, 0xFF, false});
        pm->freqBands.insert(9, FreqBand{QStringLiteral("自定义1"), 1600000000, 0xFF, true});
        // The shared record list is emptied and refilled here and cleared again at the end, since
        // the playback page reads the same list.
        QList<RecordEx>& list = RecordAssist::instance()->Records;
        list.clear();
        // Six records an hour apart: i = 3 is the one not available, even i have 8 bits and one
        // band, odd i have 4 bits and two bands, and only i = 5 lists band 9 second. For i = 5,
        // Duration is 95 + 3000 = 3095 and Size is 700 + 4500 = 5200.
        for (int i = 0; i < 6; ++i) {
            RecordEx r;
            r.SetRecordValue("Name", 1704110400u + 3600u * uint(i));
            r.SetRecordValue("StartTime", 1704110400u + 3600u * uint(i));
            r.SetRecordValue("Duration", 95 + 600 * i);
            r.SetRecordValue("Size", 700 + 900 * i);
            r.SetRecordValue("Available", i != 3);
            r.SetRecordValue("Bit", i % 2 ? 4 : 8);
            r.SetRecordValue("FreqNum", 1 + i % 2);
            r.setSectionValue("Freq1", "Num", 1);
            r.setSectionValue("Freq2", "Num", i == 5 ? 9 : 2);
            r.SetRecordValue("Remark", QStringLiteral("外场测试 %1").arg(i + 1));
            // BuildIndex runs after every value is set and before the record is copied into the
            // list.
            r.BuildIndex();
            list << r;
        }
        // The page reads the list just filled; row 5, the record that uses band 9, is selected,
        // and the progress call puts an upload in mid-course on screen.
        page->slot_RecordListReady();
        page->findChild<QTableView*>("tabel_Device")->selectRow(5);
        page->slot_Upload_Dwonload_UpdateProgress(42, 87.25);
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "record-manager")));
        // The note editor comes up as a MessageDialog child of the main window; it is captured and
        // then dismissed with reject.
        QVERIFY(QMetaObject::invokeMethod(page, "on_ptn_changenote_clicked"));
        auto* note = w.findChild<MessageDialog*>();
        QVERIFY(note && QTest::qWaitForWindowExposed(note));
        QVERIFY(UiTest::hasManyColours(m_shots.capture(note, "record-note")));
        note->reject();
        // The delete questions name the records as the list shows them; Return answers no.
        for (const char* shot : {"question-delete-one", "question-delete-several"}) {
            // For the several-records question, selection mode is switched on and every row is
            // selected first; the one-record question uses the row 5 selected earlier.
            if (QByteArray(shot).endsWith("several")) {
                page->findChild<QPushButton*>("ptn_selectmode")->click();
                for (int row = 0; row < list.size(); ++row)
                    page->findChild<QTableView*>("tabel_Device")->selectRow(row);
            }
            // The question blocks inside on_ptn_Delete_clicked, so the capture and the Return
            // answer are queued before it; shot is captured by value because the loop variable
            // changes.
            QTimer::singleShot(0, [this, shot] {
                QWidget* dialog = UiTest::visibleWindows("MessageDialog").value(0);
                QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
                (void)QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 3000);
                QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(dialog, shot)));
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            });
            QVERIFY(QMetaObject::invokeMethod(page, "on_ptn_Delete_clicked"));
        }
        // Clicks the select-mode button once more after both delete questions.
        page->findChild<QPushButton*>("ptn_selectmode")->click();
        // The resume question: 是 (go on, the data kept) on the left, as in every question.
        QTimer::singleShot(0, [this] {
            QWidget* dialog = UiTest::visibleWindows("MessageDialog").value(0);
            QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
            (void)QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 3000);
            QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(dialog, "question-resume")));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        });
        // Sizes are given in bytes: 1006 MiB is 1,054,867,456 and 1792 MiB is 1,879,048,192, and
        // the ull makes the last multiplication 64-bit. Escape gives back 0, the index passed
        // last.
        QCOMPARE(MessageDialog::QuestionSafe(QCoreApplication::translate("RecordManager", "上传确认"),
                                             RecordText::resumeQuestion(QStringLiteral("20240101200000"),
                                                                        1006 * 1024 * 1024ull, 1792 * 1024 * 1024ull),
                                             4,
                                             {MessageDialog::buttonText(QDialogButtonBox::Yes),
                                              MessageDialog::buttonText(QDialogButtonBox::No)},
                                             0),
                 0);
        // A question on another page, answered; then the local list over the main window, which
        // the mask dims: on screen, in every strip of the main window the list leaves in sight,
        // as the list comes up, and still once a question over the list was answered.
        const auto answer = [] {
            // Queues Escape for the next MessageDialog and then asks a throwaway question, so a
            // question opens and closes with its result ignored.
            QTimer::singleShot(0, [] {
                QWidget* dialog = UiTest::visibleWindows("MessageDialog").value(0);
                QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            MessageDialog::QuestionSafe(
                QStringLiteral("?"), QStringLiteral("?"), 4,
                {MessageDialog::buttonText(QDialogButtonBox::Yes), MessageDialog::buttonText(QDialogButtonBox::No)}, 1);
        };
        QTest::mouseClick(w.findChild<QToolButton*>("pbn_systemSet"), Qt::LeftButton);
        answer();
        QTest::mouseClick(w.findChild<QToolButton*>("pbn_recordmanager"), Qt::LeftButton);
        QTRY_VERIFY(!MaskWidget::instance()->isVisible());
        // grabWindow(0) grabs the whole screen, so the image includes whatever the mask lays over
        // the main window.
        const auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
        // Taken on the record page with no mask up, as the reference every later grab is compared
        // with.
        const QImage undimmed = screen();
        BackupList* local = BackupList::instance();
        // Off a real display there is no screen to grab, so the dimming check passes there.
        const auto dimmedInSight = [&] {
            if (!UiTest::Screenshots::realDisplay())
                return true;
            const QImage dimmed = screen();
            // The parts of the main window's frame that the list's frame does not cover.
            const QRegion inSight = QRegion(w.frameGeometry()) - local->frameGeometry();
            int seen = 0;
            int darker = 0;
            // Samples every third pixel of each strip. Pixels with lightness under 60 are skipped,
            // and a sample counts as darker when it lost more than a quarter of its lightness, so
            // one at 100 must fall below 75.
            for (const QRect& r : inSight)
                for (int y = r.top(); y <= r.bottom(); y += 3)
                    for (int x = r.left(); x <= r.right(); x += 3) {
                        const int before = QColor(undimmed.pixel(x, y)).lightness();
                        if (before < 60)
                            continue; // too dark to tell
                        ++seen;
                        darker += QColor(dimmed.pixel(x, y)).lightness() < before * 3 / 4;
                    }
            // Passes when at least nine in ten samples darkened: of 200 seen, 180 is enough and
            // 179 is not; with nothing seen it also passes.
            return darker * 10 >= seen * 9;
        };
        // Presenting the list must raise the mask at once, so the first dimming check runs without
        // any wait.
        WindowPresenter::present(local);
        QVERIFY(MaskWidget::instance()->isVisible());
        QVERIFY(dimmedInSight());
        QVERIFY(QTest::qWaitForWindowExposed(local));
        // A question over the list is answered; the mask must stay up, and QTRY waits until the
        // strips read as dimmed again.
        answer();
        QVERIFY(MaskWidget::instance()->isVisible());
        QTRY_VERIFY(dimmedInSight());
        QVERIFY(UiTest::hasManyColours(m_shots.capture(local, "backup-list-over-the-main-window")));
        local->close();
        QTRY_VERIFY(!MaskWidget::instance()->isVisible());
        // An upload the link drops under: the status and the one message say so, and what next.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Uploading);
        emit ProtocolManager::instance()->NetSuccess(false);
        RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "record-manager-upload-link-lost")));
        captureMessages(QStringLiteral("message-upload-link-lost-on-the-page"), 1);
        // Empties the shared list again so later tests start without these records.
        list.clear();
    }

    void runningCollectionWithItsElapsedTime()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        // As if the instrument were connected and reported the run.
        w.slot_NetworkConnectState(true);
        // A run found going, at the time its state report gives.
        SyncDeviceState report;
        report.State = quint8(SystemState::Collecting);
        // 3725 seconds is 3600 + 120 + 5, so the elapsed time must read 01:02:05.
        report.Value = 3725;
        emit ProtocolManager::instance()->UpdateDeviceState(report);
        QCOMPARE(w.findChild<QLabel*>("label_global_status")->text(),
                 QCoreApplication::translate("RunWords", "采集中"));
        QCOMPARE(w.findChild<QLabel*>("label_DurationTime")->text(), QStringLiteral("01:02:05"));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "collecting")));
        w.slot_NetworkConnectState(false);
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "collecting-link-lost")));
        // Returns the shared run status to idle so later tests do not start in a collection.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
    }

    void collectionPageAfterTheStartUpSequence()
    {
        InstrumentSim sim(InstrumentSim::Preset::Test);
        // Listening on port 0 picks a free port for the simulated instrument, which linkTo then
        // connects the window to.
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        MainWindowUnderTest w;
        QVERIFY(w.open());
        auto* page = qobject_cast<CollectSet*>(w.pageStack()->currentWidget());
        QVERIFY(page);
        ProtocolManager* pm = ProtocolManager::instance();
        QVERIFY(w.linkTo(sim));
        // Waits up to ten seconds for a fourth band box to appear and then for start to be
        // enabled; these are the signs this test takes that the start-up sequence finished.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QComboBox*>("cbx_band4"), TestTime::ms(10000));
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QToolButton*>("ptn_StartCollect")->isEnabled(), TestTime::ms(10000));
        page->findChild<QTextEdit*>("txt_Note")->setPlainText(QStringLiteral("楼顶天线，晴"));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "collection-page")));
        // The spy is set before the disconnect so the down signal is not missed; waiting for it
        // means the link is down before the simulator and the window go out of scope.
        QSignalSpy link(pm, &ProtocolManager::NetSuccess);
        pm->DisConnectTcp();
        UiTest::waitCount(link, 1);
    }

    // The system settings page on its own against the simulated instrument, one picture per tab.
    void systemSettingsPageTabs()
    {
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        ConfigSetting* c = ConfigSetting::instance();
        // The current port is kept, and the port and variant are switched to the simulator and 518
        // for this test.
        const QVariant port = c->GetInit(ConfigKey::NetworkPort);
        c->SetInit(ConfigKey::NetworkPort, sim.port());
        c->configMode = "518";
        // 2097152 MB is 2 × 1024 × 1024, and the free space set is exactly half of it.
        sim.profile().boards[0].diskTotalMb = 2097152;
        sim.profile().boards[0].diskFreeMb = 1048576;
        // Settings the simulator reports: a bandwidth list with 62500000 chosen, a sample-rate
        // list, and MGCMode off.
        sim.profile().devConfig.values["Bandwidth/BandwidthList"] = "20000000,40000000,62500000";
        sim.profile().devConfig.values["Bandwidth/Bandwidth"] = "62500000";
        sim.profile().devConfig.values["SampleRate/SampleRateList"] = "25000000,50000000,75000000";
        sim.profile().devConfig.values["MGC/MGCMode"] = "false";
        // Created before the page, so a NetSuccess emitted while the page is being built is
        // counted.
        QSignalSpy link(ProtocolManager::instance(), &ProtocolManager::NetSuccess);
        AfterFirstConnection<SystemSet2> page;
        StyleSheetLoader::apply(&page, QStringLiteral("silvery.css"));
        QVERIFY(UiTest::waitCount(link, 1));
        // Both spies exist before the request and before show, so the settings-finished signal and
        // the disk volume read on showing are counted.
        QSignalSpy done(ProtocolManager::instance(), &ProtocolManager::GetDeviceSettingsFinished);
        QSignalSpy volume(ProtocolManager::instance(), &ProtocolManager::ReceivedDiskVolume);
        ProtocolManager::instance()->GetDeviceConfigSettingData();
        QVERIFY(UiTest::waitCount(done, 1));
        // No shorter than the page stands in the main window on a 768 px screen.
        page.resize(1100, 640);
        // Set before show; two feed switch reports must come before the pictures are taken.
        QSignalSpy feed(ProtocolManager::instance(), &ProtocolManager::UpdateFeedSwitchStatus);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The last value that showing the page reads back.
        QVERIFY(UiTest::waitCount(volume, 1));
        QVERIFY(UiTest::waitCount(feed, 2));
        auto* tabs = page.findChild<QTabWidget*>("tabWidget_function");
        QVERIFY(tabs && tabs->count() >= 5);
        // One picture per tab, named after the tab's object name; at least five tabs are required.
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(
                m_shots.capture(&page, QStringLiteral("system-settings-") + tabs->widget(i)->objectName())));
        }
        // The gain mode chosen by keyboard is written and told.
        tabs->setCurrentWidget(page.findChild<QWidget*>("tab_gainpower"));
        // The AGC button must first be checked from the simulator's settings; the Right arrow then
        // moves the check to its neighbour, which writes the mode and raises one message.
        auto* agc = page.findChild<QRadioButton*>("radioButton_agc");
        QTRY_VERIFY(agc->isChecked());
        agc->setFocus();
        QTest::keyClick(agc, Qt::Key_Right);
        captureMessages(QStringLiteral("message-gain-mode-by-keyboard"), 1);
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&page, "system-settings-gain-mode-by-keyboard")));
        // A write answered past its wait: the write buttons are held meanwhile, and the answer is
        // told as its own once it came.
        tabs->setCurrentWidget(page.findChild<QWidget*>("tab_transpond"));
        // The wait for a config answer is TestTime::ms(500), while the simulator answers the
        // DevConfig write after TestTime::ms(800), so the answer arrives after the wait has run
        // out; both are put back below.
        ProtocolManager::instance()->setConfigWaitForTest(TestTime::ms(500));
        // The fault table is keyed by message type in the high byte and command in the low byte,
        // each cast to 8 bits first, so type 0x01 with command 0x02 would give 0x0102.
        sim.faults().lateMs[quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DevConfig))] = TestTime::ms(800);
        page.findChild<QLineEdit*>("lineEdit_transpondDelay")->setText("1500");
        page.findChild<QPushButton*>("pushButton_settrans")->click();
        QCoreApplication::processEvents();
        // Captured right after the click, while the write is still waiting, to show the held
        // buttons.
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&page, "system-settings-write-held")));
        captureMessages(QStringLiteral("message-write-late"), 1);
        sim.faults().lateMs.clear();
        ProtocolManager::instance()->setConfigWaitForTest(ProtocolManager::kConfigWaitMs);
        // A network change that cannot be sent says so.
        QSignalSpy down(ProtocolManager::instance(), &ProtocolManager::NetSuccess);
        ProtocolManager::instance()->DisConnectTcp();
        UiTest::waitCount(down, 1);
        page.findChild<QLineEdit*>("txt_IP")->setText("192.168.1.10");
        page.findChild<QLineEdit*>("txt_NetMask")->setText("255.255.255.0");
        page.findChild<QLineEdit*>("txt_Gateway")->setText("192.168.1.1");
        // The slot is called directly once the address, mask and gateway fields are filled.
        page.on_ptn_SetDeviceIP_clicked();
        captureMessages(QStringLiteral("message-set-ip-unsent"), 1);
        page.close();
        // Puts back the port and variant changed at the start, since ConfigSetting is shared with
        // later tests.
        c->SetInit(ConfigKey::NetworkPort, port);
        c->configMode = "CPCI";
    }

    // The calibration window after the access code, on both of its pages.
    void calibrationWindowPages()
    {
        // The ports are overridden for this test and both set back to kCardPort at its end.
        ParamConfig::setPortsForTest(0, 9);
        // Each variant gets a fresh window; the shared mode goes back to CPCI after the loop.
        for (const char* variant : {"CPCI", "LEO"}) {
            ConfigSetting::instance()->configMode = variant;
            ParamConfig window;
            // Emitted once the window exists, so a window listening for device info receives it;
            // the access code and the login button then open the calibration pages.
            emit ProtocolManager::instance()->UpdateDeviceInfo(DeviceInfo());
            window.findChild<QLineEdit*>("ManagerMM")->setText(ParamConfig::kAccessCode);
            window.findChild<QPushButton*>("pbn_DL")->click();
            window.resize(760, 620);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(
                m_shots.capture(&window, QStringLiteral("calibration-") + QLatin1String(variant))));
        }
        ConfigSetting::instance()->configMode = "CPCI";
        ParamConfig::setPortsForTest(ParamConfig::kCardPort, ParamConfig::kCardPort);
    }

    void outputAttenuationWindow()
    {
        // Instance returns a window that outlives this test; it is only closed at the end.
        OutputPowerAtten* w = OutputPowerAtten::Instance();
        w->resize(380, 190);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(w, QStringLiteral("output-attenuation"))));
        w->close();
    }

    void sceneManagerBeforeAndAfterTheDeviceIsKnown()
    {
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        // A CollectSet serves as the form's parent; the form is captured before any instrument is
        // linked and again after.
        CollectSet collect;
        SceneManagerForm form(&collect);
        StyleSheetLoader::apply(&form, QStringLiteral("silvery.css"));
        form.resize(560, 380);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(&form, QStringLiteral("scene-manager"))));
        // A row per channel once the instrument is known.
        QVERIFY(UiTest::connectTo(sim, UiTest::DeviceInfo | UiTest::Settings));
        // Waits for the fourth frequency's label as the sign that the rows were built after
        // connecting.
        QTRY_VERIFY(form.findChild<QLabel*>("label_show_freq_4"));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(&form, QStringLiteral("scene-manager-connected"))));
        UiTest::disconnect();
    }

    void timeSelectorOverTheMainWindow()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        // The selector is shared; showing it must raise the mask and closing it must take the mask
        // down.
        TimeSeletor* selector = TimeSeletor::instance();
        selector->show();
        QVERIFY(QTest::qWaitForWindowExposed(selector));
        QVERIFY(MaskWidget::instance()->isVisible());
        // A drag left displaced by a few pixels shows how the drum moves.
        Tumbler* minutes = selector->dateTimeTumbler()->tumbler(4);
        const QPoint middle = minutes->rect().center();
        // Press at the centre, a move 6 px down, then release at the moved point, so the drum is
        // left displaced for the picture.
        QTest::mousePress(minutes, Qt::LeftButton, {}, middle);
        // The move is built by hand so it carries the held left button in its buttons state while
        // changing no button, as a drag does.
        QMouseEvent move(QEvent::MouseMove, middle + QPoint(0, 6), minutes->mapToGlobal(middle + QPoint(0, 6)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(minutes, &move);
        QTest::mouseRelease(minutes, Qt::LeftButton, {}, middle + QPoint(0, 6));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(selector, "time-selector")));
        selector->close();
        QVERIFY(!MaskWidget::instance()->isVisible());
    }

    void extensionPanelWithItsReplies()
    {
        UiTest::DialogRecorder dialogs;
        Extend518 panel;
        panel.findChild<QLineEdit*>("lineEdit_localport")->setText("0");
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Each reply goes straight into the panel's result signal as a device answer, with the
        // payload written in hex; only the three rows they produce are checked.
        auto reply = [&](COST code, const char* hexPayload) {
            emit panel.PostCmdResult(code, QByteArray::fromHex(hexPayload));
        };
        reply(COST_GetStatus, "01");
        reply(COST_GetVolume, "0000060000300000");
        reply(COST_GetRecords, "00000003655392406553f358655a2a00");
        reply(COST_DeviceCheck, "00000005");
        reply(COST_GetPulse, "0f038400 01e240190c03070509 0000000f190c0307050a00002710");
        // Waits until the records reply has filled the model with three rows, then ticks the
        // second one.
        QTRY_COMPARE(panel.recordModel()->rowCount(), 3);
        panel.recordModel()->item(1, 0)->setCheckState(Qt::Checked);
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&panel, "extension-panel")));
        // On a screen 768 px high the panel fits whole, framed, every control in reach unscrolled.
        const QRect available = panel.screen()->availableGeometry();
        if (m_shots.realDisplay() && available.height() >= 768) {
            QVERIFY(panel.windowHandle()->frameGeometry().height() <= available.height());
            QVERIFY(!panel.findChild<QScrollArea*>("PanelArea")->verticalScrollBar()->isVisible());
        }
    }

    void extensionPanelMessage()
    {
        Extend518 panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The answer of the address change it sent.
        panel.sendSetIp(0xC0A8010A, 0xFFFFFF00, 0xC0A80101);
        // An empty payload is the answer given here, and one message must follow.
        emit panel.PostCmdResult(COST_SetIp, QByteArray());
        captureMessages(QStringLiteral("extension-panel-message"), 1);
    }

    void db9PanelWithAFrame()
    {
        // The port is set to 0 only around construction, so this panel binds a free port while
        // later panels get kPort again; the test then waits until a port is bound.
        CPCIDB9::setListenPort(0);
        CPCIDB9 panel;
        CPCIDB9::setListenPort(CPCIDB9::kPort);
        QTRY_VERIFY(panel.boundPort() != 0);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QByteArray f = QByteArray::fromHex(
            "55AA52B2 07 00 03 02 03 00 8403 40E2010000000000 01800F00 00F00100 0C00 01 80A0D845 FF3F9CFE A0860100"
            "190C03 0574C05C 0000000000 04 0A2D 0B28 0C30 0D22 0E1E 0F29 102B 1127 1226 1325 1424 3F20 01 00 01 9600");
        // The last byte is the low 8 bits of the sum of bytes 2 through 84, leaving out the first
        // two; a sum of 0x1234 would append 0x34 and bring the frame to 86 bytes.
        int sum = 0;
        for (int i = 2; i <= 84; ++i)
            sum += quint8(f[i]);
        f.append(char(sum & 0xFF));
        QCOMPARE(f.size(), 86);
        QUdpSocket sender;
        // Sent as one datagram to the port the panel bound; the week label reading 900 is taken as
        // the sign the frame was read.
        sender.writeDatagram(f, QHostAddress::LocalHost, panel.boundPort());
        QTRY_COMPARE_WITH_TIMEOUT(panel.findChild<QLabel*>("label_bdWeek")->text(), QStringLiteral("900"),
                                  TestTime::ms(10000));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(&panel, "db9-panel")));
    }

    void playbackPageWithASelectedRecord()
    {
        MainWindowUnderTest w;
        QVERIFY(w.open());
        QTest::mouseClick(w.findChild<QToolButton*>("pbn_playbackSet"), Qt::LeftButton);
        auto* page = qobject_cast<PlayBackSet*>(w.pageStack()->currentWidget());
        QVERIFY(page);
        auto& records = RecordAssist::instance()->Records;
        records.clear();
        // Six records 3725 s apart, with durations from 3725 down to 3225 in steps of 100; each
        // name equals its start time.
        for (int i = 0; i < 6; ++i) {
            RecordEx r;
            r.SetRecordValue("Name", 1704110400u + 3725u * uint(i));
            r.SetRecordValue("StartTime", 1704110400u + 3725u * uint(i));
            r.SetRecordValue("Duration", 3725u - 100u * uint(i));
            r.SetRecordValue("Size", 2048);
            r.SetRecordValue("Available", 1);
            r.SetRecordValue("Bit", 8);
            r.SetRecordValue("Remark", QStringLiteral("外场记录 %1").arg(i + 1));
            records << r;
        }
        page->slot_RecordListReady();
        page->slot_SyncDeviceState(SyncDeviceState{1, 0, {}, {}, {}});
        page->findChild<QTableView*>("tableView_freq")->selectRow(2);
        // Row 2 is the third record, so the selected name is 1704110400 + 2 × 3725 = 1704117850.
        QCOMPARE(page->selectedRecord(), 1704110400u + 2u * 3725u);
        // With no playback running, the stop button must be disabled.
        QVERIFY(!page->findChild<QToolButton*>("tbn_stopplayback")->isEnabled());
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "playback")));
        records.clear();
    }

    // The "518" panel and the main window against one instrument: the panel's collection shows
    // on both, and the panel's capacity and record count are the instrument's.
    void extensionPanelAndMainWindowShowOneInstrument()
    {
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        // The collect handler at index 3 is set to make a record when a collection stops, so the
        // record views afterwards include it.
        sim.handler<CollectHandler>(3)->model().recordOnStop = true;
        // A second listener serves the panel's extension protocol and is attached to the
        // simulator, so the panel and the window reach one instrument.
        ExtProtocolDevice device;
        QVERIFY(device.listen(QHostAddress::LocalHost, 0));
        sim.serveExtension(device);
        ConfigSetting* c = ConfigSetting::instance();
        const QVariant port = c->GetInit(ConfigKey::NetworkPort);
        c->SetInit(ConfigKey::NetworkPort, sim.port());
        c->configMode = "518";
        // Created before the window so the first state report after connecting is counted; this
        // wait allows twenty seconds.
        QSignalSpy state(ProtocolManager::instance(), &ProtocolManager::UpdateDeviceState);
        {
            // The window lives in its own scope, so it is gone before the port and variant are
            // restored.
            MainWindowUnderTest w;
            QVERIFY(w.open());
            QVERIFY(UiTest::waitCount(state, 1, TestTime::ms(20000)));
            auto* panel = qobject_cast<Extend518*>(w.extendPanel());
            QVERIFY(panel);
            // The panel is given local port 0 and the extension listener's port as its remote
            // port.
            panel->findChild<QLineEdit*>("lineEdit_localport")->setText("0");
            panel->findChild<QLineEdit*>("lineEdit_remoteport")->setText(QString::number(device.port()));
            panel->move(360, 60);
            QTest::mouseClick(w.findChild<QToolButton*>("pbn_extend"), Qt::LeftButton);
            QVERIFY(QTest::qWaitForWindowExposed(panel));
            panel->findChild<QCheckBox*>("checkBox")->setChecked(false);
            panel->findChild<QLineEdit*>("lineEdit_recordname")->setText("1797146131");
            // Starting from the panel brings one message; within ten seconds the main window's
            // status must read collecting, showing that the run reached the window too.
            QTest::mouseClick(panel->findChild<QPushButton*>("pushButton_record"), Qt::LeftButton);
            captureMessages(QStringLiteral("extension-panel-collection-started"), 1);
            QTRY_COMPARE_WITH_TIMEOUT(w.findChild<QLabel*>("label_global_status")->text(),
                                      QCoreApplication::translate("RunWords", "采集中"), TestTime::ms(10000));
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(m_shots.capture(panel, "extension-panel-and-main-window-collecting")));
            // The main window alone: its status bar and 开始 say the same.
            panel->hide();
            QTest::qWait(1500);
            QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "main-window-collecting-from-the-panel")));
            panel->show();
            QVERIFY(QTest::qWaitForWindowExposed(panel));
            QTest::mouseClick(panel->findChild<QPushButton*>("pushButton_stoprecord"), Qt::LeftButton);
            captureMessages(QStringLiteral("extension-panel-collection-stopped"), 1);
            // The volume request is taken as answered once the total label ends in TB.
            QTest::mouseClick(panel->findChild<QPushButton*>("pushButton_volume"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(panel->findChild<QLabel*>("label_total")->text().endsWith("TB"),
                                     TestTime::ms(10000));
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(m_shots.capture(panel, "extension-panel-after-its-collection")));
            panel->hide();
            QTest::mouseClick(w.findChild<QToolButton*>("pbn_systemSet"), Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "settings-after-the-panels-collection")));
            QTest::mouseClick(w.findChild<QToolButton*>("pbn_recordmanager"), Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "records-after-the-panels-collection")));
            panel->close();
            UiTest::disconnect();
        }
        // Restores the port and variant that were changed for this test.
        c->SetInit(ConfigKey::NetworkPort, port);
        c->configMode = "CPCI";
    }

    // Without the instrument the settings page shows its variant's tabs only.
    void systemSettingsOfflineInEachVariant()
    {
        // Each variant in turn gets a fresh page with no instrument linked; the mode goes back to
        // CPCI after the loop.
        for (const char* variant : {"518", "CPCI", "LEO"}) {
            ConfigSetting::instance()->configMode = variant;
            AfterFirstConnection<SystemSet2> page;
            StyleSheetLoader::apply(&page, QStringLiteral("silvery.css"));
            page.resize(1100, 640);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(
                m_shots.capture(&page, QStringLiteral("system-settings-offline-") + QLatin1String(variant))));
        }
        ConfigSetting::instance()->configMode = "CPCI";
    }

    // 保存参数 before any card answered asks first.
    void calibrationSaveWithoutACardAsks()
    {
        ParamConfig::setPortsForTest(0, 9);
        ParamConfig window;
        // As the link brings them: up, then the instrument's answer; no card answers.
        emit ProtocolManager::instance()->NetSuccess(true);
        emit ProtocolManager::instance()->UpdateDeviceInfo(DeviceInfo());
        // The guard emits the link going down on every way out of this function, including when a
        // check returns early.
        auto down = qScopeGuard([] { emit ProtocolManager::instance()->NetSuccess(false); });
        window.findChild<QLineEdit*>("ManagerMM")->setText(ParamConfig::kAccessCode);
        window.findChild<QPushButton*>("pbn_DL")->click();
        window.resize(760, 620);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The question is captured from inside its own wait, then answered with its safe choice.
        QTimer::singleShot(0, &window, [&] {
            QWidget* dialog = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((dialog = UiTest::visibleWindows("MessageDialog").value(0)) != nullptr,
                                     TestTime::ms(10000));
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCoreApplication::processEvents();
            QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(dialog, "calibration-save-without-a-card")));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        // The click blocks on its question, which the timer queued above captures and answers with
        // Return; afterwards the tip must say the save was not sent.
        window.findChild<QPushButton*>("pbn_SavePara")->click();
        QCOMPARE(window.findChild<QLabel*>("lb_Tips")->text(),
                 QCoreApplication::translate("ParamConfig", "保存参数未发送"));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&window, "calibration-save-not-sent")));
        ParamConfig::setPortsForTest(ParamConfig::kCardPort, ParamConfig::kCardPort);
    }

    // A "(?)" mark explains itself on a click: 串口采集 on the collection page, 同步模式 on the
    // playback page.
    void helpMarkOnAClick()
    {
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        MainWindowUnderTest w;
        QVERIFY(w.open());
        QVERIFY(w.linkTo(sim));
        auto* collect = qobject_cast<CollectSet*>(w.pageStack()->currentWidget());
        QVERIFY(collect);
        QTRY_VERIFY_WITH_TIMEOUT(collect->findChild<QToolButton*>("ptn_StartCollect")->isEnabled(),
                                 TestTime::ms(10000));
        // Each pair is a page button and the object name of that page's help mark.
        const QList<QPair<const char*, const char*>> marks{{"pbn_collectSet", "label_ComTips"},
                                                           {"pbn_playbackSet", "label_SyncTips"}};
        int shown = 0;
        for (const auto& m : marks) {
            QTest::mouseClick(w.findChild<QToolButton*>(m.first), Qt::LeftButton);
            QLabel* mark = w.pageStack()->currentWidget()->findChild<QLabel*>(m.second);
            QVERIFY(mark);
            if (!mark->isVisible())
                continue; // a group this variant does not show
            ++shown;
            // Any tooltip is hidden first, so the text checked below can only come from this
            // click.
            QToolTip::hideText();
            QTest::mouseClick(mark, Qt::LeftButton);
            QTRY_VERIFY(!QToolTip::text().isEmpty());
            QTest::qWait(300);
            QVERIFY(UiTest::hasManyColours(
                m_shots.capture(&w, QStringLiteral("help-mark-clicked-") + QLatin1String(m.second))));
        }
        // At least one of the marks must be visible in the variant in use.
        QVERIFY(shown > 0);
        QToolTip::hideText();
        UiTest::disconnect();
    }
};

// QTEST_MAIN creates the application and runs initTestCase, then each test followed by cleanup;
// the Q_OBJECT class lives in this .cpp, so its meta-object code is included on the next line.
QTEST_MAIN(tst_Screenshots)
#include "tst_Screenshots.moc"
