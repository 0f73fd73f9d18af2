#include "RecordedMessages.h"

#include "FileLogger.h"
#include "FrameBytes.h"
#include "Record.h"
#include "RecordCheck.h"
#include "ReplyDesk.h"

#include <QDateTime>
#include <QDebug>
#include <QtEndian>

#include <utility>

namespace {
QByteArray blockBytes(const void* data, int size)
{
    return QByteArray(static_cast<const char*>(data), size);
}

// A record request carries the record's name first.
OpenRequests::Match nameMatch(uint name)
{
    return OpenRequests::startsWith(FrameBytes::u32(name));
}

// "yyyyMMdd-hhmmss" in UTC becomes epoch seconds; any other text stays as it is.
void epochFromStamp(RecordEx& record, const QString& key)
{
    const QString text = record.RecordValue(key).toString();
    if (!text.contains(QLatin1Char('-')))
        return;
    // Date and time are read apart: read whole, the text is taken as the PC's local time, which
    // has no such time inside a daylight-saving gap.
    const int dash = text.indexOf(QLatin1Char('-'));
    const QDate date = QDate::fromString(text.left(dash), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(dash + 1), QStringLiteral("hhmmss"));
    if (dash != 8 || !date.isValid() || !time.isValid())
        return;
    record.SetRecordValue(key, qint64(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch()));
}
} // namespace

RecordedMessages::RecordedMessages(MessagePort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
{}

bool RecordedMessages::RecordListCmd(const ReplyOwner& owner)
{
    return m_port.sendAwaited(Msg_Type::RecordedManager, Msg_Cmd::RecordList, QByteArray(), 0, owner);
}

void RecordedMessages::FindRecordInfoCmd(uint name)
{
    m_port.sendAwaited(Msg_Type::RecordedManager, Msg_Cmd::FindRecordInfo, FrameBytes::u32(name));
}

void RecordedMessages::FindRecordExInfoCmd(uint name)
{
    m_port.sendAwaited(Msg_Type::RecordedManager, Msg_Cmd::FindRecordExInfo, FrameBytes::u32(name));
}

bool RecordedMessages::DeleteRecordInfoCmd(uint name, const ReplyOwner& owner)
{
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "发送删除记录指令:%1"),
                           Record::logName(name));
    return m_port.sendAwaited(Msg_Type::RecordedManager, Msg_Cmd::DeleteRecordInfo, FrameBytes::u32(name), 0, owner);
}

bool RecordedMessages::ChangeRecordNoteCmd(uint name, const QString& note, const ReplyOwner& owner)
{
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "发送修改记录备注指令:%1 修改内容:%2"),
                           Record::logName(name), note);
    return m_port.sendAwaited(Msg_Type::RecordedManager, Msg_Cmd::ChangeRecordNote,
                              FrameBytes::u32(name) + note.toUtf8(), 0, owner);
}

void RecordedMessages::GetFreqParameterCmd(uchar first, Freq_Num freq, uchar third)
{
    const QByteArray payload = QByteArray(1, char(first)) + blockBytes(freq.Data, sizeof(freq.Data)) + char(third);
    m_port.send(Msg_Type::RecordedManager, Msg_Cmd::GetFreqParameter, payload);
}

void RecordedMessages::ParamCalibrationCmd(Msg_Cmd cmd, CalibrationData data)
{
    m_port.send(Msg_Type::RecordedManager, cmd, blockBytes(data.Data, sizeof(data.Data)));
}

void RecordedMessages::ParamCalibrationCmd(Msg_Cmd cmd, AttenuationData data)
{
    m_port.send(Msg_Type::RecordedManager, cmd, blockBytes(data.Data, sizeof(data.Data)));
}

bool RecordedMessages::readsList(const QByteArray& list)
{
    const quint32 count = list.size() < 4 ? 0 : qFromLittleEndian<quint32>(list.constData());
    // Compared in 64 bits: a lying count must not wrap into a match.
    return list.size() >= 4 && quint64(list.size()) - 4 == quint64(count) * 8;
}

void RecordedMessages::askCheck()
{
    // The record-list service fetches the list with its descriptions, and says when it is in.
    emit RecordCheckNeeded();
}

