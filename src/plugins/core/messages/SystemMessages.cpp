/*
 * Builds the System-type requests and hands each to the port, either awaited or opened at the
 * reply desk, then routes every System reply by command to a handler. Handlers for answers to this
 * PC's requests first take the matching open request at the desk and act only when it returns true
 * or came in time. Reports the instrument sends on its own are decoded and emitted whoever asked.
 * Device information, disk volumes, custom bands and the last error text are kept in members read
 * by the header's getters. A state answer settles the desk's run-state check before the report is
 * shown.
 */
#include "SystemMessages.h"

#include "DeviceReportDecoder.h"
#include "FileLogger.h"
#include "FrameBytes.h"
#include "ReplyDesk.h"
#include "SizeText.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>
#include <QtEndian>

#include <cstring>

// `source` is held by reference, and an accepting heartbeat stores into it, so the caller's atomic
// must outlive this object.
SystemMessages::SystemMessages(MessagePort& port, std::atomic<quint8>& source, quint8 channelOverride, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_source(source)
    , m_channelOverride(channelOverride)
{}

void SystemMessages::SetTime(uint secondsSinceEpoch)
{
    // The seconds go out as one 4-byte value; parseTimeReply reads its answer as 1 or 5 bytes.
    m_port.sendAwaited(Msg_Type::System, Msg_Cmd::SetTime, FrameBytes::u32(secondsSinceEpoch));
}

void SystemMessages::AutoSetTimeCmd(bool on)
{
    // Noted before sending and whatever sendAwaited returns, so requestedAutoTime shows the latest
    // wish; parseDeviceInfo later replaces it with what the instrument reports.
    m_requestedAutoTime = on;
    m_port.sendAwaited(Msg_Type::System, Msg_Cmd::AutoSetTime, QByteArray(1, on ? '\x01' : '\x00'));
}

bool SystemMessages::SetIPCmd(const QString& address, const QString& netmask, const QString& gateway,
                              const ReplyOwner& owner)
{
    FileLogger::LogMessage(
        FileLogger::Info,
        LogText(QT_TRANSLATE_NOOP("FileLogger", "发送修改IP指令[%1][%2][%3]")).arg(address).arg(netmask).arg(gateway));
    // The payload is 12 bytes: address, netmask, gateway, 4 bytes each; parseSetIp matches a
    // result naming an address against the first four, and addressAsked reads them back.
    return m_port.sendAwaited(Msg_Type::System, Msg_Cmd::SetIP,
                              FrameBytes::u32(FrameBytes::ipToInt(address))
                                  + FrameBytes::u32(FrameBytes::ipToInt(netmask))
                                  + FrameBytes::u32(FrameBytes::ipToInt(gateway)),
                              0, owner);
}

void SystemMessages::SetCustomFreqCmd(ushort band, uint hertz)
{
    // Only the band's low byte is sent: band 0x0103 goes as 03, followed by the 4-byte frequency,
    // 5 bytes in all.
    m_port.sendAwaited(Msg_Type::System, Msg_Cmd::SetCustomFreq,
                       QByteArray(1, char(band & 0xFF)) + FrameBytes::u32(hertz));
}

quint64 SystemMessages::DeviceCheck(bool automatic, const ReplyOwner& owner)
{
    // Every card answers; the waiting request notes who asked, then the cards that answered.
    if (!m_port.send(Msg_Type::System, Msg_Cmd::DeviceCheck))
        return 0;
    quint64 seq = 0;
    // The round is opened only after the send succeeded; its notes start with 1 for an automatic
    // check or 0 for a person's, and parseDeviceCheck appends each card that answers.
    m_port.desk().open(quint8(Msg_Type::System), quint8(Msg_Cmd::DeviceCheck), QByteArray(1, automatic ? 1 : 0), owner,
                       &seq);
    return seq;
}

void SystemMessages::DeviceUpdate(int kind, const QString& text)
{
    // `kind` is cut to its low byte, and the text goes in the local 8-bit encoding; nothing is
    // opened at the desk, so no answer is awaited.
    m_port.send(Msg_Type::System, Msg_Cmd::DeviceUpdate, text.toLocal8Bit(), uchar(kind & 0xFF));
}

void SystemMessages::GetServerPluginVersion()
{
    // Its answer is read only while this request is open: parsePluginVersions drops a version list
    // nobody asked for.
    m_port.sendAwaited(Msg_Type::System, Msg_Cmd::ServerPluginVersion, QByteArray());
}

void SystemMessages::askDeviceInfo()
{
    // Sent without opening a request, since parseDeviceInfo acts on every device-information
    // report.
    m_port.send(Msg_Type::System, Msg_Cmd::DeviceInfo);
}

bool SystemMessages::queryState()
{
    return m_port.sendAwaited(Msg_Type::System, Msg_Cmd::DeviceState, QByteArray());
}

void SystemMessages::askState()
{
    // The send is handed to the desk as a lambda, so the desk can skip it while a state query is
    // already open; the DeviceState case in parse settles the check.
    m_port.desk().ask(OpenRequests::Check::RunState, quint8(Msg_Type::System), quint8(Msg_Cmd::DeviceState),
                      [this] { m_port.sendAwaited(Msg_Type::System, Msg_Cmd::DeviceState, QByteArray()); });
}

void SystemMessages::noteRefusal()
{
    // An error text already left by parseAskTimeout is kept; only an empty one gets the generic
    // refusal text.
    if (m_lastErrorText.isEmpty())
        m_lastErrorText = QStringLiteral("设备回应失败");
}

bool SystemMessages::readsState(const QByteArray& report)
{
    SyncDeviceState state;
    // The decoded state is thrown away: the check only needs to know that the report decodes.
    return DeviceReportDecoder::decodeSyncDeviceState(reinterpret_cast<const uchar*>(report.constData()),
                                                      uint(report.size()), &state);
}

bool SystemMessages::automaticCheck(const QByteArray& round)
{
    // Notes {1, 3} count as automatic, {0, 3} as a person's; empty notes count as a person's.
    return !round.isEmpty() && round.at(0) != 0;
}

bool SystemMessages::checkAnswered(const QByteArray& round) const
{
    // The first byte is the asker, not a card: notes {0, 1, 2} mean two cards answered.
    const int answered = round.size() - 1;
    // With BoardNum 4, {0, 1, 2} is not yet answered and {0, 1, 2, 3, 4} is; with BoardNum 0 any
    // one card is enough, and empty notes (answered -1) never are.
    return answered > 0 && (m_deviceInfo.BoardNum == 0 || answered >= m_deviceInfo.BoardNum);
}

bool SystemMessages::controlAwaited() const
{
    // Collect commands 1 through 4 are checked one by one; any one still waiting at the desk is
    // enough.
    for (quint8 cmd = 1; cmd <= 4; ++cmd) {
        if (m_port.desk().table().isWaiting(quint8(Msg_Type::Collect), cmd))
            return true;
    }
    return false;
}

void SystemMessages::parse(uchar cmd, const uchar* payload, uint length)
{
    ReplyDesk& desk = m_port.desk();
    switch (Msg_Cmd(cmd)) {
    case Msg_Cmd::HeartBeat: {
        emit heartbeatAnswered();
        const HeartMsg msg = DeviceReportDecoder::decodeHeartMsg(payload, length);
        // A refused heartbeat, or a user interface that keeps its own id, leaves the source byte
        // as it was.
        if (msg.Accepted != 0 && !m_keepsSourceId)
            m_source.store(msg.SourceId);
        emit HeartBeatMsg(msg);
        break;
    }
    case Msg_Cmd::HeartBeatEx: {
        emit heartbeatAnswered();
        // The extended heartbeat is settings text, not the binary form; it brings no source id, so
        // the current one is reused, with the battery's charging flag and power from its Battery
        // section.
        m_heartbeatStatus.parseBufferContent(reinterpret_cast<const char*>(payload), int(length));
        const HeartMsg msg = DeviceReportDecoder::extendedHeartMsg(
            m_source.load(), m_heartbeatStatus.getSectionValue(QStringLiteral("Battery"), QStringLiteral("Charging")),
            m_heartbeatStatus.getSectionValue(QStringLiteral("Battery"), QStringLiteral("Power")));
        emit HeartBeatMsgEx(m_heartbeatStatus);
        emit HeartBeatMsg(msg);
        break;
    }
    case Msg_Cmd::DeviceInfo:
        parseDeviceInfo(payload, length);
        break;
    case Msg_Cmd::DiskVolume:
        parseDiskVolume(payload, length);
        break;
    case Msg_Cmd::DeviceState: {
        // The answer to a state query says what runs after every start and stop sent before
        // that query: their answers, the instrument answering in order, came before it. Late, it
        // is still that query's: one is open at a time.
        // Settled before the report is shown: a page lays itself out by the report with nothing
        // of theirs open any more, and its owners are told once the frame is done with.
        // One that does not decode answers nothing: the check is lost and asked again.
        const OpenRequests::Taken t = desk.take(quint8(Msg_Type::System), cmd);
        if (t.answer != OpenRequests::Answer::None)
            desk.answerCheck(OpenRequests::Check::RunState, t.request.seq, desk.reply());
        // Without a taken query the report is treated like an unasked one and placed at the next
        // sequence number, after every request sent so far.
        parseDeviceState(payload, length,
                         t.answer != OpenRequests::Answer::None ? t.request.seq : desk.table().nextSeq());
        break;
    }
    case Msg_Cmd::DeviceStateReport:
        // Sent by the instrument on its own: it shows what runs after everything sent so far.
        parseDeviceState(payload, length, desk.table().nextSeq());
        break;
    case Msg_Cmd::SearchCustomFreq:
        parseCustomFreq(payload, length);
        break;
    case Msg_Cmd::ServerPluginVersion:
        parsePluginVersions(payload, length);
        break;
    case Msg_Cmd::SetTime:
        parseTimeReply(payload, length);
        break;
    case Msg_Cmd::AutoSetTime:
        parseAutoTime(cmd, payload, length);
        break;
    case Msg_Cmd::SetIP:
        parseSetIp(cmd, payload, length);
        break;
    case Msg_Cmd::Progress:
        // Two 4-byte little-endian values: 0A 00 00 00 64 00 00 00 gives progress 10 of 100.
        if (!MessagePort::hasLength(Msg_Type::System, cmd, length, 8))
            return;
        emit ProgressUpdate(qFromLittleEndian<quint32>(payload), qFromLittleEndian<quint32>(payload + 4));
        break;
    case Msg_Cmd::SetCustomFreq:
        // The length check travels with the take, and payload[0] is read only when the desk
        // reports the answer as asked.
        if (!desk.asked(quint8(Msg_Type::System), cmd, nullptr, OpenRequests::Match(),
                        !MessagePort::hasLength(Msg_Type::System, cmd, length, 1)))
            return;
        emit SetCustomFreq(payload[0]);
        break;
    case Msg_Cmd::AskTimeout:
        parseAskTimeout(payload, length);
        break;
    case Msg_Cmd::ResetState:
        parseResetState(cmd, payload, length);
        break;
    case Msg_Cmd::DeviceCheck:
        parseDeviceCheck(cmd, payload, length);
        break;
    default:
        break;
    }
}

void SystemMessages::parseTimeReply(const uchar* payload, uint length)
{
    // A 4-byte payload is the instrument asking; 1 or 5 bytes answer a SetTime this PC sent.
    if (length == 4) {
        // The instrument asks for the PC's clock; any other value in a 4-byte payload is not a request.
        if (qFromLittleEndian<quint32>(payload) != 0)
            return;
        qDebug() << "收到时间请求,已发送时间信息";
        // The single shot defers the answer to the event loop, so SetTime goes out after the
        // current frame is handled.
        QTimer::singleShot(1, this, [this] {
            SetTime(uint(QDateTime::currentSecsSinceEpoch()));
            FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "收到时间请求,已发送时间信息"));
        });
        return;
    }
    // Any other length is dropped before the desk is consulted.
    if ((length != 1 && length != 5) || !m_port.desk().asked(quint8(Msg_Type::System), quint8(Msg_Cmd::SetTime)))
        return;
    const bool ok = payload[0] != 0;
    FileLogger::LogMessage(
        FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "收到时间请求回包，结果%1"),
        LogText(ok ? QT_TRANSLATE_NOOP("FileLogger", "成功") : QT_TRANSLATE_NOOP("FileLogger", "失败")));
    // 01 80 51 01 00 gives success with time 86400; a 1-byte answer reports time 0.
    emit TimeRequestResult(ok, length == 5 ? qFromLittleEndian<quint32>(payload + 1) : 0);
}

