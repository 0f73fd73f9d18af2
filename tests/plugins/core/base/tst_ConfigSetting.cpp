/*
 * Tests ConfigSetting against its INI file in a fresh application directory from TestAppDir. The
 * file is read back with Python's configparser, so the checks do not depend on the code that wrote
 * it. The cases cover defaults written on first start, and keys kept in an existing file while its
 * build version is rewritten. They also cover the build-date text, non-ASCII values, a file
 * deleted while an instance is alive, and four threads writing at once.
 */
#include <ConfigSetting.h>
#include <TestAppDir.h>
#include <TestFiles.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

using TestFiles::writeFile;

namespace {
// Python's configparser, an INI reader that is not ours, printing the file it reads as JSON.
const char* const kReadIni = "import configparser, json, sys\n"
                             "c = configparser.RawConfigParser()\n"
                             "c.optionxform = str\n"
                             "c.read(sys.argv[1], encoding='utf-8')\n"
                             "print(json.dumps({s: dict(c.items(s)) for s in c.sections()}))\n";

QJsonObject readWithPython(const QString& path)
{
    // optionxform = str keeps key case, so "BuildVersion" and "configMode" are compared exactly as
    // written; if Python fails, an empty object makes every following comparison fail.
    const TestFiles::Ran ran = TestFiles::python({QStringLiteral("-c"), QString::fromUtf8(kReadIni), path});
    return ran.ok ? QJsonDocument::fromJson(ran.output).object() : QJsonObject();
}

} // namespace

class tst_ConfigSetting : public QObject
{
    Q_OBJECT

private slots:
    void firstStartWritesDefaults()
    {
        TestAppDir app;
        QVERIFY(!QFile::exists(app.configFile()));
        ConfigSetting config;
        QVERIFY(QFile::exists(app.configFile()));
        const QJsonObject ini = readWithPython(app.configFile());
        QCOMPARE(ini["Network"].toObject()["IP"].toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ini["Network"].toObject()["Port"].toString(), QStringLiteral("5000"));
        const QString build = ini["General"].toObject()["BuildVersion"].toString();
        // The build string is a fixed prefix of ten characters followed by the eight-digit build
        // date, which the next two lines check against getBuildTime.
        QVERIFY2(build.startsWith("VB.1.2.11."), qPrintable(build));
        QCOMPARE(build.mid(10), config.getBuildTime());
        QCOMPARE(config.getBuildTime().size(), 8);
        QCOMPARE(config.deviceType, QStringLiteral("Kelo"));
        QVERIFY(config.configMode.isEmpty());
        // The variant group is there to edit, holding the defaults.
        QVERIFY(ini["ExtendedOptions"].toObject().contains("configMode"));
        QCOMPARE(ini["ExtendedOptions"].toObject()["configMode"].toString(), QString());
        QCOMPARE(ini["ExtendedOptions"].toObject()["deviceType"].toString(), QStringLiteral("Kelo"));
        QVERIFY(!config.isEnglish);
        // Defaults are readable through GetInit, while a key with no default, such as the data
        // path, gives an invalid QVariant.
        QCOMPARE(config.GetInit(ConfigKey::NetworkPort).toInt(), 5000);
        QVERIFY(!config.GetInit(ConfigKey::DataSavePath).isValid());
    }

    void existingFileKeepsItsKeys()
    {
        TestAppDir app;
        writeFile(app.configFile(), "[General]\nBuildVersion=old\nLanguage=EnGlIsH\n"
                                    "[Network]\nIP=10.0.0.9\nPort=6001\n"
                                    "[ExtendedOptions]\nconfigMode=CPCI\ndeviceType=TRANS\n");
        ConfigSetting config;
        // Language matches English ignoring case, yet the written value keeps its mixed case on
        // disk.
        QVERIFY(config.isEnglish);
        QCOMPARE(config.configMode, QStringLiteral("CPCI"));
        QCOMPARE(config.deviceType, QStringLiteral("TRANS"));
        const QJsonObject ini = readWithPython(app.configFile());
        QCOMPARE(ini["Network"].toObject()["IP"].toString(), QStringLiteral("10.0.0.9"));
        QCOMPARE(ini["Network"].toObject()["Port"].toString(), QStringLiteral("6001"));
        // Only BuildVersion is overwritten, with the running build's value; every other key stays
        // as the file had it.
        QCOMPARE(ini["General"].toObject()["BuildVersion"].toString(), ConfigSetting::buildVersion());
        QCOMPARE(ini["General"].toObject()["Language"].toString(), QStringLiteral("EnGlIsH"));
        QCOMPARE(ini["ExtendedOptions"].toObject()["configMode"].toString(), QStringLiteral("CPCI"));
        QCOMPARE(ini["ExtendedOptions"].toObject()["deviceType"].toString(), QStringLiteral("TRANS"));
    }

