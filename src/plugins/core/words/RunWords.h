#pragma once

#include "core_global.h"

#include "ReplyOwner.h"
#include "ReplyWords.h"
#include "SystemState.h"

#include <QCoreApplication>
#include <QString>

// What the person reads of a run's start and stop (collection or forwarding, playback), one
// wording per outcome and per kind; the run pages only show it and lay themselves out. A start
// or stop is named by its command of the Collect type.
class CORE_EXPORT RunWords
{
    Q_DECLARE_TR_FUNCTIONS(RunWords)
public:
    using Told = ReplyWords::Told;

    static bool isStart(quint8 cmd);
    static bool isPlayback(quint8 cmd);
    // The states a start of this command's kind leads to.
    static bool running(quint8 cmd, SystemState state);
    // "启动采集/转发", "停止回放", ...: the title of what the person pressed.
    static QString title(quint8 cmd);
    // A run state as it is named; empty for a state the instrument does not report.
    static QString stateWord(SystemState state);
    // Every run state's name untranslated, for the status bar and the log (context "RunWords");
    // null for a value that is no state.
    static const char* stateSource(SystemState state);

    // Its answer in time: a refusal is told, a start or stop done is not.
    static Told answered(quint8 cmd, bool done);
    // What every outcome tells, in time (`answered`) or past its wait, beside the run state last
    // reported (read when a check's report cannot be). A word past the wait names the press it
    // is about, and a check's finding as of the check, never as the state now. Nothing for one that tells nothing:
    // answered unreadably (its check tells), unanswered or cut by a drop.
    static Told outcome(const ReplyNotice& notice, SystemState reported);
    // An answer too short to read, once the state report asked after it shows `state`.
    static Told stateAfterMalformed(quint8 cmd, SystemState state);
    // A press while one of its kind is open (`reason`), or one that could not be sent.
    static Told refused(quint8 cmd, const QString& reason);
    static Told notSent(quint8 cmd);
    // The log line of a late answer that refused it (context "FileLogger").
    static const char* lateRefusedLog(quint8 cmd);

    // The question on closing the program while the instrument is in `state` (not idle): for a
    // transfer it says what 不停止退出 does to the PC's side of it, which ends with the program.
    static QString quitQuestion(SystemState state);

private:
    // What the person pressed, by name and when: a word read after a later press is not taken
    // for that one's.
    static QString pressed(const ReplyNotice& notice);
    static QString stateName(quint8 cmd, SystemState state);
    static QString failedTitle(quint8 cmd);
};
