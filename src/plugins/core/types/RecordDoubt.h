#pragma once

#include "LogText.h"

#include <QString>
#include <QtGlobal>

// A change of the instrument's records whose answer could not be told as its own (a delete, a
// remark, clearing all), and what a record list fetched after it shows of it: RecordCheck judges
// it, RecordWords words it, and a request's notice (ReplyOwner.h) carries the finding to the
// change's owner.
struct RecordDoubt
{
    enum class Change { Delete, Remark, ClearAll };
    struct Finding
    {
        bool known = false; // a list was looked at; false: what became of the change is unknown
        bool done = false;  // the list shows the change made
        QString text;       // for the person, naming the record as the table does
        LogText line;       // the same for the log, whose file keeps it as written
        bool isEmpty() const { return line.isEmpty(); }
    };

    RecordDoubt() = default;
    RecordDoubt(Change c, quint32 n, const QString& r = QString(), const QString& s = QString())
        : change(c)
        , name(n)
        , remark(r)
        , shown(s)
    {}
    Change change = Change::Delete;
    quint32 name = 0; // the record asked about; none for clearing all
    QString remark;   // the remark text sent
    QString shown;    // the record as its page names it; empty: its local time, as the record table
    bool operator==(const RecordDoubt& o) const { return change == o.change && name == o.name && remark == o.remark; }
};
