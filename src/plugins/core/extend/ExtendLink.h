#pragma once

#include "core_global.h"

#include "ExtendReplyCutter.h"
#include "ExtendRequests.h"

#include <QByteArray>
#include <QList>

// The extension link behind the "518" panel, whole in Core: its replies cut from the datagrams
// (by the one table of reply sizes), its requests at the reply desk with their checks and words
// (ExtendRequests), and what it learns of the instrument handed to the one owner of it. A run
// started, stopped or checked, a record gone, a format: the control link asks the instrument's
// state and, when records came or went, its record list, so the main window, the pages and the
// record manager show what the panel learnt, from an answer in time or from a check.
class CORE_EXPORT ExtendLink : public ExtendRequests
{
    Q_OBJECT
public:
    explicit ExtendLink(QObject* parent = nullptr);

    // The replies a datagram completes, in order. Called from the socket's thread only; each is
    // then handed to `answer` in the link's thread.
    QList<ExtendReplyCutter::Reply> cutReplies(const QByteArray& datagram) { return m_cutter.append(datagram); }

private:
    void follow(bool records);

    ExtendReplyCutter m_cutter; // the socket's thread only
};