QList<quint32> RecordedMessages::listIn(const QList<RecordEx>& records)
{
    const quint64 at = std::exchange(m_listAnsweredAt, 0);
    if (at == 0)
        return {};
    ReplyDesk& desk = m_port.desk();
    // What was said before this list was asked is read against it; what its check settles now is
    // said after it.
    desk.tellCorrections(desk.words().listed(records, at));
    QList<quint32> gone;
    for (const OpenRequests::Request& r : desk.checked(OpenRequests::Check::RecordList, at)) {
        const RecordDoubt doubt = RecordCheck::ofRequest(r.cmd, r.sent);
        const RecordDoubt::Finding finding = RecordCheck::judge(doubt, records);
        FileLogger::LogMessage(FileLogger::Info,
                               LogText(QT_TRANSLATE_NOOP("FileLogger", "记录核对：%1")).arg(finding.line));
        if (finding.done && doubt.change == RecordDoubt::Change::Delete)
            gone << doubt.name;
        desk.notify(ReplyOutcome::Settled, r, QByteArray(), finding);
    }
    return gone;
}

void RecordedMessages::listFailed()
{
    const quint64 at = std::exchange(m_listAnsweredAt, 0);
    if (at == 0)
        return;
    m_port.desk().checkFailed(OpenRequests::Check::RecordList, at);
}

bool RecordedMessages::changeAsked(uchar cmd, uint length)
{
    // A change of the records that this PC did not ask for edits nothing here: the list is asked
    // for again, and the instrument's answer is what the pages show.
    ReplyDesk& desk = m_port.desk();
    const bool malformed = !MessagePort::hasLength(Msg_Type::RecordedManager, cmd, length, 1);
    const OpenRequests::Taken t =
        desk.answer(quint8(Msg_Type::RecordedManager), cmd, OpenRequests::Match(), malformed, false);
    // Clearing every record that the instrument confirms only after its wait empties lists whose
    // pages were told nothing in time: those lists are fetched again.
    if (t.answer == OpenRequests::Answer::Late && !malformed && Msg_Cmd(cmd) == Msg_Cmd::DeleteAllRecord
        && desk.reply().at(0) != 0)
        emit RecordsChangedUnasked();
    // An unreadable answer of a change says nothing of what the instrument did: the list the desk
    // asks for again does.
    if (t.answer != OpenRequests::Answer::None)
        return t.answer == OpenRequests::Answer::InTime && !malformed;
    // The list its check fetches shows what became of it.
    if (desk.table().isChecking(quint8(Msg_Type::RecordedManager), cmd))
        return false;
    FileLogger::LogMessage(
        FileLogger::Warning,
        QT_TRANSLATE_NOOP("FileLogger", "收到未请求的记录变更应答，重新获取记录列表[类型:%1][指令:%2]"),
        int(Msg_Type::RecordedManager), cmd);
    emit RecordsChangedUnasked();
    return false;
}

void RecordedMessages::parse(uchar cmd, const uchar* payload, uint length)
{
    switch (Msg_Cmd(cmd)) {
    case Msg_Cmd::RecordList:
        parseList(cmd, payload, length);
        break;
    case Msg_Cmd::DeleteAllRecord:
        if (changeAsked(cmd, length))
            emit DeleteAllRecordSuccess(payload[0] != 0);
        break;
    case Msg_Cmd::FindRecordInfo:
        parseInformation(cmd, payload, length);
        break;
    case Msg_Cmd::DeleteRecordInfo:
        if (changeAsked(cmd, length))
            emit DeleteRecordSuccess(payload[0]);
        break;
    case Msg_Cmd::ChangeRecordNote:
        if (changeAsked(cmd, length))
            emit ChangeRecordNoteSuccess(payload[0]);
        break;
    case Msg_Cmd::FindRecordExInfo:
        parseExInformation(cmd, payload, length);
        break;
    default:
        break;
    }
}

