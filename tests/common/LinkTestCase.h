#pragma once

#include <TestAppDir.h>

#include <QObject>

#include <memory>

// The base of a test program of the control link: its application folder, with the log and the
// link's signal types (LinkTest::appWithLog()), made once for the program. A derived test that
// needs more at its start has an initTestCase() of its own, which makes the folder too.
class LinkTestCase : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase();

protected:
    std::unique_ptr<TestAppDir> m_app;
};