void SystemMessages::parseAutoTime(uchar cmd, const uchar* payload, uint length)
{
    QByteArray sent;
    // `sent` receives the payload the request carried, one byte with the wanted setting.
    if (!m_port.desk().asked(quint8(Msg_Type::System), cmd, &sent, OpenRequests::Match(),
                             !MessagePort::hasLength(Msg_Type::System, cmd, length, 1)))
        return;
    // The value this request sent, whatever was asked or reported since.
    if (payload[0] != 0)
        m_deviceInfo.AutoSetTime = !sent.isEmpty() && sent.at(0) != 0;
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "自动设置时间结果%1"), payload[0]);
    emit SetAutoTimeResult(payload[0] != 0);
}

void SystemMessages::parseSetIp(uchar cmd, const uchar* payload, uint length)
{
    // A result that names its address (as the request carried it) answers the request for that
    // address; a bare result answers the oldest.
    const OpenRequests::Match match =
        length >= 5 ? OpenRequests::startsWith(QByteArray(reinterpret_cast<const char*>(payload) + 1, 4))
                    : OpenRequests::Match();
    const bool malformed = !MessagePort::hasLength(Msg_Type::System, cmd, length, 1);
    // The desk takes the request the match picks and tells whether the answer came in time, late
    // or with nothing open; the taken request's payload gives the address back.
    const OpenRequests::Taken t = m_port.desk().answer(quint8(Msg_Type::System), cmd, match, malformed);
    const QString address = addressAsked(t.request.sent);
    // A late failure is only logged; nothing is emitted for it.
    if (t.answer == OpenRequests::Answer::Late && !malformed && payload[0] == 0)
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "修改设备IP失败（超时后应答）：%1"),
                               address);
    if (t.answer != OpenRequests::Answer::InTime || malformed)
        return;
    if (payload[0] != 0) {
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "修改设备IP成功，重启设备后生效"));
        emit SetIPSuccess(true, address);
    } else {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "修改设备IP失败"));
        emit SetIPSuccess(false, address);
    }
}

