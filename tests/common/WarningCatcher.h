#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Keeps the warnings Qt's message output gets while it lives, instead of printing them; every
// other message goes on to the handler that was there before. One at a time.
class WarningCatcher
{
public:
    WarningCatcher()
    {
        s_warnings.clear();
        s_previous = qInstallMessageHandler(collect);
    }
    ~WarningCatcher() { qInstallMessageHandler(s_previous); }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    QStringList warnings() const { return s_warnings; }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg)
            s_warnings << message;
        else if (s_previous)
            s_previous(type, context, message);
    }

    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};
