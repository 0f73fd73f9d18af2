#pragma once

#include "core_global.h"

#include "ReplyOwner.h"
#include "ReplyWords.h"

#include <QCoreApplication>
#include <QString>

// What the person reads of a request on the device configuration (a write of one value, a read)
// and of a network change, one wording per outcome; the pages only show it. Nothing is told at a
// time-out (the request stays open in quiet, its own answer may still come) nor at a link drop
// (the main window names what went unconfirmed).
class CORE_EXPORT ConfigWords
{
    Q_DECLARE_TR_FUNCTIONS(ConfigWords)
public:
    using Told = ReplyWords::Told;

    // A write of `what` to `value`; `stored`: its answer says the instrument took it.
    static Told write(const ReplyNotice& notice, bool stored, const QString& what, const QString& value);
    // A write pressed while one is open, or that could not be handed to the link.
    static Told writeRefused(const QString& what);
    static Told writeNotSent(const QString& what);
    // A read of `what` the person asked for; `shown`: the value as the page now shows it.
    static Told read(const ReplyNotice& notice, const QString& what, const QString& shown);
    static Told readRefused(const QString& what);
    // A save of the custom bands; `stored`: its answer says the instrument took them.
    static Told customBands(const ReplyNotice& notice, bool stored);
    static Told customBandsNotSent();
    // A network change to `address`, past its wait (late, unanswered, unreadable).
    static Told networkChange(const ReplyNotice& notice, const QString& address);
    // Whether the instrument took the address after the wait: the PC then follows it.
    static bool networkChangeTaken(const ReplyNotice& notice);
    // One taken in its time; one pressed while one is open (`reason`); one not sent.
    static Told networkChanged();
    static Told networkChangeRefused(const QString& reason);
    static Told networkChangeNotSent();
};