QString SystemMessages::addressAsked(const QByteArray& sent)
{
    // Fewer than four bytes, such as an empty payload when nothing was taken, give an empty
    // address.
    return sent.size() >= 4 ? FrameBytes::ipToText(qFromLittleEndian<quint32>(sent.constData())) : QString();
}

void SystemMessages::parseAskTimeout(const uchar* payload, uint length)
{
    const auto* text = reinterpret_cast<const char*>(payload);
    // The text ends at the first zero byte, or at the payload's end without one: "abc\0xy" of
    // length 6 gives "abc".
    const void* zero = std::memchr(text, 0, length);
    const int size = zero ? int(static_cast<const char*>(zero) - text) : int(length);
    const QString message = QString::fromUtf8(text, size);
    FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "终端应答错误:%1"), message);
    QString shown = message.trimmed();
    // Only the part from the last ']' on, bracket included, is shown; without a bracket the whole
    // trimmed text is.
    const int bracket = shown.lastIndexOf(QLatin1Char(']'));
    if (bracket >= 0)
        shown = shown.mid(bracket);
    // This text is what lastErrorText returns and what noteRefusal keeps.
    m_lastErrorText = QStringLiteral("终端应答错误:\n%1").arg(shown);
    emit RecvAskTimeout(message);
}

