#pragma once

#include "core_global.h"

#include <IPlugin.h>

namespace Ns {
namespace Core {

// Entry object of the Core plug-in: starts the log and builds Core's services in their stated
// order (CorePlugin.cpp), the link's lifecycle last.
class CORE_EXPORT CorePlugin : public Ns::Lib::ExtensionSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.hollowmere.Kelo.plugins" FILE "Core.json")
    Q_INTERFACES(Ns::Lib::ExtensionSystem::IPlugin)
public:
    bool initialize(const QStringList& arguments, QString* errorString) override;
    void extensionsInitialized() override;
};

} // namespace Core
} // namespace Ns
