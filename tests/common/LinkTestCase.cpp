/*
 * Makes the application folder and log once, before the program's first test function.
 */
#include "LinkTestCase.h"

#include "LinkTest.h"

void LinkTestCase::initTestCase()
{
    m_app = LinkTest::appWithLog();
}
