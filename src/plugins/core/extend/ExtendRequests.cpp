#include "ExtendRequests.h"

#include "RecordWords.h"
#include "ReplyWords.h"
#include "RunWords.h"
#include "SystemState.h"

#include <QDebug>

namespace {
// A request keeps in the table what it sent: a delete, the record it names.
quint32 recordOf(const QByteArray& sent)
{
    return quint32(ExtendProtocol::readBE(sent, 0, 4));
}
} // namespace

ExtendRequests::ExtendRequests(QObject* parent)
    : QObject(parent)
    , m_desk([this](quint8, quint8 code) { return ruleOf(code, m_waitMs); })
{
    qRegisterMetaType<ExtendRequests::Word>();
    qRegisterMetaType<COST>("COST");
    // A state report answers its check only when it names a state the instrument has; a list
    // only when it carries every name it announces. Anything else is a lost check, asked again.
    m_desk.setVerifier(OpenRequests::Check::RunState, [](const QByteArray& a) {
        return a.size() >= ExtendProtocol::replySize(COST_GetStatus)
            && !stateWord(ExtendProtocol::deviceMode(a)).isEmpty();
    });
    m_desk.setVerifier(OpenRequests::Check::RecordList, [](const QByteArray& a) {
        if (a.size() < ExtendProtocol::replySize(COST_GetRecords))
            return false;
        const qint64 count = qint32(ExtendProtocol::readBE(a, 0, 4));
        return count >= 0 && a.size() == 4 + 4 * count;
    });
    // Its words of deletes and formats are kept without an owner: their corrections come here.
    m_desk.setWordsOwner(owner());
    connect(&m_desk, &ReplyDesk::checkNeeded, this, &ExtendRequests::askCheck);
    connect(&m_desk, &ReplyDesk::openChanged, this, &ExtendRequests::openChanged);
}

ReplyOwner ExtendRequests::owner()
{
    return ReplyOwner(this, [this](const ReplyNotice& n) { tell(n); });
}

// The state names what became of a start or stop, the list what became of a delete or a format;
// a setting has nothing that names it and settles by quiet. A power value is sent on every move
// of its slider and the next one replaces it: several may be open. The rest ask what is, and the
// next such request asks again.
OpenRequests::Rule ExtendRequests::ruleOf(quint8 code, int waitMs)
{
    OpenRequests::Rule r;
    r.waitMs = waitMs;
    switch (code) {
    case COST_Playback:
    case COST_Record:
        r.check = OpenRequests::Check::RunState;
        break;
    case COST_DeleteRecord:
    case COST_Format:
        r.check = OpenRequests::Check::RecordList;
        break;
    case COST_SetIp:
    case COST_SetPulse:
        r.check = OpenRequests::Check::Quiet;
        break;
    case COST_GetStatus:
        r.answers = OpenRequests::Check::RunState;
        break;
    case COST_GetRecords:
        r.answers = OpenRequests::Check::RecordList;
        break;
    case COST_SetPower:
        r.several = true;
        break;
    default:
        break;
    }
    return r;
}

QString ExtendRequests::stateWord(int mode)
{
    return mode < 0 || mode > 0xFF ? QString() : RunWords::stateWord(SystemState(mode));
}

void ExtendRequests::say(Word::Kind kind, const QString& title, const QString& text)
{
    emit told(Word{kind, title, text});
}

void ExtendRequests::say(const ReplyWords::Told& word)
{
    if (word.isEmpty())
        return;
    const Word::Kind kind = word.tone == ReplyWords::Told::Error   ? Word::Critical
                          : word.tone == ReplyWords::Told::Warning ? Word::Warning
                                                                   : Word::Information;
    say(kind, word.title, word.text);
}

