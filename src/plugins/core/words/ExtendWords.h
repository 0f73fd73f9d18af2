#pragma once

#include "core_global.h"

#include "ReplyWords.h"

#include <QCoreApplication>
#include <QString>

// What the person is told of the extension link's requests, one wording per outcome: the link
// (ExtendRequests) chooses the outcome and the panel only shows it. A record's delete is named
// by its record (RecordWords), every other request by what it asked.
class CORE_EXPORT ExtendWords
{
    Q_DECLARE_TR_FUNCTIONS(ExtendWords)
public:
    using Told = ReplyWords::Told;

    // The run state as the panel names it; empty for a mode the instrument does not have.
    static QString stateWord(int mode);
    // What a request of this code asked, as its outcomes name it.
    static QString requestName(quint8 code);

    // A press while one of its kind is open: nothing went out.
    static Told refused(const QString& reason);
    // A state report the person asked for.
    static Told stateShown();
    // What a change's own answer says, in time or late: a setting's and a format's, a
    // collection's (`result` of ExtendRunAction, `name` its record), a playback's or forwarding's
    // (`kind` of ExtendRunKind).
    static Told addressSet();
    static Told formatted();
    static Told pulseSet(quint64 width, quint16 count);
    static Told recordAnswered(quint8 result, quint32 name);
    static Told runAnswered(quint8 kind, quint8 result, quint32 name);
    // A start or stop checked by the state report naming `mode`; `unreadable`: its own answer
    // came too short to read.
    static Told settledByState(quint8 code, int mode, bool unreadable);
    // No answer to read, none after the wait either (`unreadable`: one too short to read came).
    static Told unknown(const QString& request, bool unreadable);
    // A value told unknown came after all, and is shown.
    static Told lateValue(quint8 code);
};
