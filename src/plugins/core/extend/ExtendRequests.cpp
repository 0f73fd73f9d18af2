#include "ExtendRequests.h"

#include "ExtendWords.h"
#include "RecordWords.h"
#include "ReplyWords.h"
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
    setCheck(OpenRequests::Check::RunState, &ExtendProtocol::readsState, COST_GetStatus);
    setCheck(OpenRequests::Check::RecordList, &ExtendProtocol::readsRecordList, COST_GetRecords);
    // Its words of deletes and formats are kept without an owner: their corrections come here.
    m_desk.setWordsOwner(owner());
    connect(&m_desk, &ReplyDesk::checkNeeded, this, &ExtendRequests::askCheck);
    connect(&m_desk, &ReplyDesk::openChanged, this, &ExtendRequests::openChanged);
}

void ExtendRequests::setCheck(OpenRequests::Check check, OpenRequests::Verifier verifier, COST question)
{
    m_desk.setVerifier(check, std::move(verifier));
    m_questions.insert(int(check), question);
}

ReplyOwner ExtendRequests::owner()
{
    return ReplyOwner(this, [this](const ReplyNotice& n) { tell(n); });
}

const QList<ExtendRequests::Row>& ExtendRequests::rows()
{
    using Check = OpenRequests::Check;
    static const QList<Row> table = {
        // The state names what became of a start or stop, the list what became of a delete or
        // a format.
        {COST_Playback, Check::RunState},
        {COST_Record, Check::RunState},
        {COST_DeleteRecord, Check::RecordList},
        {COST_Format, Check::RecordList},
        // A setting has nothing that names it, and settles by quiet.
        {COST_SetIp, Check::Quiet},
        {COST_SetPulse, Check::Quiet},
        // The questions the checks ask.
        {COST_GetStatus, Check::None, Check::RunState},
        {COST_GetRecords, Check::None, Check::RecordList},
        // Sent on every move of its slider, the next value replaces it: several may be open.
        {COST_SetPower, Check::None, Check::None, true, true},
        // The leap-second flag is asked again by the person; its time-out shows nothing.
        {COST_GetLeapSecond, Check::None, Check::None, false, true},
    };
    return table;
}

const ExtendRequests::Row* ExtendRequests::find(quint8 code)
{
    for (const Row& row : rows())
        if (row.code == code)
            return &row;
    return nullptr;
}

OpenRequests::Rule ExtendRequests::ruleOf(quint8 code, int waitMs)
{
    // The panel tells each answer too short to read that no check settles as unknown (`incomplete`).
    const Row* row = find(code);
    if (!row)
        return OpenRequests::Rule{waitMs, OpenRequests::Check::None, OpenRequests::Check::None, false, true};
    return OpenRequests::Rule{waitMs, row->check, row->answers, row->several, true};
}