quint64 ExtendRequests::send(COST code, const QByteArray& payload, Sender sender)
{
    const QString why = m_desk.table().reason(kType, code);
    quint64 request = 0;
    const auto put = [this, code, &payload] {
        emit frameOut(ExtendProtocol::makeFrame(code, payload));
        return true;
    };
    // A check's question is told by what it settles: nobody owns it.
    const ReplyOwner told = sender == Sender::Check ? ReplyOwner() : owner();
    if (m_desk.send(kType, code, payload, told, put, &request) != ReplyDesk::Sent::Out) {
        if (sender == Sender::Press)
            say(Word::Warning, tr("命令未发送"), ReplyWords::refusedWhileOpen(why));
        return 0;
    }
    m_pendingCode = code;
    m_toldUnknown.remove(quint8(code));
    // Earlier words of what it changes are no longer the last.
    if (code == COST_DeleteRecord)
        m_desk.words().deleteSent(quint32(ExtendProtocol::readBE(payload, 0, 4)));
    else if (code == COST_Format)
        m_desk.words().clearingSent();
    return request;
}

void ExtendRequests::refreshRecords()
{
    // A list already asked for is answered anew if it is stale.
    send(COST_GetRecords, QByteArray(), Sender::Link);
    send(COST_GetVolume, QByteArray(), Sender::Link);
}

void ExtendRequests::answer(COST code, const QByteArray& payload)
{
    // Owners are told once the reply is dealt with, the panel showing it first.
    const ReplyDesk::Frame parsing(m_desk, payload);
    // A payload shorter than its layout is not read.
    const bool whole = payload.size() >= ExtendProtocol::replySize(code);
    switch (code) {
    case COST_CmdError:
        onCommandError();
        return;
    case COST_DeleteRecord:
        if (whole)
            onDeleteAnswer(payload);
        return;
    case COST_GetRecords:
        onRecordList(payload);
        if (whole)
            toldLate(code);
        return;
    case COST_GetStatus:
        // Its report is told as it is shown, asked or not.
        if (whole)
            m_toldUnknown.remove(quint8(code));
        onState(payload);
        return;
    default:
        break;
    }
    const bool question = m_desk.table().ruleOf(kType, code).check == OpenRequests::Check::None;
    const OpenRequests::Taken t = m_desk.answer(kType, code, OpenRequests::Match(), !whole, !question);
    if (question) {
        // A value is shown as it comes, asked or not, in time or late.
        if (whole) {
            emit shown(code, payload);
            toldLate(code);
        }
        return;
    }
    // A change acts only on its own request's answer: one during its check, or with nothing
    // open, is logged and left. Too short to read, it says nothing of what the instrument did,
    // and is checked again; what it says is told by the desk (`answered`).
    if (t.answer == OpenRequests::Answer::None)
        return;
    if (!whole) {
        m_desk.checkAgain(t.request);
        return;
    }
    // Shown first, so that the panel stands as the answer says when the person reads it.
    emit shown(code, payload);
}

void ExtendRequests::answered(const ReplyNotice& n)
{
    switch (n.cmd) {
    case COST_DeleteRecord: {
        const quint32 name = recordOf(n.request);
        const bool done = ExtendProtocol::deletedName(n.reply) != 0;
        const bool late = n.outcome == ReplyOutcome::Late;
        // Told now if late, else with the run's end: deleted, or not.
        toldDeleted(name, done);
        // The person was told this delete went unanswered.
        if (late)
            say(Word::Information, RecordWords::title(RecordCheck::Change::Delete),
                RecordWords::late(RecordCheck::Change::Delete, done).arg(QString::number(name)).translated());
        deleted(n.seq, done ? Deleted::Done : Deleted::Refused, late);
        break;
    }
    case COST_SetIp:
        say(Word::Information, tr("提示"),
            tr("修改IP成功，设备重启后生效。\n本软件不能重启设备：请给设备断电后重新上电。"));
        break;
    case COST_Format:
        say(Word::Information, tr("提示"), tr("格式化成功"));
        toldFormat(true);
        refreshRecords();
        break;
    case COST_Playback:
    case COST_Record:
        runAnswered(COST(n.cmd), n.reply);
        break;
    case COST_SetPulse: {
        const ExtendProtocol::PulseSetting p = ExtendProtocol::pulseSetting(n.reply);
        say(Word::Information, tr("设置成功"), tr("对时脉冲设置成功\n宽度:%1 个数:%2").arg(p.width).arg(p.count));
        break;
    }
    default:
        // A question's value is shown as it comes.
        break;
    }
}

