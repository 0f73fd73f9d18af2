#pragma once

// What became of a record transfer's start, as the transfer coordinator (UpDownLoadAssist) keeps
// it and TransferWords tells it: why a start sent nothing to the instrument, and what each card
// answered to its start.
struct TransferStart
{
    // Why a start was refused before anything was asked of the instrument.
    // DataShort: a download whose local data files hold less than the record gives each card.
    // NoSpace: an upload whose cards still have more to send than the data folder's volume holds.
    // AnswersOwed: answers to an earlier start of its kind are still owed (UpDownLoadAssist::startHeld()).
    enum class Refusal { None, Busy, NoCards, ChannelsFailed, DataShort, NoSpace, AnswersOwed };

    // What a card answered to its start: 0 accepted, 1 failed, 2 record not found (uploads only),
    // or no answer (the link dropped while it waited).
    static constexpr int kUnanswered = -1;
    static constexpr int kAwaited = -2;
    // Its answer did not come in time or could not be told from another request's, and its card
    // did not connect.
    static constexpr int kNotConnected = -3;
    // It accepted its start, and its card never connected: its channel gave up waiting for it.
    static constexpr int kNeverConnected = -4;

    static bool isRefusal(int answer) { return answer == 1 || answer == 2; }
};
