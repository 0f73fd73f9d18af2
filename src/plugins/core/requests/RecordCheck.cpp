#include "RecordCheck.h"

#include "MsgHeader.h"
#include "Record.h"
#include "RecordWords.h"

#include <QtEndian>

namespace {
const RecordEx* findRecord(const QList<RecordEx>& records, quint32 name)
{
    for (const RecordEx& r : records)
        if (r.RecordValue(RecordKey::Name, 0).toUInt() == name)
            return &r;
    return nullptr;
}

QString shownName(const RecordCheck::Doubt& doubt)
{
    return doubt.shown.isEmpty() ? Record::nameText(doubt.name) : doubt.shown;
}
} // namespace

RecordCheck::Finding RecordCheck::judge(const Doubt& doubt, const QList<RecordEx>& records)
{
    const RecordEx* record = findRecord(records, doubt.name);
    return judged(doubt, record != nullptr, record, records.size());
}

RecordCheck::Finding RecordCheck::judge(const Doubt& doubt, const QList<quint32>& names)
{
    return judged(doubt, names.contains(doubt.name), nullptr, names.size());
}

RecordCheck::Finding RecordCheck::judged(const Doubt& doubt, bool listed, const RecordEx* record, int count)
{
    // The person reads the record as the page names it; the log by its number and name.
    using Shown = RecordWords::Shown;
    const auto finding = [&doubt](bool done, Shown shown) {
        const char* source = RecordWords::shown(shown);
        return Finding{true, done, LogText("RecordWords", source).arg(shownName(doubt)).translated(),
                       LogText("RecordWords", source).arg(Record::logName(doubt.name))};
    };
    const auto whole = [](bool done, LogText line) { return Finding{true, done, line.translated(), line}; };
    switch (doubt.change) {
    case Change::Delete:
        return listed ? finding(false, Shown::StillThere) : finding(true, Shown::Deleted);
    case Change::Remark:
        if (!listed)
            return finding(false, Shown::NotThere);
        if (record && record->RecordValue(RecordKey::Remark).toString() == doubt.remark)
            return finding(true, Shown::RemarkChanged);
        return finding(false, Shown::RemarkKept);
    case Change::ClearAll:
        if (count == 0)
            return whole(true, LogText("RecordWords", RecordWords::shown(Shown::Cleared)));
        return whole(false, LogText("RecordWords", RecordWords::shown(Shown::Left)).arg(count));
    }
    return {};
}

QList<RecordCheck::Finding> RecordCheck::judge(const QList<Doubt>& doubts, const QList<RecordEx>& records)
{
    QList<Finding> findings;
    for (const Doubt& d : doubts)
        findings << judge(d, records);
    return findings;
}

RecordCheck::Finding RecordCheck::unknown(const Doubt& doubt)
{
    const LogText what("RecordWords", RecordWords::asked(doubt.change));
    if (doubt.change == Change::ClearAll)
        return Finding{false, false, what.translated(), what};
    return Finding{false, false, LogText(what).arg(shownName(doubt)).translated(),
                   LogText(what).arg(Record::logName(doubt.name))};
}

RecordCheck::Doubt RecordCheck::ofRequest(quint8 cmd, const QByteArray& sent)
{
    Doubt d;
    if (Msg_Cmd(cmd) == Msg_Cmd::DeleteAllRecord) {
        d.change = Change::ClearAll;
        return d;
    }
    d.change = Msg_Cmd(cmd) == Msg_Cmd::ChangeRecordNote ? Change::Remark : Change::Delete;
    if (sent.size() >= 4)
        d.name = qFromLittleEndian<quint32>(sent.constData());
    if (d.change == Change::Remark)
        d.remark = QString::fromUtf8(sent.mid(4));
    return d;
}