void ExtendRequests::toldLate(COST code)
{
    // The person was told it is unknown and now sees a value: that is said, once.
    if (!m_toldUnknown.remove(quint8(code)))
        return;
    const QString name = requestName(code, QByteArray());
    say(Word::Information, name, tr("%1：设备在超时后应答，显示的是该应答").arg(name));
}

void ExtendRequests::runAnswered(COST code, const QByteArray& payload)
{
    if (code == COST_Record) {
        const ExtendProtocol::RecordReply r = ExtendProtocol::recordReply(payload);
        if (r.result == ExtendProtocol::RunStart)
            say(Word::Information, tr("提示"), tr("启动采集成功，记录编号:%1").arg(r.name));
        else if (r.result == ExtendProtocol::RunStop)
            say(Word::Information, tr("提示"), tr("停止采集成功"));
        else
            say(Word::Critical, tr("采集错误"), tr("未知的采集响应结果"));
        return;
    }
    const ExtendProtocol::RunReply r = ExtendProtocol::playbackReply(payload);
    const bool start = r.result == ExtendProtocol::RunStart, stop = r.result == ExtendProtocol::RunStop;
    if (r.kind == ExtendProtocol::RunPlayback) {
        if (start)
            say(Word::Information, tr("提示"), tr("启动回放成功，记录编号:%1").arg(r.name));
        else if (stop)
            say(Word::Information, tr("提示"), tr("停止回放成功"));
        else
            say(Word::Critical, tr("回放错误"), tr("未知的回放响应结果"));
    } else if (r.kind == ExtendProtocol::RunForwarding) {
        if (start)
            say(Word::Information, tr("提示"), tr("启动转发成功"));
        else if (stop)
            say(Word::Information, tr("提示"), tr("停止转发成功"));
        else
            say(Word::Critical, tr("转发错误"), tr("未知的转发响应结果"));
    } else {
        say(Word::Critical, tr("转发回放错误"), tr("未知的设备模式"));
    }
}

void ExtendRequests::onState(const QByteArray& payload)
{
    const OpenRequests::Taken t = m_desk.take(kType, COST_GetStatus);
    if (payload.size() >= ExtendProtocol::replySize(COST_GetStatus)) {
        emit shown(COST_GetStatus, payload);
        // A check's own question is told by what it settles; a report nothing asked for is
        // shown all the same.
        if (t.answer == OpenRequests::Answer::None || t.request.asks == OpenRequests::Check::None)
            say(Word::Information, tr("提示"), tr("通信成功"));
    }
    if (t.answer != OpenRequests::Answer::None)
        m_desk.answerCheck(OpenRequests::Check::RunState, t.request.seq, payload);
}

void ExtendRequests::onRecordList(const QByteArray& payload)
{
    const OpenRequests::Taken t = m_desk.take(kType, COST_GetRecords);
    // A list answers what it is asked at any time, late or not.
    const bool asked = t.answer != OpenRequests::Answer::None;
    if (payload.size() < ExtendProtocol::replySize(COST_GetRecords)) {
        if (asked)
            m_desk.checkFailed(OpenRequests::Check::RecordList, t.request.seq);
        return;
    }
    const ExtendProtocol::RecordList list = ExtendProtocol::recordList(payload);
    if (m_gone.predates(list.names)) {
        // It still lists a record confirmed gone: asked before that, it is asked anew.
        if (asked && t.request.asks != OpenRequests::Check::None)
            askCheck(t.request.asks);
        else if (asked)
            send(COST_GetRecords, QByteArray(), Sender::Link);
        return;
    }
    // A list that lacks names it announces is shown when the person asked for it, never taken
    // as a check's answer nor read against what the person was told.
    const bool whole = m_desk.reads(OpenRequests::Check::RecordList, payload);
    if (t.request.asks == OpenRequests::Check::None || whole) {
        emit shown(COST_GetRecords, payload);
        const QList<LastWords::Correction> corrections =
            asked && whole ? m_desk.words().listedNames(list.names, t.request.seq) : QList<LastWords::Correction>();
        m_desk.tellCorrections(corrections);
        // A run told deleted that this list contradicts is told by name, not as a success.
        if (!corrections.isEmpty())
            m_deletedUntold = false;
        if (m_deletedUntold) {
            m_deletedUntold = false;
            say(RecordWords::runDeleted(list.count));
        }
    }
    if (asked)
        m_desk.answerCheck(OpenRequests::Check::RecordList, t.request.seq, payload);
}

