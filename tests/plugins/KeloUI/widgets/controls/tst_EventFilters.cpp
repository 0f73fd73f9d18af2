/*
 * Checks four input helpers in isolation. RadioEventFilter must block every user input to a radio
 * button while code can still change it, and only a fixed set of event types is swallowed.
 * SimpleDropEvent must accept any drag and hand the dropped lines, turned into paths, to a
 * callback along with its owner object. SimpleMouseEvent must pass copies of mouse events to its
 * callback and leave the widget working when it has none. HelpMark must make a "(?)" label
 * focusable and show its tooltip on a left click, Space or Return. Each test builds its own
 * widgets and filters, so the tests share no state.
 */
#include <HelpMark.h>
#include <RadioEventFilter.h>
#include <SimpleDropEvent.h>
#include <SimpleMouseEvent.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

class tst_EventFilters : public QObject
{
    Q_OBJECT

private slots:
    void radioButtonKeepsTheStateCodeGivesIt_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }

    // Tries every way a user could change the button and expects the starting state to survive
    // each of them. It then checks that setChecked still works and emits exactly once.
    void radioButtonKeepsTheStateCodeGivesIt()
    {
        QFETCH(bool, checked);
        QWidget window;
        auto* radio = new QRadioButton(QStringLiteral("GPS L1"), &window);
        // An auto-exclusive radio button that is the only checked one cannot be unchecked by
        // setChecked(false). Turning exclusivity off keeps the final setChecked(!checked)
        // meaningful in the "checked" row.
        radio->setAutoExclusive(false);
        radio->setChecked(checked);
        RadioEventFilter filter;
        radio->installEventFilter(&filter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy toggled(radio, &QAbstractButton::toggled);

        // Click, double click, Space and Down arrow together cover the mouse and keyboard paths
        // that could toggle or press the button.
        QTest::mouseClick(radio, Qt::LeftButton);
        QTest::mouseDClick(radio, Qt::LeftButton);
        radio->setFocus();
        QTest::keyClick(radio, Qt::Key_Space);
        QTest::keyClick(radio, Qt::Key_Down);
        QCOMPARE(radio->isChecked(), checked);
        // The button never entered the pressed state, so the press itself was blocked and not only
        // the toggle.
        QVERIFY(!radio->isDown());
        QCOMPARE(toggled.count(), 0);

        // Code still sets it.
        radio->setChecked(!checked);
        QCOMPARE(radio->isChecked(), !checked);
        QCOMPARE(toggled.count(), 1);
    }

    // The exact set of event types the radio filter must block, and some nearby types it must let
    // through, mouse move and focus among them.
    void radioFilterSwallowsExactlyTheInputEvents_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("mouse press") << int(QEvent::MouseButtonPress) << true;
        QTest::newRow("mouse release") << int(QEvent::MouseButtonRelease) << true;
        QTest::newRow("key press") << int(QEvent::KeyPress) << true;
        QTest::newRow("key release") << int(QEvent::KeyRelease) << true;
        QTest::newRow("enter") << int(QEvent::Enter) << true;
        QTest::newRow("leave") << int(QEvent::Leave) << true;
        QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << true;
        QTest::newRow("mouse move") << int(QEvent::MouseMove) << false;
        QTest::newRow("focus in") << int(QEvent::FocusIn) << false;
        QTest::newRow("paint") << int(QEvent::Paint) << false;
        QTest::newRow("show") << int(QEvent::Show) << false;
    }

    void radioFilterSwallowsExactlyTheInputEvents()
    {
        QFETCH(int, type);
        QFETCH(bool, swallowed);
        // Values the instrument panels' forms were built against.
        QCOMPARE(int(QEvent::MouseButtonPress), 2);
        QCOMPARE(int(QEvent::Leave), 11);
        // The subclass only makes eventFilter callable from the test, so the filter can be called
        // directly on bare events.
        struct Probe : RadioEventFilter
        {
            using RadioEventFilter::eventFilter;
        } filter;
        QObject watched;
        // A bare QEvent of the given type, with no mouse or key data, so the filter's answer can
        // rest only on the event type.
        QEvent event(static_cast<QEvent::Type>(type));
        QCOMPARE(filter.eventFilter(&watched, &event), swallowed);
    }

    // The file URL scheme is removed, plain text lines pass through unchanged, and empty lines,
    // including a final line break, produce no entry.
    void dropTargetAcceptsEveryDragAndHandsOverThePaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("two windows paths and a final line break") << "file:///C:/data/a.dat\nfile:///C:/data/b.dat\n"
                                                                  << QStringList{"C:/data/a.dat", "C:/data/b.dat"};
        QTest::newRow("text without urls") << "one\ntwo" << QStringList{"one", "two"};
        QTest::newRow("empty lines dropped") << "\n\nfile:///D:/x.zip\n\n" << QStringList{"D:/x.zip"};
    }

    void dropTargetAcceptsEveryDragAndHandsOverThePaths()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QLineEdit target;
        QObject owner;
        QList<QStringList> got;
        QObject* gotOwner = nullptr;
        auto* filter = new SimpleDropEvent(&target, &owner, [&](QObject* o, const QStringList& p) {
            gotOwner = o;
            got << p;
        });
        target.installEventFilter(filter);

        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The event starts out refused, so an accepted event afterwards can only be the filter's
        // doing.
        enter.setAccepted(false);
        QVERIFY(QApplication::sendEvent(&target, &enter));
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        // One drop produces exactly one callback, with all the lines at once and the owner given
        // at construction.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.at(0), paths);
        QCOMPARE(gotOwner, &owner);
        // The line edit itself never took the text.
        QVERIFY(target.text().isEmpty());
    }

    void dropWithoutHandlerIsStillTaken()
    {
        QLineEdit target;
        // With a null owner and an empty callback, the drop is still consumed and must not crash.
        auto* filter = new SimpleDropEvent(&target, nullptr, {});
        target.installEventFilter(filter);
        QMimeData mime;
        mime.setText(QStringLiteral("file:///C:/a.dat"));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        QVERIFY(target.text().isEmpty());
        // Other events reach the widget.
        target.show();
        QTest::keyClicks(&target, "ok");
        QCOMPARE(target.text(), QStringLiteral("ok"));
    }

    void mouseFilterWithoutHandlerLeavesTheWidgetAsItWas()
    {
        QRadioButton radio(QStringLiteral("BDS B1"));
        radio.setAutoExclusive(false);
        SimpleMouseEvent filter(&radio, {});
        radio.installEventFilter(&filter);
        radio.show();
        QVERIFY(QTest::qWaitForWindowExposed(&radio));
        // The click lands at x = 5 at half height, on the indicator, and still checks the button,
        // so the filter without a handler swallowed nothing.
        QTest::mouseClick(&radio, Qt::LeftButton, {}, QPoint(5, radio.height() / 2));
        QVERIFY(radio.isChecked());
    }

    void mouseFilterHandsACopyWithPositionsAndButtons()
    {
        QWidget watched;
        QObject owner;
        // The list holds copies, so each event's fields can still be read after sendEvent has
        // returned and the original is gone.
        QList<QMouseEvent> seen;
        SimpleMouseEvent filter(&owner, [&](QObject* o, const QMouseEvent& e) {
            QCOMPARE(o, &owner);
            seen << e;
        });
        watched.installEventFilter(&filter);
        // Distinct local and screen positions, a held left button with no changed button, and
        // Shift show that each field is copied as given.
        QMouseEvent move(QEvent::MouseMove, QPointF(3.5, 4), QPointF(103.5, 204), Qt::NoButton, Qt::LeftButton,
                         Qt::ShiftModifier);
        QApplication::sendEvent(&watched, &move);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).type(), QEvent::MouseMove);
        QCOMPARE(seen.at(0).localPos(), QPointF(3.5, 4));
        QCOMPARE(seen.at(0).screenPos(), QPointF(103.5, 204));
        QCOMPARE(seen.at(0).buttons(), Qt::MouseButtons(Qt::LeftButton));
        QCOMPARE(seen.at(0).modifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // A wheel event is not a mouse event for this filter: the callback is not called and the
        // count stays at 1.
        QApplication::sendEvent(&watched, &wheel);
        QCOMPARE(seen.size(), 1);
    }

    // A "(?)" mark explains itself without a resting mouse: a click, or a key once it has focus.
    void helpMarkExplainsOnClickAndKey_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("shown");
        QTest::newRow("left click") << "click" << true;
        QTest::newRow("Space") << "space" << true;
        QTest::newRow("Return") << "return" << true;
        QTest::newRow("right click is not asking") << "right" << false;
    }
    void helpMarkExplainsOnClickAndKey()
    {
        QFETCH(QString, how);
        QFETCH(bool, shown);
        // Clears any tooltip left by an earlier row, so the empty check in the right-click row is
        // meaningful.
        QToolTip::hideText();
        QWidget window;
        auto* mark = new QLabel(QStringLiteral("(?)"), &window);
        mark->setToolTip(QStringLiteral("同步模式说明"));
        HelpMark::attach(mark);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // attach gives the label strong focus and copies its tooltip into the accessible
        // description.
        QCOMPARE(mark->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(mark->accessibleDescription(), QStringLiteral("同步模式说明"));
        // The window must be active before the label can really take keyboard focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        mark->setFocus();
        // Where Tab put the focus shows.
        QTRY_COMPARE(mark->frameShape(), QFrame::Box);
        if (how == "click")
            QTest::mouseClick(mark, Qt::LeftButton);
        else if (how == "right")
            QTest::mouseClick(mark, Qt::RightButton);
        else
            QTest::keyClick(mark, how == "space" ? Qt::Key_Space : Qt::Key_Return);
        // The tooltip appears through the event loop, so it is polled rather than read at once.
        if (shown)
            QTRY_COMPARE(QToolTip::text(), QStringLiteral("同步模式说明"));
        else
            QVERIFY(QToolTip::text().isEmpty());
        mark->clearFocus();
        QTRY_COMPARE(mark->frameShape(), QFrame::NoFrame);
    }
};

QTEST_MAIN(tst_EventFilters)
#include "tst_EventFilters.moc"
