#pragma once

#include "core_global.h"

#include "ControlLink.h"
#include "MsgHeader.h"
#include "OpenRequests.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class ReplyDesk;

// What the control link gives the reply desk (ReplyDesk.h): the rule of each kind of its
// requests, the clocks they wait by, its own log lines, what a check that could not settle a
// record change names, its checks, and what a dropped link tells. The rules are a table with one
// row per kind whose rule is not the default (5 s, no check, one open at a time); a new kind that
// fits the default needs no row. A check is a verifier, a function of the unit whose answer it
// reads, registered with the question that asks it (`setCheck`).
class CORE_EXPORT ControlRequests : public QObject
{
    Q_OBJECT
public:
    // How long a request waits for the reply that confirms it: as long as the pages wait (the
    // link's), and for a record query as long as the record-list search keeps asking (two of its
    // periods).
    static constexpr int kReplyWaitMs = ControlLink::kReplyWaitMs;
    static constexpr int kRecordReplyWaitMs = 6000;
    // Clearing every record empties the instrument's disks, which takes longer than an answer.
    static constexpr int kClearWaitMs = 60000;
    static constexpr int kConfigWaitMs = 5000;
    // A write of the device-configuration store is a kind of its own in the table; on the wire it
    // is command 12, as a get is (the answer's op says which).
    static constexpr Msg_Cmd kConfigWrite = Msg_Cmd(0x80 | quint8(Msg_Cmd::DevConfig));

    // The clocks a kind waits by. Tests shorten all but Record's.
    enum class Wait : quint8 { Reply, Record, State, Clear, List, Config };
    struct Row
    {
        Msg_Type type;
        Msg_Cmd cmd;
        Wait wait;
        OpenRequests::Check check = OpenRequests::Check::None;   // what settles one past its wait
        OpenRequests::Check answers = OpenRequests::Check::None; // the check whose question it is
        bool several = false;                                    // its answers name what they answer
        // The link's own question for a check: it tells nothing of itself, its check does.
        bool own = false;
        // Sent only at the person's press: one cut by a drop is named to them. The program's own
        // requests (lists, queries, a transfer's stops, whose page tells its end) are not.
        bool person = false;
        // A change nothing can be asked about: an answer too short to read leaves it unknown.
        bool unreadUnknown = false;
    };
    // The rows of the table, in the order they are read.
    static const QList<Row>& rows();

    using Question = std::function<void()>;
    // What a request notes of itself in `sent`.
    using Notes = std::function<bool(const QByteArray& sent)>;

    explicit ControlRequests(ReplyDesk& desk, QObject* parent = nullptr);

    OpenRequests::Rule ruleOf(quint8 type, quint8 cmd) const;
    int waitMs(Wait wait) const { return m_waits.value(int(wait)); }
    void setWaitMs(Wait wait, int milliseconds);
    // A check: `verifier` reads its question's answer, and `question` asks it once a request it
    // settles ran out of its wait.
    void setCheck(OpenRequests::Check check, OpenRequests::Verifier verifier, Question question);
    // A kind whose request notes what answered it (a self-check round notes its cards): once its
    // notes show it `answered`, its end is no fault and is not logged; one `ownerless` (the
    // program's own) is told nobody when the link drops.
    void setRound(Msg_Type type, Msg_Cmd cmd, Notes answered, Notes ownerless);
    // The link dropped with these requests open: each is logged and told cut, ReplyCut first.
    void tellCut(const QList<OpenRequests::Request>& cut);
    // The command a log line names.
    static int wireCmd(quint8 type, quint8 cmd);
    // A kind sent only at the person's press (Row::person).
    static bool isPersons(quint8 type, quint8 cmd);

signals:
    void ReplyCut(uchar type, uchar cmd, QByteArray request);

private:
    struct Round
    {
        Notes answered;
        Notes ownerless;
    };
    // The link's own log line of an outcome, in place of the desk's (ReplyDesk::OwnLog).
    bool logsItself(ReplyOutcome outcome, const OpenRequests::Request& request) const;
    static const Row* find(quint8 type, quint8 cmd);

    ReplyDesk& m_desk;
    QHash<int, int> m_waits;
    QHash<int, Question> m_questions;
    QHash<int, Round> m_rounds;
};
