#pragma once

#include "keloui_global.h"

#include "HeldControls.h"

#include <MsgHeader.h>
#include <ReplyOwner.h>
#include <SystemState.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

// What becomes of a run page's start and stop (collection, playback): the words Core gives for
// each outcome (RunWords.h), shown, and the layout the page takes. Both pages send a start and a
// stop of the Collect type and wait in the reply table. The page gives its kind of run and how it
// shows a start or stop that ended unconfirmed.
class KELOUI_EXPORT RunCommandReplies
{
public:
    // `startCode`: the control code (command + 1) of the page's start; its stop's is the next.
    // `startEnded` shows the page as before a start (its start unconfirmed), `stopEnded` as
    // running (its stop unconfirmed). Both are called on the page's thread, with the page alive.
    RunCommandReplies(QObject* page, quint8 startCode, std::function<void()> startEnded,
                      std::function<void()> stopEnded);

    // The page as the owner of a start or stop it sends.
    ReplyOwner owner();
    // The control code of the page's command that waits in time, or ControlNone.
    quint8 pending() const;
    // Why the control that sends this code is held ("等待设备应答…", "正在核对…"), or empty.
    QString heldBecause(quint8 code) const;
    // The control as the page's layout left it, held off with the reason while its kind is open;
    // it is let go once the request has ended.
    void hold(QWidget* control, quint8 code);
    // A press that came while its kind is open: the person is told why nothing was sent. True
    // when it was held.
    bool refused(quint8 code) const;
    // The command could not be handed to the link: the person is told so.
    static void notSent(quint8 code);
    // A state report came: what a check whose report cannot be read is told beside.
    void stateReported(SystemState state);

private:
    void tell(const ReplyNotice& notice);

    QObject* m_page;
    quint8 m_startCode;
    std::function<void()> m_startEnded;
    std::function<void()> m_stopEnded;
    HeldControls m_held;                        // controls held off while their kind is open
    SystemState m_reported = SystemState::Idle; // what the last state report showed
};