void ExtendRequests::askCheck(OpenRequests::Check check)
{
    const COST code = check == OpenRequests::Check::RunState ? COST_GetStatus : COST_GetRecords;
    m_desk.ask(check, kType, code, [this, code] { send(code, QByteArray(), Sender::Check); });
}

RecordCheck::Doubt ExtendRequests::doubtOf(quint8 code, const QByteArray& sent)
{
    // The panel names a record by its number, as its table does.
    if (code == COST_Format)
        return RecordCheck::Doubt(RecordCheck::Change::ClearAll, 0);
    const quint32 name = recordOf(sent);
    return RecordCheck::Doubt(RecordCheck::Change::Delete, name, QString(), QString::number(name));
}

QString ExtendRequests::requestName(quint8 code, const QByteArray& sent) const
{
    switch (code) {
    case COST_DeleteRecord:
        return RecordCheck::unknown(doubtOf(code, sent)).text;
    case COST_Format:
        return tr("格式化");
    case COST_Record:
        return tr("采集");
    case COST_Playback:
        return tr("转发/回放");
    case COST_SetIp:
        return tr("修改IP");
    case COST_SetPulse:
        return tr("对时脉冲设置");
    case COST_GetStatus:
        return tr("获取设备状态");
    case COST_GetVolume:
        return tr("获取硬盘容量");
    case COST_GetRecords:
        return tr("获取记录列表");
    case COST_DeviceCheck:
        return tr("自检");
    case COST_GetPulse:
        return tr("获取对时脉冲");
    case COST_GetEphComposite:
    case COST_GetEphCivil:
    case COST_GetEphMilitary:
        return tr("获取星历数据");
    default:
        return QString::number(code);
    }
}

void ExtendRequests::tell(const ReplyNotice& n)
{
    const bool records = n.cmd == COST_DeleteRecord || n.cmd == COST_Format;
    const bool ofRun = n.cmd == COST_DeleteRecord && n.seq != 0 && n.seq == m_run.request;
    switch (n.outcome) {
    case ReplyOutcome::InTime:
    case ReplyOutcome::Late:
        answered(n);
        return;
    case ReplyOutcome::TimedOut:
        timedOut(n);
        return;
    case ReplyOutcome::Settled:
        settled(n);
        return;
    case ReplyOutcome::CheckLost:
        // The run tells it, with the records it leaves unsent.
        if (ofRun)
            deleted(n.seq, Deleted::Unknown);
        else if (records)
            say(Word::Warning, RecordWords::checkLostTitle(),
                RecordWords::told(RecordCheck::unknown(doubtOf(n.cmd, n.request))));
        else
            say(Word::Warning, ReplyWords::stateCheckLostTitle(),
                ReplyWords::stateCheckLost(requestName(n.cmd, n.request)));
        return;
    case ReplyOutcome::Unknown:
        unknown(n);
        return;
    case ReplyOutcome::Cut:
        if (ofRun)
            deleted(n.seq, Deleted::Cut);
        else if (m_desk.table().ruleOf(n.type, n.cmd).check != OpenRequests::Check::None)
            say(Word::Warning, ReplyWords::cutTitle(), ReplyWords::cut(requestName(n.cmd, n.request)));
        return;
    case ReplyOutcome::Corrected:
        say(ReplyWords::corrected(n));
        return;
    default:
        // An answer too short to read is checked again, and told by what its check shows.
        return;
    }
}

