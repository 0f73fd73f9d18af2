#include "RunCommandReplies.h"
#include "MessageDialog.h"
#include <ProtocolManager.h>
#include <RunWords.h>

#include <utility>

RunCommandReplies::RunCommandReplies(QObject* page, quint8 startCode, std::function<void()> startEnded,
                                     std::function<void()> stopEnded)
    : m_page(page)
    , m_startCode(startCode)
    , m_startEnded(std::move(startEnded))
    , m_stopEnded(std::move(stopEnded))
    , m_held([this](int code) { return heldBecause(quint8(code)); })
{}

ReplyOwner RunCommandReplies::owner()
{
    return ReplyOwner(m_page, [this](const ReplyNotice& n) { tell(n); });
}

quint8 RunCommandReplies::pending() const
{
    const ProtocolManager* protocol = ProtocolManager::instance();
    const quint8 stopCode = quint8(m_startCode + 1);
    if (protocol->isAwaiting(Msg_Type::Collect, Msg_Cmd(m_startCode - 1)))
        return m_startCode;
    return protocol->isAwaiting(Msg_Type::Collect, Msg_Cmd(stopCode - 1)) ? stopCode : quint8(ControlNone);
}

QString RunCommandReplies::heldBecause(quint8 code) const
{
    return ProtocolManager::instance()->openReason(Msg_Type::Collect, Msg_Cmd(code - 1));
}

void RunCommandReplies::hold(QWidget* control, quint8 code)
{
    // The layout has just had its word on the control: it is held again only if it left it on.
    m_held.leave(control);
    control->setToolTip(heldBecause(code));
    m_held.hold(control, code);
}

bool RunCommandReplies::refused(quint8 code) const
{
    const QString reason = heldBecause(code);
    if (reason.isEmpty())
        return false;
    MessageDialog::ShowWord(RunWords::refused(quint8(code - 1), reason));
    return true;
}

void RunCommandReplies::notSent(quint8 code)
{
    MessageDialog::ShowWord(RunWords::notSent(quint8(code - 1)));
}

void RunCommandReplies::tell(const ReplyNotice& n)
{
    const bool start = quint8(n.cmd + 1) == m_startCode;
    if (n.unconfirmed()) {
        // Not yet known: the page is laid out as before the command, its control held, until
        // the state report asked for now, or its own late answer, tells how it went.
        if (start)
            m_startEnded();
        else
            m_stopEnded();
    }
    MessageDialog::ShowWord(RunWords::outcome(n, m_reported));
    // Told, the request may have ended: a control held for it is let go.
    m_held.release();
}

void RunCommandReplies::stateReported(SystemState state)
{
    m_reported = state;
}
