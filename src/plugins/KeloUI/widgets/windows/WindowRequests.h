#pragma once

#include "keloui_global.h"

#include <QObject>

// Where a window asks for a window of another family, or tells news that another family acts on,
// without including it: the one that asks emits here, the one that answers listens here. So the
// shell, the page families and the windows each include only what lies below them.
class KELOUI_EXPORT WindowRequests : public QObject
{
    Q_OBJECT
public:
    static WindowRequests* instance();

signals:
    // The boot screen stored a new instrument address: the settings page connects to it.
    void instrumentAddressChanged();
    // A forwarding run relays the receiver's output: the receiver window shows it, output on.
    void receiverOutputWanted();
    // An import is over: the local backup list shows again.
    void backupListWanted();

private:
    WindowRequests() = default;
};
