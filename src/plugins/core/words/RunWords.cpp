/*
 * Turns a run's start or stop command, together with the run state the instrument reports, into
 * titles and messages. isStart and isPlayback read the kind of press from the Msg_Cmd value, and
 * running() says whether a state is where a start of that kind leads. Most messages compare the
 * two to judge whether a press took effect. outcome() branches on a ReplyNotice's outcome and, for
 * a settled check, decodes the notice's reply as a state report. A late success and a check that
 * matches share one closing "took effect after all" message.
 */
#include "RunWords.h"

#include "DeviceReportDecoder.h"
#include "MsgHeader.h"

bool RunWords::isStart(quint8 cmd)
{
    // Every other value, including one that is no run command, counts as a stop.
    return Msg_Cmd(cmd) == Msg_Cmd::StartRecord || Msg_Cmd(cmd) == Msg_Cmd::StartPlayback;
}

bool RunWords::isPlayback(quint8 cmd)
{
    // Every other value is taken as collection or forwarding.
    return Msg_Cmd(cmd) == Msg_Cmd::StartPlayback || Msg_Cmd(cmd) == Msg_Cmd::StopPlayback;
}

bool RunWords::running(quint8 cmd, SystemState state)
{
    // For example, StopPlayback with Playback gives true: the run a stop should end is still
    // going.
    return isPlayback(cmd) ? state == SystemState::Playback
                           : state == SystemState::Collecting || state == SystemState::Forwarding;
}

QString RunWords::title(quint8 cmd)
{
    if (isPlayback(cmd))
        // The stop button reads 停止回放 too; a message titled with it names what stopped.
        return isStart(cmd) ? tr("启动回放") : tr("停止回放", "message title");
    return isStart(cmd) ? tr("启动采集/转发") : tr("停止采集/转发");
}

QString RunWords::failedTitle(quint8 cmd)
{
    if (isPlayback(cmd))
        return isStart(cmd) ? tr("启动回放失败") : tr("停止回放失败");
    return isStart(cmd) ? tr("启动采集/转发失败") : tr("停止采集/转发失败");
}

QString RunWords::stateWord(SystemState state)
{
    // Only the four states a run page shows get a word here; error and transfer states and
    // regeneration give an empty string, though stateSource holds text for all of them.
    switch (state) {
    case SystemState::Idle:
    case SystemState::Collecting:
    case SystemState::Playback:
    case SystemState::Forwarding:
        // The source marked by QT_TR_NOOP is translated here in this class's context, so
        // stateSource and stateWord share one translation.
        return tr(stateSource(state));
    default:
        return QString();
    }
}

const char* RunWords::stateSource(SystemState state)
{
    switch (state) {
    case SystemState::Error:
        return QT_TR_NOOP("错误");
    case SystemState::Idle:
        return QT_TR_NOOP("空闲中");
    case SystemState::Collecting:
        return QT_TR_NOOP("采集中");
    case SystemState::Playback:
        return QT_TR_NOOP("回放中");
    case SystemState::Forwarding:
        return QT_TR_NOOP("转发中");
    case SystemState::Uploading:
        return QT_TR_NOOP("上传中");
    case SystemState::Downloading:
        return QT_TR_NOOP("下载中");
    case SystemState::Regenerating:
        return QT_TR_NOOP("再生中");
    }
    // Reached for a value cast from a report that matches no enumerator.
    return nullptr;
}

QString RunWords::stateName(quint8 cmd, SystemState state)
{
    // A page names idle and the states of its own kind of run; any other is another's work.
    if (state == SystemState::Idle || running(cmd, state))
        return stateWord(state);
    // For example, StartPlayback beside Collecting names neither the state nor idle, only this
    // general word.
    return tr("其他工作状态");
}

