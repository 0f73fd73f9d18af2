/*
 * Checks RunWords, the words used when collection and playback start or stop. It covers three
 * things: the quit question for each busy state, the notice for each reply outcome of a start or
 * stop, and the notice after an unreadable answer once the state has been queried. Outcome rows
 * carry the command, the raw reply bytes and the state the later check reported. The test puts
 * these on a ReplyNotice of type Collect with a fixed send time, so texts that name the press can
 * be matched exactly. The same notice is then checked to give nothing for the quiet outcomes.
 */
#include <MsgHeader.h>
#include <RunWords.h>

#include <QtTest>

// Lets ReplyOutcome be a data column and be read with QFETCH.
Q_DECLARE_METATYPE(ReplyOutcome)

// What a run's start or stop is told as, per kind and outcome: once, when it is known; at its
// time-out, that it is being checked, never a failure.
class tst_RunWords : public QObject
{
    Q_OBJECT

private slots:
    void quitQuestionSaysWhatATransferComesTo_data()
    {
        QTest::addColumn<SystemState>("state");
        QTest::addColumn<QString>("text");
        // Every row starts with this same question. Only the two transfer states add a second line
        // on what quitting without a stop leaves behind.
        const QString question = QStringLiteral("设备处于非空闲状态，是否停止后退出?");
        // Collecting expects the question alone, with no line appended.
        QTest::newRow("collecting: the instrument goes on") << SystemState::Collecting << question;
        QTest::newRow("uploading: the PC's side ends, what came stays")
            << SystemState::Uploading
            << question
                   + "\n不停止退出：本机接收上传数据随程序退出而中断；已收到的数据保留在本地，下次按“上传”从中断处继续"
                     "。";
        QTest::newRow("downloading: the instrument's copy is left short")
            << SystemState::Downloading
            << question + "\n不停止退出：本机发送下载数据随程序退出而中断；设备上的这条记录将不完整，需重新下载。";
    }
    void quitQuestionSaysWhatATransferComesTo()
    {
        QFETCH(SystemState, state);
        QFETCH(QString, text);
        QCOMPARE(RunWords::quitQuestion(state), text);
    }

