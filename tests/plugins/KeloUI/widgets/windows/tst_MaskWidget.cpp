/*
 * Checks the behaviour expected of the single MaskWidget instance: it appears when a top-level
 * widget whose object name is on its registered list is shown, and it goes away once no such
 * window is visible. The list is set once in initTestCase, and every test works on the same
 * instance, so each test ends with the mask hidden and resets any main widget it set. The tests
 * cover the mask's geometry with and without a main widget, exact name matching, two listed
 * dialogs at once, a stray activation event, child widgets and the mask's fixed look.
 */
#include <MaskWidget.h>

#include <QApplication>
#include <QScreen>
#include <QtTest>

class tst_MaskWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registered once for the whole run; the data rows below show that matching is exact and
        // case-sensitive.
        MaskWidget::instance()->setDialogNames({"BackupList", "TimeSeletor", "MessageDialog", "RecordImport"});
    }

    void withoutMainWidgetTheMaskKeepsTheDesktopGeometry()
    {
        MaskWidget* mask = MaskWidget::instance();
        // Taken before the dialog shows, so the comparison proves that showing a listed dialog
        // with no main widget neither moves nor resizes the mask.
        const QRect before = mask->geometry();
        QWidget dialog;
        dialog.setObjectName("TimeSeletor");
        dialog.show();
        QVERIFY(mask->isVisible());
        QCOMPARE(mask->geometry(), before);
        dialog.hide();
        QVERIFY(!mask->isVisible());
    }

    // Each row gives a dialog's object name and whether showing it should raise the mask; the
    // empty, unlisted and differently cased rows must all leave it hidden.
    void listedDialogBringsTheMaskOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("masks");
        QTest::newRow("MessageDialog") << "MessageDialog" << true;
        QTest::newRow("BackupList") << "BackupList" << true;
        QTest::newRow("RecordImport") << "RecordImport" << true;
        QTest::newRow("empty name") << "" << false;
        QTest::newRow("unlisted name") << "SystemLog" << false;
        QTest::newRow("case differs") << "messagedialog" << false;
    }

    void listedDialogBringsTheMaskOverTheMainWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, masks);
        QWidget main;
        // A white background lets the pixel check below expect exactly 255 wherever nothing covers
        // the main window.
        main.setStyleSheet(QStringLiteral("background: white"));
        main.setGeometry(50, 60, 500, 400);
        main.show();
        MaskWidget* mask = MaskWidget::instance();
        // With a main widget set, the mask is expected to sit exactly over that widget in global
        // coordinates.
        mask->setMainWidget(&main);
        QWidget inUse; // the window the dialog comes up over
        // Placed beside the main window (x 600 to 800, against 50 to 550 for main), so neither
        // covers the other; once it is active, the test can later check that activation returns to
        // it.
        inUse.setGeometry(600, 60, 200, 150);
        inUse.show();
        inUse.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &inUse);

        QWidget dialog;
        dialog.setObjectName(name);
        // At 700,500 the dialog lies below the window in use and outside the main window, so it
        // never covers the pixel that is sampled.
        dialog.setGeometry(700, 500, 100, 80);
        dialog.show();
        QCOMPARE(mask->isVisible(), masks);
        if (masks)
            QCOMPARE(QRect(mask->mapToGlobal(QPoint()), mask->size()), main.geometry());
        // What the screen shows of the main window: dimmed, neither black nor white, with or
        // without a compositing window manager.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            // One pixel at the centre of the main window: with no mask it stays white (255), and
            // black at 0.6 opacity over white gives about 255 × 0.4 = 102, inside the accepted 60
            // to 150 range.
            const QPoint middle = main.mapToGlobal(main.rect().center());
            auto shade = [&] {
                return qGray(QGuiApplication::primaryScreen()
                                 ->grabWindow(0, middle.x(), middle.y(), 1, 1)
                                 .toImage()
                                 .pixel(0, 0));
            };
            // QTRY retries until the window system has drawn the change; on failure, the message
            // carries the last gray value read.
            QTRY_VERIFY2(masks ? shade() > 60 && shade() < 150 : shade() == 255, qPrintable(QString::number(shade())));
        }
        dialog.hide();
        QVERIFY(!mask->isVisible());
        if (masks) // the main window rose under the veil; the window in use comes back over it
            QTRY_COMPARE(QApplication::activeWindow(), &inUse);
        // Clears the shared instance's main widget so the tests that follow run without one.
        mask->setMainWidget(nullptr);
    }

    // A question over the local list, answered: the list still stands over the dimmed window.
    void hidingOneOfTwoDialogsKeepsTheMaskForTheOther()
    {
        QWidget a, b;
        a.setObjectName("MessageDialog");
        b.setObjectName("BackupList");
        b.show();
        a.show();
        QVERIFY(MaskWidget::instance()->isVisible());
        // Hiding one of two listed windows must leave the mask up; only hiding the last one may
        // drop it.
        a.hide();
        QVERIFY(MaskWidget::instance()->isVisible());
        b.hide();
        QVERIFY(!MaskWidget::instance()->isVisible());
    }

    void activationWhileHiddenDoesNotBringTheMaskUp()
    {
        QWidget dialog;
        dialog.setObjectName("MessageDialog");
        dialog.show();
        dialog.hide();
        // A WindowActivate sent by hand to a listed window that is already hidden must not show
        // the mask, so visibility, not activation alone, has to decide.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&dialog, &activate);
        QVERIFY(!MaskWidget::instance()->isVisible());
    }

    void childWithAListedNameIsNotAWindow()
    {
        QWidget window;
        // Having a parent, this widget is not a window; neither its first show nor a hide and show
        // again may raise the mask, despite its listed name.
        auto* child = new QWidget(&window);
        child->setObjectName("MessageDialog");
        window.show();
        QVERIFY(!MaskWidget::instance()->isVisible());
        child->hide();
        child->show();
        QVERIFY(!MaskWidget::instance()->isVisible());
    }

    void lookIsASixTenthsBlackToolWindow()
    {
        MaskWidget* mask = MaskWidget::instance();
        QCOMPARE(mask->windowOpacity(), 0.6);
        QVERIFY(mask->windowFlags() & Qt::Tool);
        QVERIFY(mask->windowFlags() & Qt::FramelessWindowHint);
        // Black is checked in the Inactive group and the colour set below in the Disabled group,
        // so the background colour is expected in more than the active group.
        QCOMPARE(mask->palette().color(QPalette::Inactive, QPalette::Window), QColor(0, 0, 0));
        mask->setBgColor(QColor(10, 20, 30));
        QCOMPARE(mask->palette().color(QPalette::Disabled, QPalette::Window), QColor(10, 20, 30));
        // Restores black for any later use of the shared instance; the next check confirms that
        // changing the colour kept the same instance.
        mask->setBgColor(QColor(0, 0, 0));
        QCOMPARE(MaskWidget::instance(), mask);
    }
};

QTEST_MAIN(tst_MaskWidget)
#include "tst_MaskWidget.moc"