void RecordedMessages::parseList(uchar cmd, const uchar* payload, uint length)
{
    ReplyDesk& desk = m_port.desk();
    const quint32 count = length < 4 ? 0 : qFromLittleEndian<quint32>(payload);
    const bool malformed = !desk.reads(OpenRequests::Check::RecordList, desk.reply());
    if (malformed)
        FileLogger::LogMessage(FileLogger::Error,
                               QT_TRANSLATE_NOOP("FileLogger", "记录列表应答长度与数量不符[长度:%1][数量:%2]"), length,
                               count);
    const OpenRequests::Taken t = desk.answer(quint8(Msg_Type::RecordedManager), cmd, OpenRequests::Match(), malformed);
    // The record changes it was to check are lost for now, and checked again after a wait.
    if (t.answer != OpenRequests::Answer::None && malformed)
        desk.checkFailed(OpenRequests::Check::RecordList, t.request.seq);
    if (t.answer != OpenRequests::Answer::InTime || malformed)
        return;
    // The list names what is on the instrument after every change sent before it was asked;
    // they are judged once the record-list service has its descriptions too (listIn).
    m_listAnsweredAt = t.request.seq;
    GetRecordListMsg list;
    list.Count = count;
    list.Records.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        const uchar* p = payload + 4 + 8 * i;
        list.Records.append(RecordListEntry{qFromLittleEndian<quint32>(p), qFromLittleEndian<quint32>(p + 4)});
    }
    emit RecordListMsg(list);
}

// A description's reply is decoded only while one is asked for; one too short to hold its result
// answers the open request as unreadable.
bool RecordedMessages::readable(uchar cmd, uint length)
{
    ReplyDesk& desk = m_port.desk();
    if (!desk.waiting(quint8(Msg_Type::RecordedManager), cmd))
        return false;
    if (MessagePort::hasLength(Msg_Type::RecordedManager, cmd, length, 1))
        return true;
    desk.asked(quint8(Msg_Type::RecordedManager), cmd, nullptr, OpenRequests::Match(), true);
    return false;
}

void RecordedMessages::parseInformation(uchar cmd, const uchar* payload, uint length)
{
    if (!readable(cmd, length))
        return;
    ReplyDesk& desk = m_port.desk();
    const uchar result = payload[0];
    Record record;
    record.Deserialize(reinterpret_cast<const char*>(payload + 1), int(length - 1));
    if (!desk.asked(quint8(Msg_Type::RecordedManager), cmd, nullptr,
                    result == 0 ? nameMatch(record.Name) : OpenRequests::Match()))
        return;
    qDebug() << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << "Msg_Cmd::FindRecordInfo";
    RecordEx description;
    if (result == 0) {
        description.SetRecordValue(RecordKey::Name, record.Name);
        description.SetRecordValue(RecordKey::StartTime, record.StartTime);
        description.SetRecordValue(RecordKey::Duration, record.Duration);
        description.SetRecordValue(RecordKey::Size, record.Size);
        description.SetRecordValue(RecordKey::Available, record.Available);
        description.SetRecordValue(RecordKey::Type, int(record.Type));
        description.SetRecordValue(RecordKey::Bit, int(record.Bit));
        description.SetRecordValue(RecordKey::FreqNum, record.Bands.size());
        description.SetRecordValue(RecordKey::Remark, record.Remark);
        for (int i = 0; i < record.Bands.size(); ++i)
            description.setSectionValue(RecordKey::freqSection(i + 1), RecordKey::Num, uint(record.Bands.at(i)));
    }
    emit QueryRecordInfo(result, description);
}

void RecordedMessages::parseExInformation(uchar cmd, const uchar* payload, uint length)
{
    if (!readable(cmd, length))
        return;
    ReplyDesk& desk = m_port.desk();
    const uchar result = payload[0];
    if (result != 0) {
        if (desk.asked(quint8(Msg_Type::RecordedManager), cmd))
            emit QueryRecordInfo(result, RecordEx());
        return;
    }
    RecordEx description;
    description.parseBufferContent(reinterpret_cast<const char*>(payload + 1), int(length - 1));
    description.BuildIndex();
    epochFromStamp(description, RecordKey::Name);
    epochFromStamp(description, RecordKey::StartTime);
    bool named = false;
    const uint name = description.RecordValue(RecordKey::Name).toUInt(&named);
    if (!desk.asked(quint8(Msg_Type::RecordedManager), cmd, nullptr, named ? nameMatch(name) : OpenRequests::Match()))
        return;
    emit QueryRecordInfo(0, description);
}