void SystemMessages::parseDeviceInfo(const uchar* payload, uint length)
{
    DeviceInfo info;
    LogText error;
    // On a failed decode the previous information stays.
    if (!DeviceReportDecoder::decodeDeviceInfo(payload, length, &info, &error)) {
        FileLogger::LogMessage(FileLogger::Error, error);
        return;
    }
    // The instrument's own count is kept for wireChannels, which turns the shown override back
    // into it when a start goes out.
    if (m_channelOverride != 0) {
        m_deviceChannelCount = info.ChannelNum;
        info.ChannelNum = m_channelOverride;
    }
    m_deviceInfo = info;
    // The wish noted by AutoSetTimeCmd gives way to what the instrument reports.
    m_requestedAutoTime = info.AutoSetTime;
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "获取设备系统信息成功"));
    emit UpdateDeviceInfo(info);
}

void SystemMessages::parseDiskVolume(const uchar* payload, uint length)
{
    const QList<DiskVolume> volumes = DeviceReportDecoder::decodeDiskVolumes(payload, length);
    // An empty result, whether from no volumes or a failed decode, keeps the previous list and
    // emits nothing.
    if (volumes.isEmpty())
        return;
    m_diskVolumes = volumes;
    emit ReceivedDiskVolume(volumes);
    QString sizes;
    for (const DiskVolume& v : volumes)
        sizes += QStringLiteral("[%1/%2]").arg(SizeText::amount(v.Free, SizeText::Unit::MB),
                                               SizeText::amount(v.Total, SizeText::Unit::MB));
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "获取硬盘容量信息成功[数量:%1]%2"),
                           volumes.size(), sizes);
}

