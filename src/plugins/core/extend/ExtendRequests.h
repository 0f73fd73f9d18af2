#pragma once

#include "core_global.h"

#include "ExtendProtocol.h"
#include "ExtendReplyText.h"
#include "GoneRecords.h"
#include "LastWords.h"
#include "OpenRequests.h"
#include "RecordCheck.h"
#include "ReplyDesk.h"
#include "ReplyOwner.h"
#include "ReplyWords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// The extension link's requests, kept at a reply desk as the control link's are (ReplyDesk.h):
// its own are its kinds and their rules, the verifiers of its checks (the run state, the record
// list), the runs of record deletes, and what the person is told of each outcome, which the desk
// hands it as their owner; what it told of deletes and formats is corrected once when a later
// list shows otherwise, and a value told unknown that comes after all is told as it is shown.
// The panel hands it the replies as they are cut and puts on its socket what it sends; it shows
// the replies it is given (`shown`) and the words it is told (`told`), nothing else.
class CORE_EXPORT ExtendRequests : public QObject
{
    Q_OBJECT
public:
    // Who sends a request: a press (told why when one of its kind is still open), the link
    // itself after a change, or a check of what ran out of its wait (told by what it settles).
    enum class Sender { Press, Link, Check };
    struct Word
    {
        enum Kind { Information, Warning, Critical };
        Kind kind = Information;
        QString title;
        QString text;
    };

    // The rule of each kind whose rule is not the default (a question: no check, one open at a
    // time, its time-out told unknown), one row each, in the order they are read.
    struct Row
    {
        COST code;
        OpenRequests::Check check = OpenRequests::Check::None;   // what settles one past its wait
        OpenRequests::Check answers = OpenRequests::Check::None; // the check whose question it is
        bool several = false;                                    // the next one replaces it
        bool untold = false;                                     // its time-out tells nothing
    };
    static const QList<Row>& rows();

    explicit ExtendRequests(QObject* parent = nullptr);

    // What settles a request of this code whose wait ran out, and how long it waits.
    static OpenRequests::Rule ruleOf(quint8 code, int waitMs);
    // The run state as the panel names it; empty for a mode the instrument does not have.
    static QString stateWord(int mode);
    // A check: `verifier` reads the answer to its question, the request of code `question`.
    void setCheck(OpenRequests::Check check, OpenRequests::Verifier verifier, COST question);

    // The wait of every request (3000 ms in use).
    void setReplyTimeout(int ms) { m_waitMs = ms; }
    // Sends the request and opens it in the table; its place there, 0 when one of its kind is
    // still open (a press is told why).
    quint64 send(COST code, const QByteArray& payload, Sender sender = Sender::Press);
    // Why a control that sends this code is held; empty while nothing of it is open.
    QString reason(COST code) const { return m_desk.table().reason(kType, code); }
    // The code of the request sent last (COST_GetStatus before any).
    COST pendingCode() const { return m_pendingCode; }

    // A whole reply as cut from the socket.
    void answer(COST code, const QByteArray& payload);
    // After a change of the records: the list and the capacity, asked anew.
    void refreshRecords();
    // Deletes these records one after the other, each sent once the one before is settled; a
    // run stops at the first that fails. False when the first did not go out (one of its kind
    // is open, or a run is under way).
    bool deleteRecords(const QList<quint32>& names);
    bool isDeleting() const { return m_run.active; }
    // The socket the requests went out on is closed or moved: every one open is cut.
    void cut();

signals:
    // A frame to put on the socket.
    void frameOut(const QByteArray& frame);
    // A reply the panel shows as it comes (a state report, a list, a capacity, ...), decoded.
    void shown(const ExtendReplyText::Shown& reply);
    // The instrument confirmed this record gone: it leaves the list at once.
    void recordGone(quint32 name);
    // The link learnt that the instrument's run changed, or its records (`records`), from an
    // answer or from a check: what the rest of the program shows of it is asked anew.
    void changed(bool records);
    // Something for the person.
    void told(const ExtendRequests::Word& word);
    // What is open changed: the controls that send it are held or let go.
    void openChanged();

private:
    static constexpr quint8 kType = 0; // this link's kinds in the table
    // How the wait of a delete of a run ended.
    enum class Deleted { Waiting, Done, Refused, Kept, Unknown, Failed, Held, Cut };

    static const Row* find(quint8 code);
    void say(Word::Kind kind, const QString& title, const QString& text);
    void say(const ReplyWords::Told& word);
    // Its answer came too short to read: told once.
    void incomplete(quint8 code, const QByteArray& sent);
    // The owner of every request it sends: the desk tells it each outcome.
    ReplyOwner owner();
    void askCheck(OpenRequests::Check check);
    void tell(const ReplyNotice& notice);
    void timedOut(const ReplyNotice& notice);
    void settled(const ReplyNotice& notice);
    void unknown(const ReplyNotice& notice);
    QString requestName(quint8 code, const QByteArray& sent) const;
    static RecordDoubt doubtOf(quint8 code, const QByteArray& sent);
    void onCommandError();
    void onDeleteAnswer(const QByteArray& payload);
    void onRecordList(const QByteArray& payload);
    void onState(const QByteArray& payload, bool whole);
    // A value of this code told unknown came after all.
    void toldLate(COST code);
    // What a change's own answer says, in time or late.
    void answered(const ReplyNotice& notice);
    // A start's or stop's answer, in time or late: what it says.
    // The person was told this of a record (`gone`: deleted, else still there), or of a format.
    void toldDeleted(quint32 name, bool gone) { m_desk.words().toldDeleted(name, gone, m_desk.table().nextSeq()); }
    void toldFormat(bool done) { m_desk.words().toldCleared(done, m_desk.table().nextSeq()); }
    void deleted(quint64 request, Deleted outcome, bool told = false);
    void nextDelete();
    void endRun();

    int m_waitMs = 3000;
    ReplyDesk m_desk;
    QHash<int, COST> m_questions; // the question of each check
    COST m_pendingCode = COST_GetStatus;
    GoneRecords m_gone;
    bool m_deletedUntold = false; // a run deleted everything: the next list tells it
    // Reads told unknown at their time-out: the value that comes after all replaces the shown one
    // with a word, once, unless one of its kind was asked again since.
    QSet<quint8> m_toldUnknown;
    struct Run
    {
        bool active = false;
        QList<quint32> names;
        int deleted = 0;
        QStringList kept;    // its check showed it still there
        int told = 0;        // deletes told one by one (by their check, or late)
        quint64 request = 0; // the delete waited for
        quint32 name = 0;
        Deleted outcome = Deleted::Waiting;
    } m_run;
};

Q_DECLARE_METATYPE(ExtendRequests::Word)
