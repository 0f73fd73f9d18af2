/*
 * Hands out one shared instance, created on first call and never deleted.
 */
#include "WindowRequests.h"

WindowRequests* WindowRequests::instance()
{
    static WindowRequests* requests = new WindowRequests;
    return requests;
}
