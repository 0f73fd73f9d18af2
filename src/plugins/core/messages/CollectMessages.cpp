/*
 * Builds and sends the collection and playback commands, and reads the instrument's answers to
 * them. The four start/stop commands go through sendAwaited, so the port's reply desk can match
 * their answers, and each attempt is logged. Incoming Collect frames arrive at parse. An
 * error-stop or attenuation report becomes a signal, while a control answer is matched at the desk
 * and turned into a result, a log line and the state the run takes. The forwarding flag set by
 * StartRecordCmd decides the state and wording for that command's later answer.
 */
#include "CollectMessages.h"

#include "FileLogger.h"
#include "FrameBytes.h"
#include "ReplyDesk.h"
#include "RunStatus.h"
#include "RunWords.h"

#include <QDateTime>
#include <QDebug>
#include <QtEndian>

CollectMessages::CollectMessages(MessagePort& port, std::function<quint8(quint8)> wireChannels, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_wireChannels(std::move(wireChannels))
{}

bool CollectMessages::sendControl(Msg_Cmd cmd, const QByteArray& payload, const char* what, const ReplyOwner& owner)
{
    // The log follows sendAwaited's result alone: true logs the command as sent, false logs a
    // network failure and returns false to the caller.
    if (m_port.sendAwaited(Msg_Type::Collect, cmd, payload, 0, owner)) {
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "%1指令发送"), LogText(what));
        return true;
    }
    FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "%1失败：网络发送失败"), LogText(what));
    return false;
}

bool CollectMessages::StartRecordCmd(RecordParam param, const ReplyOwner& owner)
{
    QByteArray payload;
    // Layout: name, three flag bytes, stop time, start time, channel count, four bytes per
    // channel, then the note.
    payload.append(FrameBytes::u32(param.RecordName));
    payload.append(char(param.SerialPortRecord));
    payload.append(char(param.BitWidth));
    payload.append(char(param.ExternalTrigger));
    payload.append(FrameBytes::u32(param.TimedStop));
    payload.append(FrameBytes::u32(param.TimedStart));

    // The count sent is what m_wireChannels makes of ChannelNum, not the number of listed
    // channels.
    const quint8 count = m_wireChannels(param.ChannelNum);
    payload.append(char(count));

    // An empty list forwards nothing, so it is no forwarding run.
    m_forwardingMode = !param.Channels.isEmpty();
    for (const RecordChannel& channel : qAsConst(param.Channels)) {
        if (channel.Record != 0 || channel.Forward == 0)
            m_forwardingMode = false;
        payload.append(char(channel.BandId));
        payload.append(char(channel.Reserved));
        payload.append(char(channel.Forward));
        payload.append(char(channel.Record));
    }
    // The instrument reads `count` entries, so missing ones are filled in; without a first entry
    // to copy the flags from, a filler neither forwards nor records.
    const RecordChannel model = param.Channels.isEmpty() ? RecordChannel() : param.Channels.first();
    // Example: a count of 4 with one listed channel appends three fillers with band 0 and the
    // first channel's other bytes; a list longer than the count is sent whole, not cut.
    for (int i = param.Channels.size(); i < int(count); ++i) {
        payload.append(char(0));
        payload.append(char(model.Reserved));
        payload.append(char(model.Forward));
        payload.append(char(model.Record));
    }
    // The note has no length of its own and runs to the end of the payload, so it has to stay the
    // last field.
    payload.append(param.Note.toUtf8());
    return sendControl(Msg_Cmd::StartRecord, payload, QT_TRANSLATE_NOOP("FileLogger", "启动采集"), owner);
}

bool CollectMessages::StopRecordCmd(bool stop, const ReplyOwner& owner)
{
    return sendControl(Msg_Cmd::StopRecord, QByteArray(1, stop ? '\x01' : '\x00'),
                       QT_TRANSLATE_NOOP("FileLogger", "停止采集"), owner);
}

