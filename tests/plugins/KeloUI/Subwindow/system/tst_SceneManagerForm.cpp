/*
 * Qt Test case for SceneManagerForm, driven against an InstrumentSim that listens on localhost.
 * Each test builds a CollectSet and a form over it, connects to the simulator for device info and
 * settings, then clicks the form's buttons. A DialogRecorder answers file dialogs with m_answer
 * and message boxes with m_boxAnswer. Results are read back from labels found by object name, from
 * the recorded boxes, from scene files in m_files and from the simulator's device config. init
 * gives each test a fresh simulator and cleared answers, and cleanup tears everything down in
 * dependency order.
 */
#include <UiTestSupport.h>

#include <CollectSet.h>
#include <ConfigSetting.h>
#include <ProtocolManager.h>
#include <SceneManagerForm.h>
#include <TcpConnect.h>
#include <TestTime.h>

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

// Needed so QVector<quint32> can serve as a QTest data column in loadingAScene_data and be read
// back with QFETCH.
Q_DECLARE_METATYPE(QVector<quint32>)

class tst_SceneManagerForm : public UiTest::SimPageTest
{
    Q_OBJECT

    std::unique_ptr<CollectSet> m_collect;
    std::unique_ptr<SceneManagerForm> m_form;
    QTemporaryDir m_files;
    std::unique_ptr<UiTest::DialogRecorder> m_dialogs;
    // Path that every file dialog returns; set before each button click that opens one.
    QString m_answer;
    int m_boxAnswer = 0; // the button index a question box gets

    // The boxes shown, as "critical|title|text" or "information|title|text".
    QStringList messages() const
    {
        QStringList out;
        // Only message boxes are kept, so the file dialogs the recorder also logs never show up in
        // these strings.
        for (const auto& r : m_dialogs->of(DialogSeam::Request::Box))
            out << QStringLiteral("%1|%2|%3")
                       .arg(r.icon == QMessageBox::Critical ? "critical" : "information", r.title, r.text);
        return out;
    }

    QString shown(const QString& name) const
    {
        auto* l = m_form->findChild<QLabel*>(name);
        // The "<missing>" marker lets a test assert that a row was never built, as with
        // label_show_freq_2 before the device is known.
        return l ? l->text() : QStringLiteral("<missing>");
    }
    QString writeScene(const QString& name, const QString& text)
    {
        // The returned path doubles as a file-dialog answer, so a test can write a scene and hand
        // it to the form in one step.
        const QString path = m_files.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }

private slots:
    void initTestCase()
    {
        // A write past the file-size limit then fails with an error instead of ending the test.
        std::signal(SIGXFSZ, SIG_IGN);
        // Supplies the binDir against which the scene folder is checked in the first test.
        m_app = std::make_unique<TestAppDir>();
        // Heartbeat and reconnect are shortened through TestTime so that connecting and
        // reconnecting fit inside QTRY timeouts.
        pm()->setHeartbeatInterval(TestTime::ms(100));
        pm()->link()->setReconnectInterval(TestTime::ms(100));
        m_dialogs = std::make_unique<UiTest::DialogRecorder>();
        // File dialogs get m_answer, message boxes get m_boxAnswer, and any other request gets 0.
        m_dialogs->respond = [this](const DialogSeam::Request& r) -> DialogSeam::Answer {
            if (r.isFileDialog())
                return m_answer;
            return r.kind == DialogSeam::Request::Box ? m_boxAnswer : 0;
        };
    }
    void init()
    {
        m_sim = std::make_unique<InstrumentSim>(InstrumentSim::Preset::Test);
        QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
        m_dialogs->requests.clear();
        m_answer.clear();
        m_boxAnswer = 0;
    }
    void cleanup()
    {
        // The form is released before the CollectSet because it was given that object's raw
        // pointer.
        m_form.reset();
        m_collect.reset();
        UiTest::disconnect();
        m_sim.reset();
        // rowsPerChannelAndTheCurrentValues changes the transport mode per data row; resetting it
        // to 0 keeps later tests reading delays in plain nanoseconds.
        ConfigSetting::instance()->SetInit(ConfigKey::TransportMode, 0);
    }