    void buildDateFromCompilerText_data()
    {
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<QString>("date");
        // Compiler date text pads a one-digit day with a space; buildDateFrom turns it into an
        // eight-digit year, month, day string with a zero pad.
        QTest::newRow("one-digit day gets a zero") << "Dec  5 2026"
                                                   << "20261205";
        QTest::newRow("two-digit day") << "Jan 15 2027"
                                       << "20270115";
    }
    void buildDateFromCompilerText()
    {
        QFETCH(QString, compiler);
        QFETCH(QString, date);
        QCOMPARE(ConfigSetting::buildDateFrom(compiler), date);
    }

    void nonAsciiValuesRoundTrip()
    {
        TestAppDir app;
        const QString value = QStringLiteral("北京 天安门/数据");
        {
            ConfigSetting config;
            config.SetInit(ConfigKey::DataSavePath, value);
            config.SetInit(ConfigKey::NewNetworkIp, "192.0.2.1");
        }
        QCOMPARE(readWithPython(app.configFile())["DataSave"].toObject()["path"].toString(), value);
        ConfigSetting reread;
        QCOMPARE(reread.GetInit(ConfigKey::DataSavePath).toString(), value);
        QCOMPARE(reread.GetInit(ConfigKey::NewNetworkIp).toString(), QStringLiteral("192.0.2.1"));
    }

    void deletedFileIsRecreatedAndKeepsTheValue()
    {
        TestAppDir app;
        ConfigSetting config;
        config.SetInit(ConfigKey::NetworkIp, "10.1.1.1");
        // Removes the file from under a live instance; the next SetInit must create it again.
        QVERIFY(QFile::remove(app.configFile()));
        config.SetInit(ConfigKey::DataSavePath, "/data");
        const QJsonObject ini = readWithPython(app.configFile());
        QCOMPARE(ini["Network"].toObject()["IP"].toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ini["DataSave"].toObject()["path"].toString(), QStringLiteral("/data"));
        config.SetInit(ConfigKey::NetworkPort, "5001");
        QCOMPARE(readWithPython(app.configFile())["Network"].toObject()["Port"].toString(), QStringLiteral("5001"));
    }

    void concurrentReadsAndWrites()
    {
        TestAppDir app;
        ConfigSetting config;
        QVector<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            // Each thread writes only its own group T0 to T3, with reads interleaved, so the only
            // race is on the shared file and the instance.
            threads << QThread::create([&config, t] {
                for (int i = 0; i < 200; ++i) {
                    config.SetInit(QStringLiteral("T%1").arg(t), QStringLiteral("k"), i);
                    config.GetInit(ConfigKey::NetworkIp);
                }
            });
        }
        for (QThread* th : threads)
            th->start();
        for (QThread* th : threads) {
            QVERIFY(th->wait(60000));
            delete th;
        }
        const QJsonObject ini = readWithPython(app.configFile());
        // Every group must end at 199, the last of 200 writes, which shows no thread's final write
        // was lost.
        for (int t = 0; t < 4; ++t)
            QCOMPARE(ini[QStringLiteral("T%1").arg(t)].toObject()["k"].toString(), QStringLiteral("199"));
    }
};

QTEST_GUILESS_MAIN(tst_ConfigSetting)
#include "tst_ConfigSetting.moc"