    void eachOutcomeIsToldInItsKindsWords_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<ReplyOutcome>("outcome");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<SystemState>("reported");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Commands are stored as ints in the rows and narrowed to quint8 when they are set on the
        // notice.
        const int start = int(Msg_Cmd::StartRecord), stop = int(Msg_Cmd::StopRecord);
        const int play = int(Msg_Cmd::StartPlayback), stopPlay = int(Msg_Cmd::StopPlayback);
        const int info = RunWords::Told::Information, warn = RunWords::Told::Warning, error = RunWords::Told::Error;
        // When a Settled row carries this reply, its words follow the state in the reply even
        // where the reported column says something else. With an empty reply, as in the forwarding
        // row, the words follow the reported state.
        const QByteArray idleReport("\x01\0\0\0\0", 5);
        // Idle is named none because it fills the reported column in rows where the checked state
        // plays no part.
        const auto none = SystemState::Idle;
        QTest::newRow("time-out: checked, not a failure")
            << start << ReplyOutcome::TimedOut << QByteArray() << none << warn << "启动采集/转发"
            << "设备未及时应答，正在核对…";
        QTest::newRow("late, done") << stop << ReplyOutcome::Late << QByteArray(1, '\1') << none << info
                                    << "停止采集/转发"
                                    << "18:50:12 按下的停止采集/转发：设备在响应超时后已停止采集/转发";
        QTest::newRow("late, refused") << play << ReplyOutcome::Late << QByteArray(1, '\0') << none << error
                                       << "启动回放失败"
                                       << "18:50:12 按下的启动回放：设备在响应超时后报告失败";
        // An empty Late reply gets the same failure words as a zero byte, not the words for done.
        QTest::newRow("late, no result byte: not taken as done")
            << stopPlay << ReplyOutcome::Late << QByteArray() << none << error << "停止回放失败"
            << "18:50:12 按下的停止回放：设备在响应超时后报告失败";
        QTest::newRow("settled: forwarding counts as a started collection")
            << start << ReplyOutcome::Settled << QByteArray() << SystemState::Forwarding << info << "启动采集/转发"
            << "18:50:12 按下的启动采集/转发：设备在响应超时后已开始采集/转发";
        QTest::newRow("settled: the check's own report, not the one before")
            << start << ReplyOutcome::Settled << idleReport << SystemState::Collecting << error << "启动采集/转发失败"
            << "18:50:12 按下的启动采集/转发未生效：设备未及时应答，核对时设备的状态：空闲中";
        // Collecting after a playback start does not count as playback, so the text calls it only
        // another working state.
        QTest::newRow("settled: another page's run is named as other work")
            << play << ReplyOutcome::Settled << QByteArray() << SystemState::Collecting << error << "启动回放失败"
            << "18:50:12 按下的启动回放未生效：设备未及时应答，核对时设备的状态：其他工作状态";
        QTest::newRow("settled: a playback stopped")
            << stopPlay << ReplyOutcome::Settled << idleReport << SystemState::Playback << info << "停止回放"
            << "18:50:12 按下的停止回放：设备在响应超时后已停止回放";
        QTest::newRow("check lost: named, unknown")
            << play << ReplyOutcome::CheckLost << QByteArray() << none << warn << "核对设备状态失败"
            << "未能获取设备状态，以下请求的结果未知：\n18:50:12 按下的启动回放";
        // In time, as every outcome: a refusal is told, a start or stop done is not.
        QTest::newRow("in time, refused")
            << stop << ReplyOutcome::InTime << QByteArray(1, '\0') << none << error << "停止采集/转发失败"
            << "设备上报失败";
        // A start done in time expects None: the answer itself is not repeated as a notice.
        QTest::newRow("in time, done") << start << ReplyOutcome::InTime << QByteArray(1, '\1') << none
                                       << int(RunWords::Told::None) << QString() << QString();
    }
    void eachOutcomeIsToldInItsKindsWords()
    {
        QFETCH(int, cmd);
        QFETCH(ReplyOutcome, outcome);
        QFETCH(QByteArray, reply);
        QFETCH(SystemState, reported);
        QFETCH(int, tone);
        ReplyNotice n;
        n.outcome = outcome;
        n.type = quint8(Msg_Type::Collect);
        n.cmd = quint8(cmd);
        n.reply = reply;
        // Read after a later press, a word names the press it is about.
        n.sentAt = QDateTime(QDate(2026, 12, 13), QTime(18, 50, 12)).toMSecsSinceEpoch();
        const RunWords::Told told = RunWords::outcome(n, reported);
        QCOMPARE(int(told.tone), tone);
        QTEST(told.title, "title");
        QTEST(told.text, "text");
        // Unknown, Cut and Malformed give no notice from outcome in any of these rows. An
        // unreadable answer has its own words in stateAfterMalformed, which is tested below.
        for (ReplyOutcome quiet : {ReplyOutcome::Unknown, ReplyOutcome::Cut, ReplyOutcome::Malformed}) {
            n.outcome = quiet;
            QVERIFY(RunWords::outcome(n, reported).isEmpty());
        }
    }

    void anUnreadableAnswerIsToldWithTheStateAfterIt_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<SystemState>("state");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("text");
        QTest::newRow("collection started")
            << int(Msg_Cmd::StartRecord) << SystemState::Collecting << int(RunWords::Told::Information)
            << "设备应答不完整，已查询设备状态：采集中";
        QTest::newRow("playback still playing after its stop")
            << int(Msg_Cmd::StopPlayback) << SystemState::Playback << int(RunWords::Told::Error)
            << "设备应答不完整，已查询设备状态：回放中";
    }
    void anUnreadableAnswerIsToldWithTheStateAfterIt()
    {
        QFETCH(int, cmd);
        QFETCH(SystemState, state);
        // Only the command and the queried state go in. Collecting after a start is told as
        // information. Playback still running after its stop is told as an error.
        const RunWords::Told told = RunWords::stateAfterMalformed(quint8(cmd), state);
        QTEST(int(told.tone), "tone");
        QTEST(told.text, "text");
    }
};

QTEST_MAIN(tst_RunWords)
#include "tst_RunWords.moc"