QString ExtendRequests::stateWord(int mode)
{
    return ExtendWords::stateWord(mode);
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
            say(ExtendWords::refused(why));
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
    const bool whole = ExtendProtocol::isWhole(code, payload);
    switch (code) {
    case COST_CmdError:
        onCommandError();
        return;
    case COST_DeleteRecord:
        // Too short to name its record, it answers the delete open, and is checked.
        if (whole) {
            onDeleteAnswer(payload);
            return;
        }
        break;
    case COST_GetRecords:
        onRecordList(payload);
        if (whole)
            toldLate(code);
        return;
    case COST_GetStatus:
        // Its report is told as it is shown, asked or not.
        if (whole)
            m_toldUnknown.remove(quint8(code));
        onState(payload, whole);
        return;
    default:
        break;
    }
    const bool question = m_desk.table().ruleOf(kType, code).check == OpenRequests::Check::None;
    // A question's answer too short to read is its request's answer all the same, told as
    // incomplete (`tell`); one nothing asked for is logged and left.
    const OpenRequests::Taken t = m_desk.answer(kType, code, OpenRequests::Match(), !whole, !question || !whole);
    if (question) {
        // A value is shown as it comes, asked or not, in time or late; a set short of records
        // it announces, as far as it came (its request told incomplete).
        if (payload.size() >= ExtendProtocol::replySize(code))
            emit shown(ExtendReplyText::shown(code, payload));
        if (whole)
            toldLate(code);
        return;
    }
    // A change acts only on its own request's answer: one during its check, or with nothing
    // open, is logged and left. Too short to read, it says nothing of what the instrument did:
    // the desk checks it as its rule says and tells it once (`answered`).
    if (t.answer == OpenRequests::Answer::None || !whole)
        return;
    // Shown first, so that the panel stands as the answer says when the person reads it.
    emit shown(ExtendReplyText::shown(code, payload));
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
            say(Word::Information, RecordWords::title(RecordDoubt::Change::Delete),
                RecordWords::late(RecordDoubt::Change::Delete, done).arg(QString::number(name)).translated());
        deleted(n.seq, done ? Deleted::Done : Deleted::Refused, late);
        break;
    }
    case COST_SetIp:
        say(ExtendWords::addressSet());
        break;
    case COST_Format:
        say(ExtendWords::formatted());
        toldFormat(true);
        emit changed(true);
        refreshRecords();
        break;
    case COST_Record: {
        const ExtendProtocol::RecordReply r = ExtendProtocol::recordReply(n.reply);
        say(ExtendWords::recordAnswered(r.result, r.name));
        // A stopped collection leaves its record.
        if (r.result == ExtendProtocol::RunStart || r.result == ExtendProtocol::RunStop)
            emit changed(r.result == ExtendProtocol::RunStop);
        if (r.result == ExtendProtocol::RunStop)
            refreshRecords();
        break;
    }
    case COST_Playback: {
        const ExtendProtocol::RunReply r = ExtendProtocol::playbackReply(n.reply);
        say(ExtendWords::runAnswered(r.kind, r.result, r.name));
        if (r.result == ExtendProtocol::RunStart || r.result == ExtendProtocol::RunStop)
            emit changed(false);
        break;
    }
    case COST_SetPulse: {
        const ExtendProtocol::PulseSetting p = ExtendProtocol::pulseSetting(n.reply);
        say(ExtendWords::pulseSet(p.width, p.count));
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
    if (m_toldUnknown.remove(quint8(code)))
        say(ExtendWords::lateValue(code));
}

void ExtendRequests::onState(const QByteArray& payload, bool whole)
{
    const OpenRequests::Taken t = m_desk.take(kType, COST_GetStatus);
    const bool asked = t.answer != OpenRequests::Answer::None;
    if (whole) {
        emit shown(ExtendReplyText::shown(COST_GetStatus, payload));
        // A check's own question is told by what it settles; a report nothing asked for is
        // shown all the same.
        if (!asked || t.request.asks == OpenRequests::Check::None)
            say(ExtendWords::stateShown());
    } else if (asked && t.request.asks == OpenRequests::Check::None) {
        incomplete(t.request.cmd, t.request.sent);
    }
    if (asked)
        m_desk.answerCheck(OpenRequests::Check::RunState, t.request.seq, payload);
}

void ExtendRequests::incomplete(quint8 code, const QByteArray& sent)
{
    m_toldUnknown.insert(code);
    say(ExtendWords::unknown(requestName(code, sent), true));
}

