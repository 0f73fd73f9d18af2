#include "ControlRequests.h"

#include "FileLogger.h"
#include "RecordCheck.h"
#include "ReplyDesk.h"

namespace {
using Check = OpenRequests::Check;
using Wait = ControlRequests::Wait;

int key(quint8 type, quint8 cmd)
{
    return (int(type) << 8) | int(cmd);
}
} // namespace

const QList<ControlRequests::Row>& ControlRequests::rows()
{
    static const QList<Row> table = {
        // What runs after a start or stop is the run state's to say.
        {Msg_Type::Collect, Msg_Cmd::StartRecord, Wait::Reply, Check::RunState, Check::None, false, false, true},
        {Msg_Type::Collect, Msg_Cmd::StopRecord, Wait::Reply, Check::RunState, Check::None, false, false, true},
        {Msg_Type::Collect, Msg_Cmd::StartPlayback, Wait::Reply, Check::RunState, Check::None, false, false, true},
        {Msg_Type::Collect, Msg_Cmd::StopPlayback, Wait::Reply, Check::RunState, Check::None, false, false, true},
        {Msg_Type::RecordedManager, Msg_Cmd::DeleteRecordInfo, Wait::Reply, Check::RecordList, Check::None, false,
         false, true},
        {Msg_Type::RecordedManager, Msg_Cmd::ChangeRecordNote, Wait::Reply, Check::RecordList, Check::None, false,
         false, true},
        // Clearing disks takes the instrument longer than any other answer.
        {Msg_Type::RecordedManager, Msg_Cmd::DeleteAllRecord, Wait::Clear, Check::RecordList, Check::None, false, false,
         true},
        // As long as the record-list search keeps asking: two of its periods.
        {Msg_Type::RecordedManager, Msg_Cmd::RecordList, Wait::List, Check::None, Check::RecordList},
        {Msg_Type::RecordedManager, Msg_Cmd::FindRecordInfo, Wait::Record, Check::None, Check::None, true},
        {Msg_Type::RecordedManager, Msg_Cmd::FindRecordExInfo, Wait::Record, Check::None, Check::None, true},
        {Msg_Type::System, Msg_Cmd::SetIP, Wait::Reply, Check::Quiet, Check::None, false, false, true, true},
        {Msg_Type::System, Msg_Cmd::SetCustomFreq, Wait::Reply, Check::Quiet, Check::None, false, false, false, true},
        {Msg_Type::System, Msg_Cmd::AutoSetTime, Wait::Reply, Check::Quiet, Check::None, false, false, false, true},
        {Msg_Type::System, Msg_Cmd::SetTime, Wait::Reply, Check::Quiet, Check::None, false, false, false, true},
        // It waits the instrument's usual time however short a test makes the others'.
        {Msg_Type::System, Msg_Cmd::DeviceState, Wait::State, Check::Quiet, Check::RunState, false, true},
        // One self-check result per card; the program's own round is told nobody (setRound).
        {Msg_Type::System, Msg_Cmd::DeviceCheck, Wait::Reply, Check::None, Check::None, true, false, true},
        // Neither a get's answer nor a set's names its request: a late one is its own only while
        // it is open. A get that cannot be read failed; a set may have been made.
        {Msg_Type::System, Msg_Cmd::DevConfig, Wait::Config, Check::Quiet},
        {Msg_Type::System, kConfigWrite, Wait::Config, Check::Quiet, Check::None, false, false, true, true},
        // One per card; a card connects only once the instrument took its start.
        {Msg_Type::UploadDownload, Msg_Cmd::StartUpload, Wait::Reply, Check::CardConnection, Check::None, true},
        {Msg_Type::UploadDownload, Msg_Cmd::StartDownload, Wait::Reply, Check::CardConnection, Check::None, true},
        {Msg_Type::UploadDownload, Msg_Cmd::StartDownloadRecordEx, Wait::Reply, Check::CardConnection, Check::None,
         true},
        {Msg_Type::UploadDownload, Msg_Cmd::StopUpload, Wait::Reply, Check::Quiet, Check::None, true, false, false,
         true},
        {Msg_Type::UploadDownload, Msg_Cmd::StopDownload, Wait::Reply, Check::Quiet, Check::None, true, false, false,
         true},
        // The transfer heartbeat: a question asked every second.
        {Msg_Type::UploadDownload, Msg_Cmd::UploadingAck, Wait::Reply, Check::None, Check::None, true},
        {Msg_Type::UploadDownload, Msg_Cmd::DownloadingAck, Wait::Reply, Check::None, Check::None, true},
        {Msg_Type::Extend, Msg_Cmd::RecordBandwidth, Wait::Record, Check::None, Check::None, true},
        {Msg_Type::Extend, Msg_Cmd::FrequencyData, Wait::Reply, Check::Quiet, Check::None, false, false, false, true},
        {Msg_Type::Extend, Msg_Cmd::PowerAmplifier, Wait::Reply, Check::Quiet, Check::None, false, false, false, true},
    };
    return table;
}

