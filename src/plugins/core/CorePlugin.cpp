#include "CorePlugin.h"

#include "ConfigSetting.h"
#include "FileLogger.h"
#include "LinkLifecycle.h"
#include "ProtocolUnits.h"
#include "RecordAssist.h"
#include "RunStatus.h"
#include "UpDownLoadAssist.h"

#include <QDebug>

namespace Ns {
namespace Core {

bool CorePlugin::initialize(const QStringList& arguments, QString* errorString)
{
    Q_UNUSED(arguments)
    Q_UNUSED(errorString)
    FileLogger::instance();
    const char* text = QT_TRANSLATE_NOOP("FileLogger", "Core 插件加载成功");
    FileLogger::LogMessage(FileLogger::Info, text);
    qDebug().noquote() << QString::fromUtf8(text) + QLatin1Char('\n');
    // Core's services, built here in this order, each after those it listens to: the
    // configuration; the protocol's face with the parts behind it (the face connects to its units
    // in its own constructor, before any service can, so its receivers hear a unit's signal
    // before a service does); the run state; the record-list and transfer services; and last the
    // link's lifecycle, which follows all of them and walks its sequence after each connection.
    // A program without this plug-in's start (a test) builds each on its first use instead.
    ConfigSetting::instance();
    ProtocolUnits::instance();
    RunStatus::instance();
    RecordAssist::instance();
    UpDownLoadAssist::instance();
    LinkLifecycle::instance()->start();
    return true;
}

void CorePlugin::extensionsInitialized() {}

} // namespace Core
} // namespace Ns