RunWords::Told RunWords::outcome(const ReplyNotice& n, SystemState reported)
{
    const bool start = isStart(n.cmd);
    switch (n.outcome) {
    case ReplyOutcome::InTime:
        // A positive result means done; zero or negative is a refusal.
        return answered(n.cmd, n.result() > 0);
    case ReplyOutcome::TimedOut:
        // Not yet a failure: the state report asked for now, or its own late answer, tells how
        // it went, once.
        return {title(n.cmd), ReplyWords::timedOut(), Told::Warning};
    case ReplyOutcome::Late:
        // Its own answer: it answers no command sent since.
        if (n.result() <= 0)
            return {failedTitle(n.cmd), ReplyWords::ofPress(pressed(n), ReplyWords::lateRefused()), Told::Error};
        break;
    case ReplyOutcome::Settled: {
        // Settled by the state report of its check, which came with the notice.
        SyncDeviceState state;
        // The decoded state replaces the caller's last reported one only when decoding succeeds;
        // otherwise the caller's value is used.
        if (DeviceReportDecoder::decodeSyncDeviceState(reinterpret_cast<const uchar*>(n.reply.constData()),
                                                       uint(n.reply.size()), &state))
            reported = SystemState(state.State);
        // Checked for an answer too short to read: the one word of it.
        if (n.unreadable)
            return stateAfterMalformed(n.cmd, reported);
        // For example, StartRecord with Idle reported: start is true and running false, so the
        // press is told as not done and the text names 空闲中.
        if (start != running(n.cmd, reported))
            return {failedTitle(n.cmd), ReplyWords::pressNotDone(pressed(n), stateName(n.cmd, reported)), Told::Error};
        // A state that matches the press falls to the "took effect after all" message.
        break;
    }
    case ReplyOutcome::CheckLost:
        return {ReplyWords::stateCheckLostTitle(), ReplyWords::stateCheckLost(pressed(n)), Told::Warning};
    case ReplyOutcome::Corrected:
        return ReplyWords::corrected(n);
    // Any other outcome returns an empty Told, which tone None marks as nothing to show.
    default:
        return {};
    }
    // Told it was being checked: it took effect after all.
    if (isPlayback(n.cmd))
        return {title(n.cmd),
                ReplyWords::ofPress(pressed(n),
                                    start ? tr("设备在响应超时后已开始回放") : tr("设备在响应超时后已停止回放")),
                Told::Information};
    return {title(n.cmd),
            ReplyWords::ofPress(pressed(n),
                                start ? tr("设备在响应超时后已开始采集/转发") : tr("设备在响应超时后已停止采集/转发")),
            Told::Information};
}

QString RunWords::pressed(const ReplyNotice& n)
{
    return ReplyWords::pressed(title(n.cmd), n.sentAt);
}

RunWords::Told RunWords::answered(quint8 cmd, bool done)
{
    // A start or stop done in time gives an empty Told, so the page shows nothing.
    if (done)
        return {};
    return {failedTitle(cmd), tr("设备上报失败"), Told::Error};
}

RunWords::Told RunWords::stateAfterMalformed(quint8 cmd, SystemState state)
{
    // The tone is Information when the state matches the press (running after a start, not running
    // after a stop), and Error otherwise.
    return {title(cmd), tr("设备应答不完整，已查询设备状态：%1").arg(stateName(cmd, state)),
            isStart(cmd) == running(cmd, state) ? Told::Information : Told::Error};
}

RunWords::Told RunWords::refused(quint8 cmd, const QString& reason)
{
    return {title(cmd), ReplyWords::refusedWhileOpen(reason), Told::Warning};
}

RunWords::Told RunWords::notSent(quint8 cmd)
{
    // A start's title does not name its kind, while a stop's title and text do.
    if (isStart(cmd))
        return {tr("启动失败"), ReplyWords::notSent(), Told::Error};
    if (isPlayback(cmd))
        return {tr("停止回放失败"), tr("停止回放失败，请重试"), Told::Error};
    return {tr("停止失败"), tr("停止采集/转发失败，请重试"), Told::Error};
}

const char* RunWords::lateRefusedLog(quint8 cmd)
{
    // Returns the untranslated source under context "FileLogger", for the logger to translate; the
    // pointers are to string literals, so they never dangle.
    if (isPlayback(cmd))
        return isStart(cmd) ? QT_TRANSLATE_NOOP("FileLogger", "启动回放：设备在超时后报告失败")
                            : QT_TRANSLATE_NOOP("FileLogger", "停止回放：设备在超时后报告失败");
    return isStart(cmd) ? QT_TRANSLATE_NOOP("FileLogger", "启动采集/转发：设备在超时后报告失败")
                        : QT_TRANSLATE_NOOP("FileLogger", "停止采集/转发：设备在超时后报告失败");
}

QString RunWords::quitQuestion(SystemState state)
{
    const QString question = tr("设备处于非空闲状态，是否停止后退出?");
    // Only the two transfer states add a second line, saying what quitting without stopping does.
    switch (state) {
    case SystemState::Uploading:
        return question + QLatin1Char('\n')
             + tr("不停止退出：本机接收上传数据随程序退出而中断；已收到的数据保留在本地，下次按“上传”从中断处继续。");
    case SystemState::Downloading:
        return question + QLatin1Char('\n')
             + tr("不停止退出：本机发送下载数据随程序退出而中断；设备上的这条记录将不完整，需重新下载。");
    default:
        return question;
    }
}
