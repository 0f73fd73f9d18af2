#pragma once

#include <LinkLifecycle.h>

// Pages built as in the running program, where the Core plug-in's start made the first
// connection, to the configured address, before any page was built. A base listed before the
// page is built before it.
struct FirstConnection
{
    FirstConnection() { LinkLifecycle::instance()->connectConfigured(); }
};

template<typename Page> class AfterFirstConnection : private FirstConnection, public Page
{};
