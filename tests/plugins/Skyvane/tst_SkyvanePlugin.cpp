/*
 * Checks the Skyvane plugin in two ways: through the metadata that PluginFile reads from the built
 * library, and through a plugin object driven directly through initialize and aboutToShutdown.
 */
#include <PluginFile.h>
#include <SkyvanePlugin.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

class tst_SkyvanePlugin : public QObject
{
    Q_OBJECT

private slots:
    void metadataNamesCoreDependency()
    {
        const QJsonObject meta = PluginFile::metaData(QStringLiteral("libSkyvane.so"));
        QCOMPARE(meta.value("IID").toString(), QStringLiteral("org.hollowmere.Kelo.plugins"));
        const QJsonObject data = meta.value("MetaData").toObject();
        QCOMPARE(data.value("Name").toString(), QStringLiteral("Skyvane"));
        QCOMPARE(data.value("Version").toString(), QStringLiteral("1.0.0"));
        QCOMPARE(data.value("CompatVersion").toString(), QStringLiteral("1.0.0"));
        QCOMPARE(data.value("Category").toString(), QStringLiteral("Kelo"));
        // The dependency list comes back as "name version" strings, so the single Core dependency
        // must read exactly "Core 1.0.0".
        QCOMPARE(PluginFile::dependencies(meta), QStringList{"Core 1.0.0"});
    }

    void initializeAnnouncesAndShutsDownSynchronously()
    {
        Ns::Skyvane::SkyvanePlugin plugin;
        // initialize must print this debug line; QtTest fails the test when an ignored message it
        // was told to expect never appears.
        QTest::ignoreMessage(QtDebugMsg, "Skyvane 加载");
        QString error;
        QVERIFY(plugin.initialize({}, &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(plugin.aboutToShutdown(), Ns::Lib::ExtensionSystem::IPlugin::SynchronousShutdown);
    }
};

QTEST_GUILESS_MAIN(tst_SkyvanePlugin)
#include "tst_SkyvanePlugin.moc"