void SystemMessages::parseDeviceState(const uchar* payload, uint length, quint64 askedAt)
{
    if (controlAwaited()) {
        // A Collect command awaits its reply, which brings the state itself.
        qDebug() << "收到设备状态信息，但当前控制码不为空闲状态";
        return;
    }
    SyncDeviceState state;
    LogText error;
    if (!DeviceReportDecoder::decodeSyncDeviceState(payload, length, &state, &error)) {
        FileLogger::LogMessage(FileLogger::Error, error);
        return;
    }
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "同步设备状态成功:%1"), state.State);
    // The page lays itself out by the report first; then a word it contradicts is told.
    emit UpdateDeviceState(state);
    m_port.desk().tellCorrections(m_port.desk().words().reported(state, askedAt));
}

void SystemMessages::parseCustomFreq(const uchar* payload, uint length)
{
    // Cleared before decoding, so a report that fails leaves no bands at all.
    m_customBands.clear();
    CustomFreqHZ freqs;
    LogText error;
    if (!DeviceReportDecoder::decodeCustomFreq(payload, length, &freqs, &error)) {
        FileLogger::LogMessage(FileLogger::Error, error);
        return;
    }
    emit SearchCustomFreq(freqs);
    for (int i = 0; i < freqs.Freqs.size(); ++i)
        m_customBands.insert(i, CustomBand{QStringLiteral("自定义%1").arg(i + 1), freqs.Freqs.at(i)});
}

void SystemMessages::parseResetState(uchar cmd, const uchar* payload, uint length)
{
    // No request of this PC resets the state, so no such result is ever its own.
    if (!m_port.desk().asked(quint8(Msg_Type::System), cmd, nullptr, OpenRequests::Match(),
                             !MessagePort::hasLength(Msg_Type::System, cmd, length, 1)))
        return;
    // Reached only when the desk took the request, so the result byte exists.
    const bool ok = payload[0] != 0;
    emit ResetStateResult(ok);
    FileLogger::LogMessage(FileLogger::Warning, ok ? QT_TRANSLATE_NOOP("FileLogger", "状态复位成功！")
                                                   : QT_TRANSLATE_NOOP("FileLogger", "状态复位失败！"));
}

void SystemMessages::parseDeviceCheck(uchar cmd, const uchar* payload, uint length)
{
    // Five bytes at least: the card, then its 4-byte little-endian error code.
    if (!MessagePort::hasLength(Msg_Type::System, cmd, length, 5))
        return;
    // One result per card and round: a card's result belongs to the oldest waiting round it has
    // not answered yet; with none, it is a repeat.
    const char card = char(payload[0]);
    // With rounds {1, 2} and {0} waiting, card 2 goes to the second round and card 3 to the first.
    QByteArray* round = m_port.desk().find(quint8(Msg_Type::System), cmd,
                                           [card](const QByteArray& notes) { return !notes.mid(1).contains(card); });
    if (!round) {
        // A card with no round left to answer is a repeat, dropped at the desk.
        m_port.desk().dropUnasked(quint8(Msg_Type::System), cmd);
        return;
    }
    if (round->isEmpty())
        round->append(char(0)); // asked without saying who: the person
    round->append(card);
    // The automatic flag comes from the round's first byte, so a person's check and the program's
    // own are told apart.
    emit DeviceCheckResult(payload[0], qFromLittleEndian<quint32>(payload + 1), automaticCheck(*round));
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "自检结果[采集卡 %1][错误码:%2]"),
                           payload[0], qFromLittleEndian<quint32>(payload + 1));
}

void SystemMessages::parsePluginVersions(const uchar* payload, uint length)
{
    // A version list nobody asked for is not logged.
    if (!m_port.desk().asked(quint8(Msg_Type::System), quint8(Msg_Cmd::ServerPluginVersion)))
        return;
    QStringList versions;
    LogText error;
    if (!DeviceReportDecoder::decodeStringList(payload, length, &versions, &error)) {
        FileLogger::LogMessage(FileLogger::Error, error);
        return;
    }
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "查询服务端插件版本信息[插件数量:%1]"),
                           versions.size());
    for (const QString& v : qAsConst(versions))
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "插件版本信息[%1]"), v);
}