bool CollectMessages::StartPlaybackCmd(uint name, uint loops, uint startPosition, uint duration, bool externalTrigger,
                                       uint startTime, uint reserved, const ReplyOwner& owner)
{
    QByteArray payload;
    payload.append(FrameBytes::u32(name));
    payload.append(FrameBytes::u32(loops));
    payload.append(FrameBytes::u32(startPosition));
    payload.append(FrameBytes::u32(duration));
    payload.append(char(externalTrigger ? 1 : 0));
    payload.append(FrameBytes::u32(startTime));
    payload.append(FrameBytes::u32(reserved));
    qDebug() << "执行回放命令" << startTime << reserved;
    qDebug() << payload.toHex().toUpper();
    return sendControl(Msg_Cmd::StartPlayback, payload, QT_TRANSLATE_NOOP("FileLogger", "启动回放"), owner);
}

bool CollectMessages::StopPlaybackCmd(const ReplyOwner& owner)
{
    return sendControl(Msg_Cmd::StopPlayback, QByteArray(), QT_TRANSLATE_NOOP("FileLogger", "停止回放"), owner);
}

void CollectMessages::SetAttenuationPower(uchar channel, uint power)
{
    // Sent with send, not sendAwaited, so nothing waits for or logs an answer to it.
    m_port.send(Msg_Type::Collect, Msg_Cmd::AttenuationPower, QByteArray(1, char(channel)) + FrameBytes::u32(power));
}

void CollectMessages::parse(uchar cmd, const uchar* payload, uint length)
{
    switch (Msg_Cmd(cmd)) {
    case Msg_Cmd::ErrorStop:
        // The reason is the first four bytes, little-endian; a shorter payload is dropped without
        // a log.
        if (length >= 4)
            reportErrorStop(qFromLittleEndian<quint32>(payload));
        return;
    case Msg_Cmd::AttenuationPower:
        // A report of the output attenuation, whoever set it: the pages follow it.
        if (length == 5)
            emit AttenuationPowerChanged(payload[0], qFromLittleEndian<quint32>(payload + 1));
        return;
    case Msg_Cmd::StartRecord:
    case Msg_Cmd::StopRecord:
    case Msg_Cmd::StartPlayback:
    case Msg_Cmd::StopPlayback:
        parseControl(Msg_Cmd(cmd), payload, length);
        return;
    default:
        return;
    }
}

void CollectMessages::reportErrorStop(quint32 reason)
{
    const char* text = nullptr;
    // Reasons 1 to 3 have their own text; any other value, 0 included, logs as another error with
    // its number.
    switch (reason) {
    case 1:
        text = QT_TRANSLATE_NOOP("FileLogger", "硬盘空间不足");
        break;
    case 2:
        text = QT_TRANSLATE_NOOP("FileLogger", "循环存储失败");
        break;
    case 3:
        text = QT_TRANSLATE_NOOP("FileLogger", "无射频数据，启动失败");
        break;
    default:
        text = QT_TRANSLATE_NOOP("FileLogger", "其他错误");
        break;
    }
    const LogText message =
        LogText(QT_TRANSLATE_NOOP("FileLogger", "主动停止错误(%1) %2")).arg(reason).arg(LogText(text));
    FileLogger::LogMessage(FileLogger::Error, message);
    qDebug() << "ErrorStop" << reason << QString::fromUtf8(text);
    // The log keeps the translatable text; the signal carries the translated one.
    emit ErrorStopMsg(message.translated());
}

