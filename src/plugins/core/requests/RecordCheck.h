#pragma once

#include "core_global.h"

#include "RecordDoubt.h"
#include "RecordEx.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

// What the instrument's record list, fetched after a change whose answer could not be told as
// its own, shows of each change in doubt: one finding per change, in the order given. The list
// must be fresh, descriptions included: a remark is read from the record's description. The
// finding travels to the change's owner in its notice (ReplyOwner.h); its words are
// RecordWords', and the pages only show it.
class CORE_EXPORT RecordCheck
{
    Q_DECLARE_TR_FUNCTIONS(RecordCheck)
public:
    // The change and what a list shows of it are RecordDoubt's (RecordDoubt.h).
    static RecordDoubt::Finding judge(const RecordDoubt& doubt, const QList<RecordEx>& records);
    static QList<RecordDoubt::Finding> judge(const QList<RecordDoubt>& doubts, const QList<RecordEx>& records);
    // By the names alone (a list without descriptions): deletes and clearing.
    static RecordDoubt::Finding judge(const RecordDoubt& doubt, const QList<quint32>& names);
    // No list came: the change named, its outcome unknown.
    static RecordDoubt::Finding unknown(const RecordDoubt& doubt);
    // The change a record request of the control link asked for (its command, what it sent).
    static RecordDoubt ofRequest(quint8 cmd, const QByteArray& sent);

private:
    static RecordDoubt::Finding judged(const RecordDoubt& doubt, bool listed, const RecordEx* record, int count);
};
