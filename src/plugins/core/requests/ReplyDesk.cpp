#include "ReplyDesk.h"

#include "FileLogger.h"

ReplyDesk::ReplyDesk(OpenRequests::Rules rules, QObject* parent)
    : QObject(parent)
    , m_open(std::move(rules))
{
    connect(&m_open, &OpenRequests::timedOut, this, &ReplyDesk::timedOut, Qt::DirectConnection);
    connect(&m_open, &OpenRequests::unanswered, this, &ReplyDesk::unanswered, Qt::DirectConnection);
    connect(&m_open, &OpenRequests::checkNeeded, this, &ReplyDesk::checkNeeded, Qt::DirectConnection);
    connect(
        &m_open, &OpenRequests::checkLost, this,
        [this](OpenRequests::Check, const QList<Request>& lost) {
            for (const Request& r : lost)
                notify(ReplyOutcome::CheckLost, r, QByteArray(),
                       m_lostFinding ? m_lostFinding(r) : RecordDoubt::Finding());
        },
        Qt::DirectConnection);
}

ReplyDesk::Sent ReplyDesk::send(quint8 type, quint8 cmd, const QByteArray& payload, const ReplyOwner& owner,
                                const std::function<bool()>& put, quint64* seq)
{
    // One open at a time: its answer could not be told from the next one's.
    if (!m_open.ruleOf(type, cmd).several && m_open.isOpen(type, cmd)) {
        FileLogger::LogMessage(FileLogger::Warning,
                               QT_TRANSLATE_NOOP("FileLogger", "同类请求尚未结束，未发送[类型:%1][指令:%2]"), int(type),
                               wire(type, cmd));
        return Sent::Held;
    }
    if (!put())
        return Sent::NotSent;
    // Earlier words of what it changes are no longer the last.
    m_words.sent(type, cmd, payload);
    open(type, cmd, payload, owner, seq);
    return Sent::Out;
}

bool ReplyDesk::open(quint8 type, quint8 cmd, const QByteArray& sent, const ReplyOwner& owner, quint64* seq)
{
    const bool opened = m_open.open(type, cmd, sent, owner, seq);
    if (opened)
        emit openChanged();
    return opened;
}

ReplyDesk::Frame::Frame(ReplyDesk& desk, const QByteArray& payload)
    : m_desk(desk)
    , m_outer(std::exchange(desk.m_reply, payload))
{
    ++m_desk.m_parsing;
}

ReplyDesk::Frame::~Frame()
{
    m_desk.m_reply = m_outer;
    if (--m_desk.m_parsing == 0)
        m_desk.flush();
}

ReplyDesk::Taken ReplyDesk::answer(quint8 type, quint8 cmd, const Match& match, bool malformed, bool logUnasked)
{
    // An answer too short for its fields names nothing it could be matched by.
    const Taken t = m_open.take(type, cmd, malformed ? Match() : match);
    const int result = m_reply.isEmpty() ? -1 : int(quint8(m_reply.at(0)));
    switch (t.answer) {
    case OpenRequests::Answer::None:
        if (m_open.isChecking(type, cmd))
            FileLogger::LogMessage(
                FileLogger::Warning,
                QT_TRANSLATE_NOOP("FileLogger", "设备在核对期间应答，以核对结果为准[类型:%1][指令:%2][结果:%3]"),
                int(type), wire(type, cmd), result);
        else if (logUnasked)
            dropUnasked(type, cmd);
        return t;
    case OpenRequests::Answer::InTime:
    case OpenRequests::Answer::Late:
        emit openChanged();
        if (malformed) {
            // It came for this request and says nothing readable. What a run state or a record
            // list shows says what the instrument did: it is asked, and told once, by that
            // check. Any other kind ends here, as its rule says: unknown (a setting the
            // instrument may have made) or failed. The log says what the person is told.
            const OpenRequests::Rule rule = m_open.ruleOf(type, cmd);
            const bool checked = rule.check == Check::RunState || rule.check == Check::RecordList;
            FileLogger::LogMessage(
                FileLogger::Error,
                checked ? QT_TRANSLATE_NOOP("FileLogger", "设备应答不完整，正在核对[类型:%1][指令:%2][长度:%3]")
                : rule.unreadUnknown
                    ? QT_TRANSLATE_NOOP("FileLogger", "设备应答不完整，结果未知[类型:%1][指令:%2][长度:%3]")
                    : QT_TRANSLATE_NOOP("FileLogger", "设备应答不完整，请求失败[类型:%1][指令:%2][长度:%3]"),
                int(type), wire(type, cmd), m_reply.size());
            if (checked)
                checkAgain(t.request);
            notify(ReplyOutcome::Malformed, t.request, m_reply);
        } else if (t.answer == OpenRequests::Answer::Late) {
            FileLogger::LogMessage(FileLogger::Warning,
                                   QT_TRANSLATE_NOOP("FileLogger", "设备在超时后应答[类型:%1][指令:%2][结果:%3]"),
                                   int(type), wire(type, cmd), result);
            notify(ReplyOutcome::Late, t.request, m_reply);
        } else {
            notify(ReplyOutcome::InTime, t.request, m_reply);
        }
        break;
    }
    return t;
}

ReplyDesk::Taken ReplyDesk::take(quint8 type, quint8 cmd, const Match& match)
{
    const Taken t = m_open.take(type, cmd, match);
    if (t.answer != OpenRequests::Answer::None)
        emit openChanged();
    return t;
}