void ExtendRequests::settled(const ReplyNotice& n)
{
    const QString name = requestName(n.cmd, n.request);
    if (n.cmd != COST_DeleteRecord && n.cmd != COST_Format) {
        const QString state = stateWord(ExtendProtocol::deviceMode(n.reply));
        say(Word::Information, name,
            n.unreadable ? tr("设备应答不完整，已查询设备状态：%1").arg(state)
                         : tr("设备未及时应答，已查询设备状态：%1").arg(state));
        return;
    }
    const RecordCheck::Finding f =
        RecordCheck::judge(doubtOf(n.cmd, n.request), ExtendProtocol::recordList(n.reply).names);
    say(f.done ? Word::Information : Word::Warning, name, RecordWords::told(f, n.unreadable));
    if (n.cmd == COST_Format)
        toldFormat(f.done);
    else
        toldDeleted(recordOf(n.request), f.done);
    // Done or still there, it is told: the run goes on.
    deleted(n.seq, f.done ? Deleted::Done : Deleted::Kept, true);
}

void ExtendRequests::unknown(const ReplyNotice& n)
{
    m_toldUnknown.insert(n.cmd);
    const QString name = requestName(n.cmd, n.request);
    say(Word::Warning, name,
        n.unreadable ? tr("%1：设备应答不完整，结果未知").arg(name) : tr("%1：设备未应答，结果未知").arg(name));
}

void ExtendRequests::timedOut(const ReplyNotice& n)
{
    // Not a failure: a kind with a check is told what the check finds, once; one without is
    // told unknown now, and what comes late is shown as it comes.
    if (n.cmd == COST_DeleteRecord && n.seq == m_run.request) {
        // The run waits for the list asked at once; the rest of it goes once that is in.
        const int left = m_run.names.size() - m_run.deleted - m_run.kept.size() - 1;
        say(Word::Warning, RecordWords::title(RecordCheck::Change::Delete),
            RecordWords::runChecking(QString::number(recordOf(n.request)), left));
        return;
    }
    if (n.cmd == COST_GetRecords && m_deletedUntold) {
        // The records are gone even though their count did not come.
        m_deletedUntold = false;
        say(RecordWords::runDeleted(-1));
    }
    const OpenRequests::Check check = m_desk.table().ruleOf(n.type, n.cmd).check;
    if (check == OpenRequests::Check::RunState || check == OpenRequests::Check::RecordList) {
        say(Word::Warning, requestName(n.cmd, n.request), ReplyWords::timedOut());
        return;
    }
    // A setting waits once more in quiet and is told then; a power value is replaced by the next.
    if (check != OpenRequests::Check::None || n.cmd == COST_SetPower)
        return;
    switch (n.cmd) {
    case COST_GetStatus:
    case COST_GetVolume:
    case COST_GetRecords:
    case COST_DeviceCheck:
    case COST_GetPulse:
    case COST_GetEphComposite:
    case COST_GetEphCivil:
    case COST_GetEphMilitary:
        unknown(n);
        break;
    default:
        break;
    }
}

void ExtendRequests::cut()
{
    for (const OpenRequests::Request& r : m_desk.cut())
        m_desk.notify(ReplyOutcome::Cut, r);
    m_gone.clear();
    m_toldUnknown.clear();
}

void ExtendRequests::onCommandError()
{
    const OpenRequests::Taken t = m_desk.takeOldest();
    if (t.answer != OpenRequests::Answer::None && t.request.cmd == COST_DeleteRecord
        && t.request.seq == m_run.request) {
        toldDeleted(recordOf(t.request.sent), false);
        deleted(t.request.seq, Deleted::Failed);
        return;
    }
    say(Word::Critical, ReplyWords::commandErrorTitle(), ReplyWords::commandError());
}

