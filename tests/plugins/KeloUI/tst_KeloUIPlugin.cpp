/*
 * Tests the KeloUI plugin: the metadata built into its library, the hidden main window that
 * `initialize` creates, and the warnings `extensionsInitialized` emits about plugins in error.
 * `warningsOf` collects the warnings emitted during that one call. `mainWindows` finds live main
 * windows among the top-level widgets, so each test can see when a window appears or goes away.
 * Each test stages its own application directory.
 */
#include <UiTestSupport.h>
#include <WarningCatcher.h>

#include <KeloUIPlugin.h>
#include <MainWindow.h>
#include <PluginFile.h>
#include <PluginManager.h>
#include <PluginSpec.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

using Ns::KeloUI::KeloUIPlugin;
using Ns::Lib::ExtensionSystem::IPlugin;
using Ns::Lib::ExtensionSystem::PluginManager;

namespace {
// Keeps the catcher alive only around `extensionsInitialized`, so only warnings emitted during
// that call are returned.
QStringList warningsOf(KeloUIPlugin& plugin)
{
    WarningCatcher catcher;
    plugin.extensionsInitialized();
    return catcher.warnings();
}

// A deleted window is no longer a top-level widget, so an empty result means no main window is
// left.
QList<MainWindow*> mainWindows()
{
    QList<MainWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<MainWindow*>(w))
            found << m;
    }
    return found;
}
} // namespace

class tst_KeloUIPlugin : public QObject
{
    Q_OBJECT

private slots:
    void metadataNamesThePluginAndItsDependency()
    {
        const QJsonObject all = PluginFile::metaData(QStringLiteral("libKeloUI.so"));
        QCOMPARE(all.value("IID").toString(), QStringLiteral("org.hollowmere.Kelo.plugins"));
        QCOMPARE(all.value("className").toString(), QStringLiteral("KeloUIPlugin"));
        const QJsonObject meta = all.value("MetaData").toObject();
        QCOMPARE(meta.value("Name").toString(), QStringLiteral("KeloUI"));
        QCOMPARE(meta.value("Version").toString(), QStringLiteral("1.0.0"));
        QCOMPARE(meta.value("CompatVersion").toString(), QStringLiteral("1.0.0"));
        QCOMPARE(meta.value("Required").toBool(false), true);
        QCOMPARE(meta.value("Category").toString(), QStringLiteral("Kelo"));
        QCOMPARE(meta.value("Description").toString(), QStringLiteral("The KeloUI plugin for the Kelo."));
        // These keys must be present as empty strings; a missing key gives an undefined value,
        // which fails `isString`.
        for (const char* key : {"Vendor", "Copyright", "Url"}) {
            QVERIFY2(meta.value(key).isString(), key);
            QVERIFY2(meta.value(key).toString().isEmpty(), key);
        }
        QCOMPARE(meta.value("License").toArray().size(), 0);
        // Each dependency is given as its name and version, separated by a space.
        QCOMPARE(PluginFile::dependencies(all), QStringList{"Core 1.0.0"});
    }

    void initializeHandsAHiddenMainWindowToTheHost()
    {
        TestAppDir app;
        UiTest::stageThemes(app);
        KeloUIPlugin plugin;
        QVERIFY(mainWindows().isEmpty());
        QString error;
        QVERIFY(plugin.initialize({}, &error));
        const auto windows = mainWindows();
        QCOMPARE(windows.size(), 1);
        // The pointer becomes null when the window is deleted, which separates `aboutToShutdown`
        // from the release step.
        QPointer<MainWindow> window = windows.first();
        QVERIFY(!window->isVisible());
        // Shutting down synchronously leaves the window in place; only
        // `releaseAutoReleasedObjects` deletes it.
        QCOMPARE(plugin.aboutToShutdown(), IPlugin::SynchronousShutdown);
        QVERIFY(window);
        plugin.releaseAutoReleasedObjects();
        QVERIFY(window.isNull());
    }

    void cleanPluginsWriteNoWarning()
    {
        TestAppDir app;
        UiTest::stageThemes(app);
        PluginManager manager;
        PluginManager::setPluginPaths({QStringLiteral(KELO_BIN_DIR "/plugins")});
        PluginManager::loadPlugins();
        QVERIFY(!PluginManager::hasError());
        // All three built plugins load with no error, so no warning is expected.
        QCOMPARE(PluginManager::plugins().size(), 3);
        KeloUIPlugin plugin;
        QCOMPARE(warningsOf(plugin), QStringList());
        PluginManager::shutdown();
        // Shutting the manager down leaves no main window behind.
        QVERIFY(mainWindows().isEmpty());
    }

    void everyPluginInErrorIsOneWarning()
    {
        TestAppDir app;
        const QString dir = app.root() + "/plugins";
        QDir().mkpath(dir);
        // Without Core, the UI cannot even be loaded and Skyvane misses its dependency.
        QVERIFY(QFile::copy(KELO_BIN_DIR "/plugins/libSkyvane.so", dir + "/libSkyvane.so"));
        // A file with a library name but no library inside fails to load.
        QFile bogus(dir + "/libBroken.so");
        QVERIFY(bogus.open(QIODevice::WriteOnly));
        bogus.write("not a library");
        bogus.close();
        PluginManager manager;
        PluginManager::setPluginPaths({dir});
        PluginManager::loadPlugins();
        QVERIFY(PluginManager::hasError());
        QStringList errors;
        for (auto* plugin : PluginManager::plugins()) {
            if (plugin->hasError())
                errors << plugin->errorString();
        }
        KeloUIPlugin plugin;
        const QStringList warnings = warningsOf(plugin);
        // Without this check, two empty lists would compare equal and the test would pass with
        // nothing in error.
        QVERIFY2(!errors.isEmpty(), "expected plug-ins in error");
        // One warning for each plugin in error, carrying its error text, in the manager's plugin
        // order.
        QCOMPARE(warnings, errors);
        PluginManager::shutdown();
    }
};

QTEST_MAIN(tst_KeloUIPlugin)
#include "tst_KeloUIPlugin.moc"