void ExtendRequests::onRecordList(const QByteArray& payload)
{
    const OpenRequests::Taken t = m_desk.take(kType, COST_GetRecords);
    // A list answers what it is asked at any time, late or not.
    const bool asked = t.answer != OpenRequests::Answer::None;
    // The person's question is told once that its list came incomplete; a check's is lost, and
    // asked again.
    const bool person = asked && t.request.asks == OpenRequests::Check::None;
    if (person && !ExtendProtocol::isWhole(COST_GetRecords, payload))
        incomplete(t.request.cmd, t.request.sent);
    if (payload.size() < ExtendProtocol::replySize(COST_GetRecords)) {
        if (asked && !person)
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
        emit shown(ExtendReplyText::shown(COST_GetRecords, payload));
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
    const auto question = m_questions.constFind(int(check));
    if (question == m_questions.constEnd())
        return;
    const COST code = question.value();
    m_desk.ask(check, kType, code, [this, code] { send(code, QByteArray(), Sender::Check); });
}

RecordDoubt ExtendRequests::doubtOf(quint8 code, const QByteArray& sent)
{
    // The panel names a record by its number, as its table does.
    if (code == COST_Format)
        return RecordDoubt(RecordDoubt::Change::ClearAll, 0);
    const quint32 name = recordOf(sent);
    return RecordDoubt(RecordDoubt::Change::Delete, name, QString(), QString::number(name));
}

QString ExtendRequests::requestName(quint8 code, const QByteArray& sent) const
{
    // A delete is named by its record, as on the control link.
    if (code == COST_DeleteRecord)
        return RecordCheck::unknown(doubtOf(code, sent)).text;
    return ExtendWords::requestName(code);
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
    case ReplyOutcome::Malformed: {
        // The desk checks a change that the run state or the record list shows, and its check
        // tells it; any other is told now, once.
        const Row* row = find(n.cmd);
        const OpenRequests::Check check = m_desk.table().ruleOf(n.type, n.cmd).check;
        if (check != OpenRequests::Check::RunState && check != OpenRequests::Check::RecordList
            && !(row && row->several))
            incomplete(n.cmd, n.request);
        return;
    }
    default:
        return;
    }
}

void ExtendRequests::settled(const ReplyNotice& n)
{
    const QString name = requestName(n.cmd, n.request);
    if (n.cmd != COST_DeleteRecord && n.cmd != COST_Format) {
        const int mode = ExtendProtocol::deviceMode(n.reply);
        say(ExtendWords::settledByState(n.cmd, mode, n.unreadable));
        // What runs now is known: a collection stopped may have left its record.
        const bool stop = ExtendProtocol::recordReply(n.request).result == ExtendProtocol::RunStop;
        const bool ended = n.cmd == COST_Record && stop && mode != int(SystemState::Collecting);
        emit changed(ended);
        if (ended)
            refreshRecords();
        return;
    }
    const RecordDoubt::Finding f =
        RecordCheck::judge(doubtOf(n.cmd, n.request), ExtendProtocol::recordList(n.reply).names);
    say(f.done ? Word::Information : Word::Warning, name, RecordWords::told(f, n.unreadable));
    if (n.cmd == COST_Format)
        toldFormat(f.done);
    else
        toldDeleted(recordOf(n.request), f.done);
    if (f.done)
        emit changed(true);
    // Done or still there, it is told: the run goes on.
    deleted(n.seq, f.done ? Deleted::Done : Deleted::Kept, true);
}

void ExtendRequests::unknown(const ReplyNotice& n)
{
    m_toldUnknown.insert(n.cmd);
    say(ExtendWords::unknown(requestName(n.cmd, n.request), n.unreadable));
}

void ExtendRequests::timedOut(const ReplyNotice& n)
{
    // Not a failure: a kind with a check is told what the check finds, once; one without is
    // told unknown now, and what comes late is shown as it comes.
    if (n.cmd == COST_DeleteRecord && n.seq == m_run.request) {
        // The run waits for the list asked at once; the rest of it goes once that is in.
        const int left = m_run.names.size() - m_run.deleted - m_run.kept.size() - 1;
        say(Word::Warning, RecordWords::title(RecordDoubt::Change::Delete),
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
    // A setting waits once more in quiet and is told then; a question is told unknown now.
    const Row* row = find(n.cmd);
    if (check == OpenRequests::Check::None && !(row && row->untold))
        unknown(n);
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
        emit changed(true);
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
            RecordWords::told(RecordCheck::unknown({RecordDoubt::Change::Delete, at, {}, QString::number(at)}))
                + RecordWords::unsent(unsent));
    } else if (at != 0 && outcome == Deleted::Failed) {
        say(RecordWords::runFailed(QString::number(at), rest));
    } else {
        say(RecordWords::runRefused());
    }
}
