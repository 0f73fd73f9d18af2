#pragma once

// What a plug-in file of the build tells the host before it is loaded (header only).

#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

namespace PluginFile {

// The metadata of the plug-in file `name` in the build's plug-in folder: "IID", "className"
// and the plug-in's own JSON under "MetaData".
inline QJsonObject metaData(const QString& name)
{
    return QPluginLoader(QStringLiteral(KELO_BIN_DIR "/plugins/") + name).metaData();
}

// The plug-ins its JSON says it needs, as "Name Version".
inline QStringList dependencies(const QJsonObject& metaData)
{
    QStringList out;
    for (const QJsonValue& d :
         metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Dependencies")).toArray())
        out << d.toObject().value(QStringLiteral("Name")).toString() + QLatin1Char(' ')
                   + d.toObject().value(QStringLiteral("Version")).toString();
    return out;
}

} // namespace PluginFile