    void beforeTheDeviceIsKnownOnlyTheFirstRowShows()
    {
        m_collect = std::make_unique<CollectSet>();
        m_form = std::make_unique<SceneManagerForm>(m_collect.get());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("场景管理"));
        QVERIFY(QDir(m_form->sceneFolder()).exists());
        QCOMPARE(m_form->sceneFolder(), QDir(m_app->binDir() + "/../TransScene").absolutePath());
        QCOMPARE(shown("label_show_freq_1"), QStringLiteral("--"));
        QCOMPARE(shown("label_show_freq_2"), QStringLiteral("<missing>"));
        QCOMPARE(shown("label_show_file"), QStringLiteral("--"));
        // No program takes the folder: a box says so, and where the folder is.
        QDesktopServices::setUrlHandler("file", this, "noSuchSlot");
        m_form->findChild<QPushButton*>("pushButton")->click();
        // Removed at once so the handler does not carry over into later tests.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(m_dialogs->texts(), QStringList("没有可以打开文件夹的程序。文件夹位于：\n" + m_form->sceneFolder()));
    }

    void rowsPerChannelAndTheCurrentValues_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("shownDelay");
        QTest::addColumn<QString>("doppler");
        QTest::addColumn<QString>("shownDoppler");
        // In mode 1 the delay counts steps of 100/6 ns: 60 × 100/6 = 1000 ns, shown as 1.00 μs.
        QTest::newRow("steps of 100/6 ns") << 1 << "60"
                                           << "1.00 μs"
                                           << "1200"
                                           << "1200 Hz";
        QTest::newRow("nanoseconds") << 0 << "999"
                                     << "999.00 ns"
                                     << "1200"
                                     << "1200 Hz";
        // 2 500 000 ns is 2.5 ms, so the unit moves up to ms.
        QTest::newRow("to milliseconds") << 0 << "2500000"
                                         << "2.50 ms"
                                         << "1200"
                                         << "1200 Hz";
        // 4294967000 read as a signed 32-bit value is 4294967000 − 4294967296 = −296.
        QTest::newRow("negative Doppler shift") << 0 << "999"
                                                << "999.00 ns"
                                                << "4294967000"
                                                << "-296 Hz";
    }
    void rowsPerChannelAndTheCurrentValues()
    {
        QFETCH(int, mode);
        QFETCH(QString, delay);
        QFETCH(QString, shownDelay);
        QFETCH(QString, doppler);
        QFETCH(QString, shownDoppler);
        // Set before the form is built and connected, so the delay label is formatted in this
        // row's mode from the start.
        ConfigSetting::instance()->SetInit(ConfigKey::TransportMode, mode);
        m_sim->profile().devConfig.values["Transponder/TranspondDelay"] = delay;
        m_sim->profile().devConfig.values["Transponder/Doppler"] = doppler;
        m_collect = std::make_unique<CollectSet>();
        m_form = std::make_unique<SceneManagerForm>(m_collect.get());
        QVERIFY(UiTest::connectTo(*m_sim, UiTest::DeviceInfo | UiTest::Settings));
        QCOMPARE(shown("label_savePath"), m_form->sceneFolder());
        // The simulator has four channels.
        QCOMPARE(shown("label_freq_4"), QStringLiteral("频段4："));
        QCOMPARE(shown("label_show_freq_5"), QStringLiteral("<missing>"));
        QVector<quint32> bands;
        int bit = 0, atten = 0;
        // The same band list, bit code and attenuation the form should show, taken straight from
        // the CollectSet for comparison.
        m_collect->getSceneConfig(&bands, &bit, &atten);
        QCOMPARE(m_form->currentValues().bands, bands);
        for (int i = 1; i <= 4; ++i) {
            // A band the table does not hold shows its number.
            QString expected = QStringLiteral("--");
            // Rows past the end of the band list keep "--"; a band found in pm()->freqBands shows
            // its name, and any other band shows its number.
            if (i <= bands.size())
                expected = pm()->freqBands.contains(bands.at(i - 1)) ? pm()->freqBands.value(bands.at(i - 1)).name
                                                                     : QString::number(bands.at(i - 1));
            QCOMPARE(shown(QStringLiteral("label_show_freq_%1").arg(i)), expected);
        }
        QCOMPARE(shown("label_show_bit"), pm()->bitNames.value(uchar(bit)));
        QCOMPARE(shown("label_show_atten"), QStringLiteral("%1 dB").arg(atten));
        QCOMPARE(shown("label_show_delay"), shownDelay);
        QCOMPARE(shown("label_show_dpl"), shownDoppler);
        QCOMPARE(shown("label_show_file"), QStringLiteral("--"));
        // A second configuration fetch builds no second set of rows.
        QSignalSpy settings(pm(), &ProtocolManager::GetDeviceSettingsFinished);
        pm()->GetDeviceConfigSettingData();
        QVERIFY(UiTest::waitCount(settings, 1));
        // Exactly four row labels must exist after a second settings fetch; duplicates would raise
        // the count.
        QCOMPARE(m_form->findChildren<QLabel*>(QRegularExpression("^label_show_freq_\\d+$")).size(), 4);
    }

    void savingWritesTheSceneAndKeepsItsPathWhileNothingChanges()
    {
        m_sim->profile().devConfig.values["Transponder/TranspondDelay"] = "250";
        m_sim->profile().devConfig.values["Transponder/Doppler"] = "77";
        m_collect = std::make_unique<CollectSet>();
        m_form = std::make_unique<SceneManagerForm>(m_collect.get());
        QVERIFY(UiTest::connectTo(*m_sim, UiTest::DeviceInfo | UiTest::Settings));
        // The space in the name checks that paths with spaces are saved and shown unchanged.
        m_answer = m_files.path() + "/scene one.ini";
        m_form->findChild<QPushButton*>("pushButton_save")->click();
        QCOMPARE(messages(), QStringList{"information|保存成功|" + m_answer});
        const SceneManagerForm::Values v = m_form->currentValues();
        QSettings file(m_answer, QSettings::IniFormat);
        // Scene layout: Freq/Count plus Freq1..FreqN, Bit/value, Trans/delay and Trans/doppler as
        // strings, and Attenuation/value.
        QCOMPARE(file.value("Freq/Count").toInt(), v.bands.size());
        for (int i = 0; i < v.bands.size(); ++i)
            QCOMPARE(file.value(QStringLiteral("Freq/Freq%1").arg(i + 1)).toUInt(), v.bands.at(i));
        QCOMPARE(file.value("Bit/value").toInt(), v.bit);
        QCOMPARE(file.value("Trans/delay").toString(), QStringLiteral("250"));
        QCOMPARE(file.value("Trans/doppler").toString(), QStringLiteral("77"));
        QCOMPARE(file.value("Attenuation/value").toInt(), v.atten);
        QCOMPARE(shown("label_show_file"), m_answer);
        // Showing the page again, even twice, keeps the file path because nothing has changed
        // since the save.
        m_form->show();
        QCOMPARE(shown("label_show_file"), m_answer);
        m_form->hide();
        m_form->show();
        QCOMPARE(shown("label_show_file"), m_answer);

        // Saved below a plain file, where nothing can be written: refused, the scene stays.
        m_dialogs->requests.clear();
        // The "plain" file is made the parent directory, so no file can be created below it.
        m_answer = writeScene("plain", "x") + "/scene.ini";
        m_form->findChild<QPushButton*>("pushButton_save")->click();
        QCOMPARE(messages(), QStringList{"critical|保存失败|请检查是否有权限"});
        // A refused save leaves scenePath at the last successful save.
        QCOMPARE(m_form->scenePath(), m_files.path() + "/scene one.ini");

        // Over a scene file that cannot be written (here: the file-size limit is reached): the
        // file keeps the old scene and the failure is shown.
        m_dialogs->requests.clear();
        const QByteArray old = "[Bit]\nvalue=2\n";
        m_answer = writeScene("old scene.ini", QString::fromLatin1(old));
        // The soft RLIMIT_FSIZE is lowered to 16 bytes, below the size of a full scene; with
        // SIGXFSZ ignored in initTestCase, the write fails with an error rather than killing the
        // process.
        struct rlimit was
        {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &was), 0);
        struct rlimit tiny = was;
        tiny.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        m_form->findChild<QPushButton*>("pushButton_save")->click();
        // The limit is restored straight after the click, before any check can return early and
        // leave it in place.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &was), 0);
        QCOMPARE(messages(), QStringList{"critical|保存失败|请检查是否有权限"});
        QCOMPARE(m_form->scenePath(), m_files.path() + "/scene one.ini");
        QFile kept(m_answer);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The 14-byte old scene must be intact after the failed write.
        QCOMPARE(kept.readAll(), old);

        // A name typed without the extension gets it, so that loading lists the scene.
        m_dialogs->requests.clear();
        // Typed without ".ini"; the save must add the extension and create no file under the bare
        // name.
        m_answer = m_files.path() + "/scene1";
        m_form->findChild<QPushButton*>("pushButton_save")->click();
        QCOMPARE(messages(), QStringList{"information|保存成功|" + m_answer + ".ini"});
        QVERIFY(QFile::exists(m_answer + ".ini") && !QFile::exists(m_answer));

        // Typed again over another scene of that name: asked, and "no" keeps that scene.
        m_dialogs->requests.clear();
        // A different scene now occupies scene1.ini, so saving under that name again triggers the
        // overwrite question.
        writeScene("scene1.ini", "[Bit]\nvalue=2\n");
        // Button index 1 is the answer this test treats as "no".
        m_boxAnswer = 1;
        m_form->findChild<QPushButton*>("pushButton_save")->click();
        // Exactly one box is expected: the question, with no success or failure message after it.
        QCOMPARE(m_dialogs->of(DialogSeam::Request::Box).size(), 1);
        QFile other(m_answer + ".ini");
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("[Bit]\nvalue=2\n"));
    }

    void loadingAScene_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QVector<quint32>>("bands");
        // Count=2 with only Freq1 present gives {2, 0}, since the missing Freq2 is read as 0.
        QTest::newRow("count 2 with only the first band")
            << "[Freq]\nCount=2\nFreq1=2\n[Bit]\nvalue=4\n[Trans]\ndelay=321\ndoppler=654\n[Attenuation]\nvalue=7\n"
            << true << QVector<quint32>{2, 0};
        // Rows without a [Bit] value, with Count=0 or with a non-numeric bit code must all be
        // rejected.
        QTest::newRow("no bit code") << "[Freq]\nCount=1\nFreq1=1\n[Trans]\ndelay=1\n" << false << QVector<quint32>{};
        QTest::newRow("no bands") << "[Freq]\nCount=0\n[Bit]\nvalue=4\n" << false << QVector<quint32>{};
        QTest::newRow("bit code no number") << "[Freq]\nCount=1\nFreq1=1\n[Bit]\nvalue=four\n"
                                            << false << QVector<quint32>{};
    }
    void loadingAScene()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QVector<quint32>, bands);
        m_collect = std::make_unique<CollectSet>();
        m_form = std::make_unique<SceneManagerForm>(m_collect.get());
        QVERIFY(UiTest::connectTo(*m_sim, UiTest::DeviceInfo | UiTest::Settings));
        // Snapshot taken to prove that a rejected file leaves every value unchanged.
        const SceneManagerForm::Values before = m_form->currentValues();
        m_answer = writeScene("load.ini", text);
        m_form->findChild<QPushButton*>("pushButton_read")->click();
        if (!taken) {
            QCOMPARE(messages(), QStringList{"critical|读取失败|文件信息有误"});
            QVERIFY(m_form->currentValues() == before);
            QVERIFY(m_form->scenePath().isEmpty());
            return;
        }
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_form->currentValues().bands, bands);
        // The Doppler shift is written once the delay's write has its answer.
        QTRY_COMPARE(m_sim->profile().devConfig.values.value("Transponder/TranspondDelay"), QStringLiteral("321"));
        QTRY_COMPARE(m_sim->profile().devConfig.values.value("Transponder/Doppler"), QStringLiteral("654"));
        QCOMPARE(shown("label_show_file"), m_answer);
        // Transport mode is 0 here (reset in cleanup), so 321 is shown as 321.00 ns.
        QCOMPARE(shown("label_show_delay"), QStringLiteral("321.00 ns"));
        QCOMPARE(shown("label_show_atten"), QStringLiteral("7 dB"));
        // Band 0 is offered by no channel list: at the next display the page differs.
        m_form->show();
        QCOMPARE(shown("label_show_file"), QStringLiteral("(已修改，需重新读取)") + m_answer);
        m_form->hide();
        m_form->show();
        // On the following display the file label falls back to "--".
        QCOMPARE(shown("label_show_file"), QStringLiteral("--"));
    }

    void anImplausibleBandCountIsBounded()
    {
        m_collect = std::make_unique<CollectSet>();
        m_form = std::make_unique<SceneManagerForm>(m_collect.get());
        QVERIFY(UiTest::connectTo(*m_sim, UiTest::DeviceInfo | UiTest::Settings));
        // A count of 4 000 000 000 must be capped at kMaxBands while Freq1 is still read as the
        // first band.
        m_answer = writeScene("huge.ini", "[Freq]\nCount=4000000000\nFreq1=1\n[Bit]\nvalue=2\n");
        m_form->findChild<QPushButton*>("pushButton_read")->click();
        QCOMPARE(m_form->currentValues().bands.size(), SceneManagerForm::kMaxBands);
        QCOMPARE(m_form->currentValues().bands.first(), 1u);
    }

    void cancelledDialogsChangeNothing()
    {
        m_collect = std::make_unique<CollectSet>();
        m_form = std::make_unique<SceneManagerForm>(m_collect.get());
        QVERIFY(UiTest::connectTo(*m_sim, UiTest::DeviceInfo | UiTest::Settings));
        // With an empty answer both the read and the save dialog return no path, and neither may
        // show a box or set a scene.
        m_answer.clear();
        m_form->findChild<QPushButton*>("pushButton_read")->click();
        m_form->findChild<QPushButton*>("pushButton_save")->click();
        QVERIFY(messages().isEmpty());
        QVERIFY(m_form->scenePath().isEmpty());
        QCOMPARE(shown("label_show_file"), QStringLiteral("--"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(tst_SceneManagerForm)
#include "tst_SceneManagerForm.moc"