void CollectMessages::parseControl(Msg_Cmd command, const uchar* payload, uint length)
{
    const uchar cmd = uchar(command);
    // Decoded once: a result byte, and for a playback that ended by itself where it stood.
    const bool malformed = !MessagePort::hasLength(Msg_Type::Collect, cmd, length, 1);
    const bool ok = !malformed && payload[0] != 0;
    // Example: a result byte of 1 followed by four position bytes is a playback that stopped by
    // itself; a single 1 is a plain confirmed stop.
    const bool endedByItself = command == Msg_Cmd::StopPlayback && ok && length == 5;
    // Taken once, at the desk.
    const OpenRequests::Taken t =
        m_port.desk().answer(quint8(Msg_Type::Collect), cmd, OpenRequests::Match(), malformed, !endedByItself);
    // Only an in-time, readable answer reaches the result and state below; every other case
    // returns inside this block.
    if (t.answer != OpenRequests::Answer::InTime || malformed) {
        if (endedByItself && t.answer == OpenRequests::Answer::None) {
            // A self-ended playback that no request awaited still ends the run: progress gets its
            // position with times 0xFFFFFFFF, and the state drops to Idle.
            emit ProgressUpdate(qFromLittleEndian<quint32>(payload + 1), 0xFFFFFFFFu);
            FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "停止回放成功"));
            emit StateChange(SystemState::Idle);
            return;
        }
        // Its own late refusal is left to its check, which is out already and says what runs.
        if (t.answer == OpenRequests::Answer::Late && !malformed && !ok)
            FileLogger::LogMessage(FileLogger::Warning, RunWords::lateRefusedLog(cmd));
        // Unreadable, its check is asked again by the desk. Repeated or someone else's, it
        // changes nothing here: the instrument's state is asked.
        if (t.answer == OpenRequests::Answer::None)
            emit stateQuestion();
        // A late answer, or a malformed one at the desk's own time, changes nothing here.
        return;
    }
    if (command == Msg_Cmd::StartRecord)
        qDebug() << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << "Msg_Cmd::StartRecord" << payload[0];
    // refused, the log, ControlResult and StateChange are emitted in this order.
    if (!ok)
        emit refused();
    logControl(command, ok);
    // The result goes out under the command number plus one; StartRecord, for example, reports as
    // its number + 1.
    emit ControlResult(quint8(cmd + 1), ok);
    emit StateChange(stateAfter(command, ok));
}

SystemState CollectMessages::stateAfter(Msg_Cmd command, bool ok) const
{
    switch (command) {
    case Msg_Cmd::StartRecord:
        // A refused start stops nothing: what ran before still runs.
        if (!ok)
            return RunStatus::CurrentStatus();
        // The flag from the last StartRecordCmd picks Forwarding or Collecting.
        return m_forwardingMode ? SystemState::Forwarding : SystemState::Collecting;
    case Msg_Cmd::StopRecord:
        return ok ? SystemState::Idle : RunStatus::CurrentStatus();
    case Msg_Cmd::StartPlayback:
        // A refused playback start yields Idle, unlike a refused record start, which keeps the
        // current state.
        return ok ? SystemState::Playback : SystemState::Idle;
    default: // stop playback
        // A refused playback stop returns to the state before the last real change, as RunStatus
        // holds it.
        return ok ? SystemState::Idle : RunStatus::instance()->LastStatus();
    }
}

void CollectMessages::logControl(Msg_Cmd command, bool ok) const
{
    const FileLogger::LogType level = ok ? FileLogger::Info : FileLogger::Error;
    switch (command) {
    case Msg_Cmd::StartRecord: {
        // The kind word comes from the same flag as the state, so the log names the run that the
        // state shows.
        const LogText kind(m_forwardingMode ? QT_TRANSLATE_NOOP("FileLogger", "转发")
                                            : QT_TRANSLATE_NOOP("FileLogger", "采集"));
        FileLogger::LogMessage(
            level, ok ? QT_TRANSLATE_NOOP("FileLogger", "启动%1成功") : QT_TRANSLATE_NOOP("FileLogger", "启动%1失败"),
            kind);
        break;
    }
    case Msg_Cmd::StopRecord:
        FileLogger::LogMessage(level, ok ? QT_TRANSLATE_NOOP("FileLogger", "停止采集/转发成功")
                                         : QT_TRANSLATE_NOOP("FileLogger", "停止采集/转发失败"));
        break;
    case Msg_Cmd::StartPlayback:
        FileLogger::LogMessage(level, ok ? QT_TRANSLATE_NOOP("FileLogger", "启动回放成功")
                                         : QT_TRANSLATE_NOOP("FileLogger", "启动回放失败"));
        break;
    default: // stop playback
        qDebug() << Q_FUNC_INFO << (ok ? "停止回放成功" : "停止回放失败");
        FileLogger::LogMessage(level, ok ? QT_TRANSLATE_NOOP("FileLogger", "停止回放成功")
                                         : QT_TRANSLATE_NOOP("FileLogger", "停止回放失败"));
        break;
    }
}
