#pragma once

#include "core_global.h"

#include "LogText.h"
#include "RecordDoubt.h"
#include "ReplyOwner.h"
#include "ReplyWords.h"

#include <QCoreApplication>
#include <QString>

// What the person reads of a change of the instrument's records (a delete, a remark, clearing
// all), one wording per outcome, on either link, runs of deletes and what a record list shows
// of a change (RecordCheck's findings) included; the pages only show it.
class CORE_EXPORT RecordWords
{
    Q_DECLARE_TR_FUNCTIONS(RecordWords)
public:
    using Told = ReplyWords::Told;

    // "删除记录", "修改记录备注", "清空所有记录": what the person asked for.
    static QString title(RecordDoubt::Change change);
    // The title of a check whose list could not be fetched.
    static QString checkLostTitle();
    // A delete's or remark's own answer in its time: `result` 0 done, 1 refused, 2 no such
    // record; empty for any other. The log keeps the line as written.
    static LogText answered(RecordDoubt::Change change, int result);
    // A delete's or remark's own answer after its wait, `done` or not; %1 names the record. The
    // log keeps the line as written.
    static LogText late(RecordDoubt::Change change, bool done);
    // An answer to a delete or remark too short to read, while the list checks it: the status
    // line (%1 the record); the check's finding is what the person is told.
    static LogText malformed(RecordDoubt::Change change);
    // What a delete's or remark's check found, by `change`: a change the list shows not made is
    // a warning, not a piece of information.
    static Told settled(RecordDoubt::Change change, const RecordDoubt::Finding& finding, bool unreadable = false);

    // What a record list shows of a change, as RecordCheck finds it (%1 the record), and the
    // change named when no list came; the log keeps them as written (context "RecordWords").
    enum class Shown { StillThere, Deleted, NotThere, RemarkChanged, RemarkKept, Cleared, Left };
    static const char* shown(Shown shown);
    static const char* asked(RecordDoubt::Change change);
    // What the person is told of a finding: why the list was fetched and what it shows of the
    // change, or that no list came. `unreadable`: checked for an answer too short to read.
    static QString told(const RecordDoubt::Finding& finding, bool unreadable = false);
    // The records a sequence of deletes left unsent, to follow that text; empty for none.
    static QString unsent(const QStringList& records);

    // The extension panel's runs of deletes: all deleted, the list then counting `count`
    // records (-1: its count did not come); some its check showed still there; one whose wait
    // ran out (`left` to go after its check); one cut by the link or refused by a command error
    // (`rest`: what followed it, unsent); a record the run cannot name.
    static Told runDeleted(int count);
    static Told runKept(const QStringList& kept);
    static QString runChecking(const QString& name, int left);
    static Told runCut(const QString& name, const QString& rest);
    static Told runFailed(const QString& name, const QString& rest);
    static Told runRefused();

    // A delete run ended before `rest` of its records were sent; `told`, if any, says how the
    // last one went.
    static QString restNotDeleted(int rest, const QString& told = QString());
    // A delete run waits for a check before its other `rest` records go.
    static QString checkingRest(int rest);

    // Clearing all pressed while one is open (`reason`): nothing went out.
    static Told clearAllRefused(const QString& reason);
    // Clearing all, answered in its time.
    static Told clearAllAnswered(bool cleared);
    // Clearing all, every outcome past its wait; nothing for one that tells nothing (an answer
    // too short to read is told by its check).
    static Told clearAll(const ReplyNotice& notice);
};
