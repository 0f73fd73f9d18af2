#pragma once

#include "core_global.h"

#include "LocalLeftover.h"
#include "LogText.h"
#include "ReplyWords.h"
#include "TransferStart.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

// What the person reads of a record transfer (an upload or a download), its start and its end,
// one wording per outcome; the pages only show it.
class CORE_EXPORT TransferWords
{
    Q_DECLARE_TR_FUNCTIONS(TransferWords)
public:
    using Told = ReplyWords::Told;

    // "上传记录失败" / "下载记录失败".
    static QString failedTitle(bool upload);
    // A start that sent nothing to the instrument, by why it was refused; a refusal for want of
    // space names the bytes still to come and those free (UpDownLoadAssist::lastSpaceNeeded()).
    static Told notStarted(bool upload, TransferStart::Refusal why, quint64 needed = 0, qint64 free = -1);
    // Why a start is held: answers to an earlier start of its kind are still owed.
    static QString startHeld();
    // The start's wait ran out: each card is checked by whether it connects.
    static QString timedOut();
    // The start was accepted and the transfer runs.
    static QString running(bool upload);
    // The instrument stopped answering under a running transfer: nothing is known to move, and
    // the transfer goes on if it answers again before the transfer's own heartbeat gives up.
    static QString stalledByHang();
    // A card refused the start (`answers`, TransferStart's codes): the others are stopped.
    static bool refused(const QVector<int>& answers);
    // One message for a start that did not run on every card, naming each card by its answer
    // (`answers`, TransferStart's codes). `timedOut`: the start's wait ran out; `running`:
    // the transfer still runs on the cards that accepted.
    static Told startFailed(bool upload, const QVector<int>& answers, bool timedOut, bool running);
    // An upload whose data could not be confirmed twice at the same place, by card and reason.
    static Told cannotBeProved(const QVector<int>& cards, const QVector<LogText>& reasons);
    // An upload whose resume found the local data of these cards not the cards' own, by card and
    // reason: those cards went on from the first block that differs.
    static Told restartedFromZero(const QVector<int>& cards, const QVector<LogText>& reasons);

    // An upload card makes its data file's fingerprints again before its end can be judged.
    static QString rebuildingFingerprints();
    // Replacements of local copies cut short (the program ended in them), settled when the store
    // was read: which copy each record kept.
    static Told leftoversSettled(const QVector<LocalLeftover>& settled);

    // How a transfer ended. A stop the person asked for is told apart from one the transfer
    // came to by itself, and a link that dropped under it from a fault of the transfer.
    enum class End { Complete, Stopped, Failed, LinkLost };
    // Which end, from what the page saw: the last progress (100 whole, -1 a fault reported),
    // whether the person pressed stop (before any fault), and whether the link dropped while it ran.
    static End endOf(int lastProgress, bool stopAsked, bool linkLost);
    // The status line at the end: what happened and what to do next.
    static QString endStatus(bool upload, End end);
    // The message at the end, with `detail` (the reason found, what became of a local copy)
    // after its first line: none for a stop the person asked for unless `detail` has news.
    // `resumable`: an upload whose data received stays on the PC for the next upload to go on.
    static Told ended(bool upload, End end, const QString& detail = QString(), bool resumable = true);

    // An upload beside a complete local copy: it took the copy's place, or the copy stays.
    static QString copyReplaced();
    static QString copyKept(const QString& name);
    // An upload beside a complete copy that was stopped: the status, and the message's first line.
    static QString replaceStoppedStatus();
    static QString replaceStopped();

private:
    // "采集卡 n：why" for each card.
    static QStringList cardLines(const QVector<int>& cards, const QVector<LogText>& reasons);
};