void ExtendRequests::onDeleteAnswer(const QByteArray& payload)
{
    const quint32 named = ExtendProtocol::deletedName(payload);
    // A reply that names a record answers the delete of that record, and only that one. A
    // refusal names nothing: it answers the delete open. What it says is told by the desk.
    const OpenRequests::Taken t = m_desk.answer(
        kType, COST_DeleteRecord,
        named != 0 ? OpenRequests::startsWith(ExtendProtocol::namePayload(named)) : OpenRequests::Match());
    if (t.answer == OpenRequests::Answer::None) {
        // Logged: during its check, which decides, or a repeat or a stray. The list says what
        // the instrument holds.
        if (!m_desk.table().isOpen(kType, COST_GetRecords))
            send(COST_GetRecords, QByteArray(), Sender::Link);
        return;
    }
    if (named != 0) {
        const quint32 name = recordOf(t.request.sent);
        m_gone.add(name);
        emit recordGone(name);
    }
}

// ---------------------------------------------------------------- runs of deletes

bool ExtendRequests::deleteRecords(const QList<quint32>& names)
{
    if (m_run.active || names.isEmpty())
        return false;
    m_run = Run();
    m_run.active = true;
    m_run.names = names;
    nextDelete();
    return m_run.request != 0;
}

void ExtendRequests::nextDelete()
{
    m_run.name = m_run.names.at(m_run.deleted + m_run.kept.size());
    if (m_run.name == 0) {
        m_run.outcome = Deleted::Refused;
        endRun();
        return;
    }
    m_run.outcome = Deleted::Waiting;
    m_run.request = send(COST_DeleteRecord, ExtendProtocol::namePayload(m_run.name));
    if (m_run.request == 0) {
        m_run.outcome = Deleted::Held;
        endRun();
    }
}

void ExtendRequests::deleted(quint64 request, Deleted outcome, bool told)
{
    if (request == 0 || request != m_run.request || !m_run.active)
        return;
    m_run.request = 0;
    m_run.outcome = outcome;
    if (outcome == Deleted::Done && told)
        ++m_run.told;
    if (outcome == Deleted::Done)
        ++m_run.deleted;
    else if (outcome == Deleted::Kept) // its check showed it still there, and told so: the next goes
        m_run.kept << QString::number(m_run.name);
    else {
        endRun();
        return;
    }
    if (m_run.deleted + m_run.kept.size() < m_run.names.size())
        nextDelete();
    else
        endRun();
}

void ExtendRequests::endRun()
{
    m_run.active = false;
    const Deleted outcome = m_run.outcome;
    if (outcome == Deleted::Done || outcome == Deleted::Kept) {
        // The word counts what the refreshed list holds, as the record count beside it will. A
        // record its check showed still there was told so; the run does not end in success. A
        // run whose every delete was told by itself (by its check, or late) is told nothing more.
        m_deletedUntold = m_run.kept.isEmpty() && m_run.told < m_run.deleted;
        refreshRecords();
        if (!m_run.kept.isEmpty())
            say(RecordWords::runKept(m_run.kept));
        return;
    }
    QStringList unsent;
    for (int i = m_run.deleted + m_run.kept.size() + 1; i < m_run.names.size(); ++i)
        unsent << QString::number(m_run.names.at(i));
    const QString rest =
        unsent.isEmpty() ? QString() : QStringLiteral("\n") + RecordWords::restNotDeleted(unsent.size());
    const quint32 at = m_run.name;
    if (at != 0 && outcome == Deleted::Held) {
        // Told already why it was not sent.
    } else if (at != 0 && outcome == Deleted::Cut) {
        say(RecordWords::runCut(QString::number(at), rest));
    } else if (at != 0 && outcome == Deleted::Unknown) {
        // The list is asked again and tells this record once it comes; the rest stay unsent.
        say(Word::Warning, RecordWords::checkLostTitle(),
            RecordWords::told(RecordCheck::unknown({RecordCheck::Change::Delete, at, {}, QString::number(at)}))
                + RecordWords::unsent(unsent));
    } else if (at != 0 && outcome == Deleted::Failed) {
        say(RecordWords::runFailed(QString::number(at), rest));
    } else {
        say(RecordWords::runRefused());
    }
}
