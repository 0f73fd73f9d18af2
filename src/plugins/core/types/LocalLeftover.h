#pragma once

#include <QtGlobal>

// A replacement of a record's local copy cut short (the program ended between its steps), as the
// local record store settles it (LocalRecordStore::settleLeftoverReplacement) and TransferWords
// tells it: which copy the record kept.
struct LocalLeftover
{
    enum class Settled { None, CopyRestored, OldCopyRemoved };
    quint32 id = 0;
    Settled what = Settled::None;
};
