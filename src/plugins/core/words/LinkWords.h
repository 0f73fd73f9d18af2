#pragma once

#include "core_global.h"

#include "LogText.h"
#include "SystemState.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the person reads of the control link: which of its four states it is in, and the one
// message that names the requests of theirs a drop or a hang left unconfirmed. The status bar and
// the pages only show it.
class CORE_EXPORT LinkWords
{
    Q_DECLARE_TR_FUNCTIONS(LinkWords)
public:
    // An attempt under way, the instrument not reached yet.
    static QString connecting();
    // The link is up and the instrument has not answered on it yet.
    static QString awaitingAnswer();
    // The link is (or was just) up and nothing answers: a hung instrument.
    static QString notAnswering();
    // The run state while nothing answers: unknown.
    static QString notAnsweringState();
    // Above the pages: why what needs the instrument is off.
    static QString notAnsweringNotice();

    // On a panel that reaches the instrument on a link of its own: the instrument does not
    // answer on the control link, and the panel's requests still go out.
    static QString ownLinkNote();

    // The person's requests that no unit words itself.
    static QString networkChange();
    static QString selfCheck();
    static QString settingWrite();
    // A delete the person confirmed that never went out before the link went.
    static QString unsentDelete(const QString& recordName);
    // The one message for the requests a drop or a hang cut.
    static QString cutTitle(bool hung);
    static QString cutText(const QStringList& requests, bool hung);

    // Once the link is back: a run the PC knew of at the drop ended meanwhile, or the state
    // became another (`held` at the drop, `reported` after it). Also the log line.
    static LogText changedDuringDrop(SystemState held, SystemState reported);
    static QString changedDuringDropTitle();
};
