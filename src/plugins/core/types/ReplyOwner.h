#pragma once

#include "RecordDoubt.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

// What becomes of a request that waits for its answer, told to whoever sent it.
//
// Every request that waits in the reply desk's table of open requests (ReplyDesk.h,
// OpenRequests.h), the control link's or the extension link's, may carry its owner from the
// moment it is sent: a context object and a function. The owner is told in the thread of the
// protocol (the GUI thread), after the frame that decided it has been parsed and the table is
// whole again, and never once its context object is gone. A kind has one request open at a
// time, so every answer of it is that request's own:
//
//   InTime     its answer came while it waited; `reply` is that answer's payload.
//   TimedOut   no answer in its wait. A question (a list, a description) is done then, and so is
//              a self-check round, whose `request` lists after its first byte the cards that
//              answered (all of them, it may be). Any other
//              stays open: a kind with a check is checked at once (the run state, the record
//              list, the card's connection), one without waits one more wait in quiet.
//   Late       after TimedOut, its own answer came while it was still open.
//   Malformed  an answer too short for its fields came for it (in time or late). A start, a
//              stop or a record change is then checked (`unreadable`), by the run state or the
//              record list as after TimedOut, and its check tells what became of it; any other
//              ended: unknown where its rule says a short answer leaves it so (a setting the
//              instrument may have made), else failed.
//   Settled    after TimedOut (or Malformed), the check's answer came first: what it shows (the
//              run state, the record list) is in place when the owner is told, and says what
//              became of it. A record change carries what the list shows of it in `finding`.
//   CheckLost  after TimedOut, the check's answer did not come: the outcome is unknown for now.
//              It stays open, the check is asked again, and Settled or Late still follows. A
//              record change carries in `finding` the change named, its outcome unknown.
//   Unknown    after TimedOut, a kind settled by quiet had no answer in its quiet wait either:
//              what the instrument did is unknown, and the PC keeps what it had.
//   Cut        the link dropped while it was open: it will never be answered.
//
// Every outcome but TimedOut, CheckLost and a checked Malformed is the last one. After
// it, one more may come while the link holds:
//   Corrected  a later record list or state report shows the instrument otherwise than the
//              person was told (LastWords.h); `finding` says what it shows, by name.
enum class ReplyOutcome { InTime, Late, TimedOut, Malformed, Settled, CheckLost, Unknown, Cut, Corrected };

struct ReplyNotice
{
    ReplyOutcome outcome = ReplyOutcome::InTime;
    quint8 type = 0;
    quint8 cmd = 0;
    QByteArray request;           // what the request sent (with any notes the table added)
    QByteArray reply;             // the answer's payload, for InTime, Late and Malformed; the check's for Settled
    quint64 seq = 0;              // the request's place in the order of sending
    RecordDoubt::Finding finding; // a record change's, for Settled and CheckLost; what is shown, for Corrected
    qint64 sentAt = 0;            // when the request went out, in ms since 1970
    // Settled, Unknown: checked for an answer too short to read, not for a time-out; Malformed:
    // that check follows.
    bool unreadable = false;

    // The first byte of the answer, or -1 when it carried none.
    int result() const { return reply.isEmpty() ? -1 : int(quint8(reply.at(0))); }

    // What the outcome is to whoever shows it; the words are the words units' (core/words).
    // Its own answer came, in its time or after it.
    bool answeredInTime() const { return outcome == ReplyOutcome::InTime; }
    bool answeredLate() const { return outcome == ReplyOutcome::Late; }
    // Its wait ran out: what became of it is checked (a question has left).
    bool timedOut() const { return outcome == ReplyOutcome::TimedOut; }
    // An answer came for it that says nothing readable.
    bool unreadableAnswer() const { return outcome == ReplyOutcome::Malformed; }
    // Not known yet: what sent it stands as before it went, until its check or its own late
    // answer tells.
    bool unconfirmed() const { return timedOut() || (unreadableAnswer() && unreadable); }
    // Its check told what became of it, or that it could not tell yet (`checkLost`).
    bool checked() const { return outcome == ReplyOutcome::Settled || checkLost(); }
    bool checkLost() const { return outcome == ReplyOutcome::CheckLost; }
    // The link dropped with it open.
    bool cut() const { return outcome == ReplyOutcome::Cut; }
    // A later list or report showed otherwise than was told of it.
    bool corrected() const { return outcome == ReplyOutcome::Corrected; }
    // Nothing more is told of it but a correction: it ended.
    bool ended() const { return !unconfirmed() && !checkLost(); }
};

class ReplyOwner
{
public:
    using Tell = std::function<void(const ReplyNotice&)>;

    ReplyOwner() = default;
    ReplyOwner(QObject* context, Tell tell)
        : m_context(context)
        , m_tell(std::move(tell))
    {}

    bool isSet() const { return bool(m_tell); }
    // Set and its context still there: it can be told, and can make the check it is asked for.
    bool isAlive() const { return m_tell && !m_context.isNull(); }
    void tell(const ReplyNotice& notice) const
    {
        if (isAlive())
            m_tell(notice);
    }

private:
    QPointer<QObject> m_context;
    Tell m_tell;
};
