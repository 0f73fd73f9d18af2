#pragma once

#include "core_global.h"

#include "LastWords.h"
#include "OpenRequests.h"
#include "RecordCheck.h"
#include "ReplyOwner.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

// The one desk where a link's requests wait for their answers, the same for the control link
// and the extension link. Each link keeps its own kinds and rules (`OpenRequests::Rules`), the
// verifiers of its checks and the questions that ask them; the desk does the rest:
//
//   send     a request goes out only while none of its kind is open (unless several may be),
//            and is open once it went;
//   answer   an answer acts only when the desk says it answers an open request (in time or
//            late); one that comes during its request's check, or with nothing open, is logged
//            and left; one too short to read is told Malformed and, for a kind checked by the
//            run state or the record list, checked again (`checkAgain`) as after its wait;
//   wait     a wait that ran out is told, a kind with a check is checked (`checkNeeded`, asked
//            through `ask`), a kind settled by quiet waits once more and then ends unknown;
//   tell     owners are told after the frame that decided it has been parsed (`Frame`), never
//            during, so that the table is whole when they send the next request;
//   correct  what the owners told is kept (`LastWords`) and corrected once by a later list or
//            report that shows otherwise.
class CORE_EXPORT ReplyDesk : public QObject
{
    Q_OBJECT
public:
    using Check = OpenRequests::Check;
    using Request = OpenRequests::Request;
    using Taken = OpenRequests::Taken;
    using Match = OpenRequests::Match;
    // How a log line names a kind's command (the wire's, where the table keeps another).
    using WireCommand = std::function<int(quint8 type, quint8 cmd)>;
    // A link's own log line for this outcome of this request: true when it wrote one, and the
    // desk writes none.
    using OwnLog = std::function<bool(ReplyOutcome outcome, const Request& request)>;
    // What a request a check could not settle names (a record change: the change, unknown).
    using LostFinding = std::function<RecordDoubt::Finding(const Request& request)>;

    explicit ReplyDesk(OpenRequests::Rules rules, QObject* parent = nullptr);

    const OpenRequests& table() const { return m_open; }
    LastWords& words() { return m_words; }
    void setVerifier(Check check, OpenRequests::Verifier verifier) { m_open.setVerifier(check, std::move(verifier)); }
    bool reads(Check check, const QByteArray& answer) const { return m_open.reads(check, answer); }
    void setWireCommand(WireCommand wire) { m_wire = std::move(wire); }
    void setOwnLog(OwnLog log) { m_ownLog = std::move(log); }
    void setLostFinding(LostFinding finding) { m_lostFinding = std::move(finding); }
    // Who is told a correction of words kept without an owner.
    void setWordsOwner(const ReplyOwner& owner) { m_wordsOwner = owner; }

    enum class Sent { Out, Held, NotSent };
    // Puts the request out (`put` hands its frame to the link) unless one of its kind is open;
    // once out it is open, with `seq` its place in the order of sending.
    Sent send(quint8 type, quint8 cmd, const QByteArray& payload, const ReplyOwner& owner,
              const std::function<bool()>& put, quint64* seq = nullptr);
    // Opens a request whose frame went out by itself; false while one of its kind is open.
    bool open(quint8 type, quint8 cmd, const QByteArray& sent, const ReplyOwner& owner = ReplyOwner(),
              quint64* seq = nullptr);
    // The oldest matching request of this kind in its wait, left open (OpenRequests::find).
    QByteArray* find(quint8 type, quint8 cmd, const Match& match = Match()) { return m_open.find(type, cmd, match); }

    // One frame is parsed while it lives: `reply()` is its payload, and owners are told once the
    // outermost one is done with.
    class Frame
    {
    public:
        Frame(ReplyDesk& desk, const QByteArray& payload);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        ReplyDesk& m_desk;
        QByteArray m_outer;
    };
    const QByteArray& reply() const { return m_reply; }

    // Takes the open request this answer belongs to and tells its owner: in time, late, or
    // malformed for an answer too short to read (it then names nothing, and matches none). None
    // is logged: during its kind's check, or as unasked where `logUnasked`.
    Taken answer(quint8 type, quint8 cmd, const Match& match = Match(), bool malformed = false, bool logUnasked = true);
    // Takes the open request an answer belongs to, telling nobody (OpenRequests::take): a check's
    // question, whose answer is told by what it settles.
    Taken take(quint8 type, quint8 cmd, const Match& match = Match());
    // An answer that names no kind (a command error): the oldest request in its wait, telling
    // nobody (OpenRequests::takeOldest).
    Taken takeOldest();
    // Answered in time and readable; `sent` gets what the request sent.
    bool asked(quint8 type, quint8 cmd, QByteArray* sent = nullptr, const Match& match = Match(),
               bool malformed = false);
    // Whether any request of this kind is open; otherwise the answer is logged as unasked.
    bool waiting(quint8 type, quint8 cmd);
    // A request taken for an answer too short to read is checked again as after its wait: by its
    // check's question, or by one more wait in quiet. Its settling says it was unreadable.
    void checkAgain(const Request& request);

    // Asks a check's question unless one of its kind is open (it answers for what was sent
    // before it; the rest is asked again after).
    void ask(Check check, quint8 type, quint8 cmd, const std::function<void()>& question);
    // The check's question asked at `askedAt` was answered: read by its verifier, every request
    // it settles is told Settled with that answer; unread, the check is lost and asked again.
    void answerCheck(Check check, quint64 askedAt, const QByteArray& answer);
    // The same where the link judges each settled request itself: they are returned, and the
    // link tells them (`notify`).
    QList<Request> checked(Check check, quint64 askedAt) { return m_open.checked(check, askedAt); }
    void checkFailed(Check check, quint64 askedAt);
    // The owner of request `seq` checked it by itself (a card's connection): it is settled.
    void settle(quint64 seq);

    void notify(ReplyOutcome outcome, const Request& request, const QByteArray& reply = QByteArray(),
                const RecordDoubt::Finding& finding = RecordDoubt::Finding());
    // A later list or report shows otherwise than an owner told: it is told so, by name.
    void tellCorrections(const QList<LastWords::Correction>& corrections);
    // The link went: every request open is forgotten with what was told on it; returned, oldest
    // first, for the link to tell them cut.
    QList<Request> cut();

    // Logs an answer nothing asked for.
    void dropUnasked(quint8 type, quint8 cmd) const;

signals:
    // Ask the check's question now (through `ask`).
    void checkNeeded(OpenRequests::Check check);
    // What is open changed: the controls that send it are held or let go.
    void openChanged();

private:
    struct Notice
    {
        ReplyOwner owner;
        ReplyNotice notice;
    };
    int wire(quint8 type, quint8 cmd) const { return m_wire ? m_wire(type, cmd) : int(cmd); }
    bool ownLog(ReplyOutcome outcome, const Request& request) const { return m_ownLog && m_ownLog(outcome, request); }
    void timedOut(const Request& request);
    void unanswered(const Request& request);
    void flush();

    OpenRequests m_open;
    LastWords m_words;
    QList<Notice> m_notices; // told once the frame being parsed is done with
    int m_parsing = 0;
    QByteArray m_reply;
    QSet<quint64> m_unreadable; // taken for an answer too short to read, and checked again
    WireCommand m_wire;
    OwnLog m_ownLog;
    LostFinding m_lostFinding;
    ReplyOwner m_wordsOwner;
};
