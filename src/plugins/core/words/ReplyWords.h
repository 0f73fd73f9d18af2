#pragma once

#include "core_global.h"

#include "ReplyOwner.h"

#include <QCoreApplication>
#include <QString>

// What the person reads of a request that waits for the instrument, one wording per outcome,
// the same on every page and link: the pages only show it, beside the name of what they sent.
// A time-out is not a failure: the request is being checked, and its outcome is told once,
// when it is known (in time, late, or by its check).
class CORE_EXPORT ReplyWords
{
    Q_DECLARE_TR_FUNCTIONS(ReplyWords)
public:
    // One message for the person: its title, its text and how it reads; none where an outcome
    // tells nothing.
    struct Told
    {
        enum Tone { None, Information, Warning, Error };
        QString title;
        QString text;
        Tone tone = None;
        bool isEmpty() const { return tone == None; }
    };

    // Its wait ran out; its check is under way.
    static QString timedOut();
    // A press while a request of its kind is open: nothing went out, and why.
    static QString refusedWhileOpen(const QString& reason);
    // A request by what was pressed and when (`sentAt`, ms since 1970): "18:50:12 按下的启动回放".
    static QString pressed(const QString& what, qint64 sentAt);
    // A word about the press named so (`pressed`), read after it; the same, when its check found
    // it not done, with what the check found (`shown`).
    static QString ofPress(const QString& pressed, const QString& word);
    static QString pressNotDone(const QString& pressed, const QString& shown);
    // Its own answer came after its wait, and refused.
    static QString lateRefused();
    // The request could not be handed to the link.
    static QString notSent();
    // Its check could not read the instrument's state: the title, and the text naming `request`.
    static QString stateCheckLostTitle();
    static QString stateCheckLost(const QString& request);
    // The link went while `request` was open: its outcome is unknown.
    static QString cutTitle();
    static QString cut(const QString& request);
    // The instrument reported that a command failed.
    static QString commandErrorTitle();
    static QString commandError();
    // A later list or state report showed otherwise than the person was told (`Corrected`).
    static QString correctedTitle();
    static Told corrected(const ReplyNotice& notice);
};
