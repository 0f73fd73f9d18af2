/*
 * Checks StyleSheetLoader::apply, which reads a named sheet from the qss folder under the app's
 * config directory and sets it on a widget. The tests expect the file's text back unchanged,
 * including non-ASCII comments, a false result that keeps the widget's previous sheet when the
 * file is missing, and the sheet cut at a zero byte. Every shipped theme must also load, contain
 * #widget_top, polish a sample widget tree without warnings, and draw disabled combo boxes and
 * tabs differently from enabled ones.
 */
#include <UiTestSupport.h>
#include <WarningCatcher.h>

#include <StyleSheetLoader.h>

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QtTest>

class tst_StyleSheetLoader : public QObject
{
    Q_OBJECT

private slots:
    void appliesTheThemeFromTheConfigFolder()
    {
        TestAppDir app;
        QDir().mkpath(app.configDir() + "/qss");
        QFile f(app.configDir() + "/qss/test.css");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The non-ASCII comment must come back unchanged in the widget's sheet.
        f.write("QLabel#x { color: red; } /* 中文注释 */");
        f.close();
        QWidget w;
        QVERIFY(StyleSheetLoader::apply(&w, "test.css"));
        QCOMPARE(w.styleSheet(), QStringLiteral("QLabel#x { color: red; } /* 中文注释 */"));
    }

    void missingFileKeepsThePreviousSheet()
    {
        TestAppDir app;
        QWidget w;
        w.setStyleSheet("QWidget { color: blue; }");
        // The test fails unless exactly this debug message is emitted.
        QTest::ignoreMessage(QtDebugMsg, "未找到qss文件");
        QVERIFY(!StyleSheetLoader::apply(&w, "nothing.css"));
        QCOMPARE(w.styleSheet(), QStringLiteral("QWidget { color: blue; }"));
    }

    void zeroByteEndsTheSheet()
    {
        TestAppDir app;
        QDir().mkpath(app.configDir() + "/qss");
        QFile f(app.configDir() + "/qss/z.css");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 23 bytes of the red rule, one zero byte, then 24 bytes of the blue rule, 48 in all; the
        // length is given because a plain char pointer would stop at the zero byte.
        f.write(QByteArray("QWidget { color: red; }\0QWidget { color: blue; }", 48));
        f.close();
        QWidget w;
        QVERIFY(StyleSheetLoader::apply(&w, "z.css"));
        QCOMPARE(w.styleSheet(), QStringLiteral("QWidget { color: red; }"));
    }

    void everyThemeExistsAndParses_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name : {"blue.css", "darkblue.css", "black.css", "flatblack.css", "darkblack.css",
                                 "psblack.css", "silvery.css", "flatwhite.css"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyThemeExistsAndParses()
    {
        QFETCH(QString, file);
        TestAppDir app;
        UiTest::stageThemes(app);
        QWidget w;
        auto* label = new QLabel("x", &w);
        label->setObjectName("label_main");
        // A band list switched off during a collection must look it.
        QComboBox* lists[2] = {new QComboBox(&w), new QComboBox(&w)};
        for (QComboBox* list : lists) {
            list->addItem("GPS L1");
            list->resize(120, 30);
        }
        lists[1]->setEnabled(false);
        // So must a tab whose page needs the instrument while none is connected.
        QTabBar* tabs[2] = {new QTabBar(&w), new QTabBar(&w)};
        for (QTabBar* bar : tabs)
            bar->addTab("转发时延");
        tabs[1]->setEnabled(false);
        QVERIFY(StyleSheetLoader::apply(&w, file));
        QVERIFY(w.styleSheet().contains("#widget_top"));
        // Only warnings raised inside this scope, during polishing and grabbing, are collected.
        QStringList warnings;
        {
            WarningCatcher catcher;
            w.ensurePolished();
            label->ensurePolished();
            w.grab();
            warnings = catcher.warnings();
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        const QImage on = lists[0]->grab().toImage(), off = lists[1]->grab().toImage();
        // (3,15) lies near the left edge at mid height of a 120 × 30 combo box; the enabled and
        // disabled boxes must differ there.
        QVERIFY(on.pixelColor(3, 15) != off.pixelColor(3, 15));
        // The enabled and disabled tabs must render to different images.
        QVERIFY(tabs[0]->grab().toImage() != tabs[1]->grab().toImage());
    }
};

QTEST_MAIN(tst_StyleSheetLoader)
#include "tst_StyleSheetLoader.moc"
