#pragma once

#include <QMetaObject>
#include <QtGlobal>

// A receiver output parser on a clock the test moves: its time-outs count from `t`, in ms since
// 1970, and its timer's check runs when the test says (header only).
template<typename Parser> struct ClockedParser
{
    qint64 t = 1'700'000'000'000;
    Parser parser;

    ClockedParser()
    {
        parser.setClock([this] { return t; });
    }
    // The check the parser's timer runs.
    void tick() { QMetaObject::invokeMethod(&parser, "timeoutEvent", Qt::DirectConnection); }
    // The clock moves on by `ms` and the timer's check runs.
    void after(qint64 ms)
    {
        t += ms;
        tick();
    }
};
