/*
 * Decides, for each record change whose reply could not be read, what a record list fetched
 * afterwards shows of it (delete, remark change or clear all). Each result is a Finding: one text
 * translated for the person, naming the record as the page shows it, and one log text naming it by
 * its number. Both single-change `judge` overloads reduce the list to three facts for `judged`:
 * whether the name is listed, the record itself (only when descriptions came), and how many
 * entries there are. `unknown` names the change with its first flag false, for when no list came.
 * `ofRequest` rebuilds the change from the command and the bytes that were sent.
 */
#include "RecordCheck.h"

#include "MsgHeader.h"
#include "Record.h"
#include "RecordWords.h"

#include <QtEndian>

namespace {
// Linear scan that returns the first record whose Name matches, or nullptr when there is none. The
// pointer is into `records`, so it is only valid while that list lives.
const RecordEx* findRecord(const QList<RecordEx>& records, quint32 name)
{
    for (const RecordEx& r : records)
        if (r.RecordValue(RecordKey::Name, 0).toUInt() == name)
            return &r;
    return nullptr;
}

// Falls back to the record's formatted number when the change carries no shown name.
QString shownName(const RecordDoubt& doubt)
{
    return doubt.shown.isEmpty() ? Record::nameText(doubt.name) : doubt.shown;
}
} // namespace

RecordDoubt::Finding RecordCheck::judge(const RecordDoubt& doubt, const QList<RecordEx>& records)
{
    const RecordEx* record = findRecord(records, doubt.name);
    return judged(doubt, record != nullptr, record, records.size());
}

RecordDoubt::Finding RecordCheck::judge(const RecordDoubt& doubt, const QList<quint32>& names)
{
    // No record is passed here, so a listed Remark change always ends RemarkKept: its new text
    // cannot be compared.
    return judged(doubt, names.contains(doubt.name), nullptr, names.size());
}

RecordDoubt::Finding RecordCheck::judged(const RecordDoubt& doubt, bool listed, const RecordEx* record, int count)
{
    // The person reads the record as the page names it; the log by its number and name.
    using Shown = RecordWords::Shown;
    const auto finding = [&doubt](bool done, Shown shown) {
        const char* source = RecordWords::shown(shown);
        return RecordDoubt::Finding{true, done, LogText("RecordWords", source).arg(shownName(doubt)).translated(),
                                    LogText("RecordWords", source).arg(Record::logName(doubt.name))};
    };
    const auto whole = [](bool done, LogText line) {
        return RecordDoubt::Finding{true, done, line.translated(), line};
    };
    // Delete is done only when the name is absent. ClearAll ignores `listed` and uses the entry
    // count: 0 gives Cleared; 3 gives Left with 3 filled in.
    switch (doubt.change) {
    case RecordDoubt::Change::Delete:
        return listed ? finding(false, Shown::StillThere) : finding(true, Shown::Deleted);
    case RecordDoubt::Change::Remark:
        if (!listed)
            return finding(false, Shown::NotThere);
        // An exact match with the requested remark is required. A null record, as from the
        // names-only overload, never confirms it.
        if (record && record->RecordValue(RecordKey::Remark).toString() == doubt.remark)
            return finding(true, Shown::RemarkChanged);
        return finding(false, Shown::RemarkKept);
    case RecordDoubt::Change::ClearAll:
        if (count == 0)
            return whole(true, LogText("RecordWords", RecordWords::shown(Shown::Cleared)));
        return whole(false, LogText("RecordWords", RecordWords::shown(Shown::Left)).arg(count));
    }
    // Reached only for a `change` outside the three handled values; returns a default Finding.
    return {};
}

QList<RecordDoubt::Finding> RecordCheck::judge(const QList<RecordDoubt>& doubts, const QList<RecordEx>& records)
{
    QList<RecordDoubt::Finding> findings;
    for (const RecordDoubt& d : doubts)
        findings << judge(d, records);
    return findings;
}

RecordDoubt::Finding RecordCheck::unknown(const RecordDoubt& doubt)
{
    const LogText what("RecordWords", RecordWords::asked(doubt.change));
    // Clearing names no record, so its text takes no argument.
    if (doubt.change == RecordDoubt::Change::ClearAll)
        return RecordDoubt::Finding{false, false, what.translated(), what};
    return RecordDoubt::Finding{false, false, LogText(what).arg(shownName(doubt)).translated(),
                                LogText(what).arg(Record::logName(doubt.name))};
}

RecordDoubt RecordCheck::ofRequest(quint8 cmd, const QByteArray& sent)
{
    RecordDoubt d;
    // Any command other than DeleteAllRecord or ChangeRecordNote is treated as a Delete.
    if (Msg_Cmd(cmd) == Msg_Cmd::DeleteAllRecord) {
        d.change = RecordDoubt::Change::ClearAll;
        return d;
    }
    d.change = Msg_Cmd(cmd) == Msg_Cmd::ChangeRecordNote ? RecordDoubt::Change::Remark : RecordDoubt::Change::Delete;
    // The name is the first 4 bytes, little-endian. A shorter payload leaves the name at its
    // default.
    if (sent.size() >= 4)
        d.name = qFromLittleEndian<quint32>(sent.constData());
    if (d.change == RecordDoubt::Change::Remark)
        d.remark = QString::fromUtf8(sent.mid(4));
    return d;
}