const ControlRequests::Row* ControlRequests::find(quint8 type, quint8 cmd)
{
    static const QHash<int, Row> byKind = [] {
        QHash<int, Row> index;
        for (const Row& row : rows())
            index.insert(key(quint8(row.type), quint8(row.cmd)), row);
        return index;
    }();
    const auto it = byKind.constFind(key(type, cmd));
    return it == byKind.constEnd() ? nullptr : &it.value();
}

ControlRequests::ControlRequests(ReplyDesk& desk, QObject* parent)
    : QObject(parent)
    , m_desk(desk)
{
    m_waits = {{int(Wait::Reply), kReplyWaitMs},      {int(Wait::Record), kRecordReplyWaitMs},
               {int(Wait::State), kReplyWaitMs},      {int(Wait::Clear), kClearWaitMs},
               {int(Wait::List), kRecordReplyWaitMs}, {int(Wait::Config), kConfigWaitMs}};
    m_desk.setWireCommand(wireCmd);
    m_desk.setOwnLog([this](ReplyOutcome outcome, const OpenRequests::Request& r) { return logsItself(outcome, r); });
    m_desk.setLostFinding([](const OpenRequests::Request& r) {
        if (Msg_Type(r.type) != Msg_Type::RecordedManager)
            return RecordDoubt::Finding();
        const RecordDoubt::Finding unknown = RecordCheck::unknown(RecordCheck::ofRequest(r.cmd, r.sent));
        // The log file keeps it in Chinese, whatever the interface shows.
        FileLogger::LogMessage(FileLogger::Error,
                               LogText(QT_TRANSLATE_NOOP("FileLogger", "记录核对失败：%1")).arg(unknown.line));
        return unknown;
    });
    // A check without a question (a card's connection) is looked at by whoever sent its request.
    connect(
        &m_desk, &ReplyDesk::checkNeeded, this,
        [this](Check check) {
            const Question question = m_questions.value(int(check));
            if (question)
                question();
        },
        Qt::DirectConnection);
}

OpenRequests::Rule ControlRequests::ruleOf(quint8 type, quint8 cmd) const
{
    const Row* row = find(type, cmd);
    if (!row)
        return OpenRequests::Rule{waitMs(Wait::Reply), Check::None, Check::None, false};
    return OpenRequests::Rule{waitMs(row->wait), row->check, row->answers, row->several, row->unreadUnknown};
}

void ControlRequests::setWaitMs(Wait wait, int milliseconds)
{
    m_waits.insert(int(wait), milliseconds);
}

void ControlRequests::setCheck(Check check, OpenRequests::Verifier verifier, Question question)
{
    m_desk.setVerifier(check, std::move(verifier));
    m_questions.insert(int(check), std::move(question));
}

void ControlRequests::setRound(Msg_Type type, Msg_Cmd cmd, Notes answered, Notes ownerless)
{
    m_rounds.insert(key(quint8(type), quint8(cmd)), Round{std::move(answered), std::move(ownerless)});
}

bool ControlRequests::isPersons(quint8 type, quint8 cmd)
{
    const Row* row = find(type, cmd);
    return row && row->person;
}

int ControlRequests::wireCmd(quint8 type, quint8 cmd)
{
    return Msg_Type(type) == Msg_Type::System && cmd == quint8(kConfigWrite) ? int(Msg_Cmd::DevConfig) : int(cmd);
}

bool ControlRequests::logsItself(ReplyOutcome outcome, const OpenRequests::Request& request) const
{
    const Row* row = find(request.type, request.cmd);
    // The link asks one question of its own: the run state, the check of the starts and stops.
    const bool own = row && row->own;
    if (outcome == ReplyOutcome::Unknown) {
        if (own)
            FileLogger::LogMessage(FileLogger::Warning,
                                   QT_TRANSLATE_NOOP("FileLogger", "设备状态查询未得到应答，正在重新查询"));
        return own;
    }
    // Its own question is the check of others: it says nothing of itself, and its quiet end does.
    if (outcome != ReplyOutcome::TimedOut || own)
        return own;
    // A round every card answered ends here: its owner tells every card's result at once (the
    // program's own check, its faults only).
    const auto round = m_rounds.constFind(key(request.type, request.cmd));
    return round != m_rounds.constEnd() && round->answered && round->answered(request.sent);
}

void ControlRequests::tellCut(const QList<OpenRequests::Request>& cut)
{
    for (const OpenRequests::Request& r : cut) {
        // A question past its wait has left already; the program's own round is nobody's.
        const Row* row = find(r.type, r.cmd);
        const auto round = m_rounds.constFind(key(r.type, r.cmd));
        if ((row && row->own) || (round != m_rounds.constEnd() && round->ownerless && round->ownerless(r.sent)))
            continue;
        FileLogger::LogMessage(FileLogger::Warning,
                               QT_TRANSLATE_NOOP("FileLogger", "连接断开，请求未得到设备确认[类型:%1][指令:%2]"),
                               int(r.type), wireCmd(r.type, r.cmd));
        emit ReplyCut(r.type, r.cmd, r.sent);
        m_desk.notify(ReplyOutcome::Cut, r);
    }
}