ReplyDesk::Taken ReplyDesk::takeOldest()
{
    const Taken t = m_open.takeOldest();
    if (t.answer != OpenRequests::Answer::None)
        emit openChanged();
    return t;
}

bool ReplyDesk::asked(quint8 type, quint8 cmd, QByteArray* sent, const Match& match, bool malformed)
{
    const Taken t = answer(type, cmd, match, malformed);
    if (sent)
        *sent = t.request.sent;
    return t.answer == OpenRequests::Answer::InTime && !malformed;
}

bool ReplyDesk::waiting(quint8 type, quint8 cmd)
{
    if (m_open.isOpen(type, cmd))
        return true;
    dropUnasked(type, cmd);
    return false;
}

void ReplyDesk::checkAgain(const Request& request)
{
    // A question is done with: its next one asks again. One checked again already is open.
    if (m_open.ruleOf(request.type, request.cmd).check == Check::None || m_unreadable.contains(request.seq))
        return;
    m_unreadable.insert(request.seq);
    m_open.recheck(request);
    emit openChanged();
}

void ReplyDesk::ask(Check check, quint8 type, quint8 cmd, const std::function<void()>& question)
{
    // One asked already answers for whatever was sent before it; the rest is asked again after.
    if (m_open.isOpen(type, cmd))
        return;
    m_open.asking(check);
    question();
}

void ReplyDesk::answerCheck(Check check, quint64 askedAt, const QByteArray& answer)
{
    for (const Request& r : m_open.answered(check, askedAt, answer))
        notify(ReplyOutcome::Settled, r, answer);
    emit openChanged();
}

void ReplyDesk::checkFailed(Check check, quint64 askedAt)
{
    m_open.checkFailed(check, askedAt);
}

void ReplyDesk::settle(quint64 seq)
{
    Request r;
    if (!m_open.settleOne(seq, &r))
        return;
    emit openChanged();
    notify(ReplyOutcome::Settled, r);
}

void ReplyDesk::timedOut(const Request& request)
{
    emit openChanged();
    if (!ownLog(ReplyOutcome::TimedOut, request))
        FileLogger::LogMessage(FileLogger::Warning,
                               QT_TRANSLATE_NOOP("FileLogger", "设备未在时限内应答[类型:%1][指令:%2]"),
                               int(request.type), wire(request.type, request.cmd));
    notify(ReplyOutcome::TimedOut, request);
}

void ReplyDesk::unanswered(const Request& request)
{
    emit openChanged();
    if (!ownLog(ReplyOutcome::Unknown, request))
        FileLogger::LogMessage(FileLogger::Warning,
                               QT_TRANSLATE_NOOP("FileLogger", "设备在等待后仍未应答，结果未知[类型:%1][指令:%2]"),
                               int(request.type), wire(request.type, request.cmd));
    notify(ReplyOutcome::Unknown, request);
}

void ReplyDesk::notify(ReplyOutcome outcome, const Request& request, const QByteArray& reply,
                       const RecordDoubt::Finding& finding)
{
    // Checked again for an answer too short to read: its end says so, and so does the answer
    // itself, whose check follows.
    const bool unreadable = outcome == ReplyOutcome::Malformed
                              ? m_unreadable.contains(request.seq)
                              : (outcome == ReplyOutcome::Settled || outcome == ReplyOutcome::Unknown)
                                    && m_unreadable.remove(request.seq);
    if (!request.owner.isSet())
        return;
    const ReplyNotice notice{
        outcome,     request.type, request.cmd,    request.sent, QByteArray(reply.constData(), reply.size()),
        request.seq, finding,      request.sentAt, unreadable};
    // Kept until the link drops: a later list or report that shows otherwise is told (corrected).
    m_words.told(notice, request.owner, m_open.nextSeq());
    m_notices.append(Notice{request.owner, notice});
    if (m_parsing == 0)
        flush();
}

void ReplyDesk::tellCorrections(const QList<LastWords::Correction>& corrections)
{
    for (const LastWords::Correction& c : corrections) {
        // The log file keeps it in Chinese, whatever the interface shows.
        FileLogger::LogMessage(
            FileLogger::Warning,
            LogText(QT_TRANSLATE_NOOP("FileLogger", "与此前告知不符：%1")).arg(c.notice.finding.line));
        m_notices.append(Notice{c.owner.isSet() ? c.owner : m_wordsOwner, c.notice});
    }
    if (m_parsing == 0)
        flush();
}

QList<ReplyDesk::Request> ReplyDesk::cut()
{
    const QList<Request> cut = m_open.clear();
    m_unreadable.clear();
    m_words.clear();
    emit openChanged();
    return cut;
}

void ReplyDesk::dropUnasked(quint8 type, quint8 cmd) const
{
    FileLogger::LogMessage(FileLogger::Warning,
                           QT_TRANSLATE_NOOP("FileLogger", "收到未请求的设备应答，已丢弃[类型:%1][指令:%2]"), int(type),
                           int(cmd));
}

void ReplyDesk::flush()
{
    // An owner may send the next request, or wait in a local loop that parses further frames.
    const QList<Notice> notices = std::exchange(m_notices, QList<Notice>());
    for (const Notice& n : notices)
        n.owner.tell(n.notice);
}
