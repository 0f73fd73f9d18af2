#pragma once

#include "keloui_global.h"

#include <QVector>

// How a list's width is shared among its columns, in the order they are shown.
//
// Where the columns fit, each keeps its width and the last takes the rest. Where they do not,
// the columns named shortenable give up width first, the widest first (the widest narrows to the
// next one's width, then both together, and so on), never below their header, so a long remark
// or band name gives way before a column leaves the view. Only when even their headers do not fit
// do the columns wholly in view from the left (the shortenable ones at their headers' widths)
// share what is left up to the edge, so the edge never cuts a column to a sliver (the rest is a
// scroll away).
class KELOUI_EXPORT ColumnShare
{
public:
    struct Column
    {
        int content = 0; // what its cells and its header need to read whole
        int least = 0;   // a shortenable column never goes below it (its header, say)
        bool shortenable = false;
    };

    static QVector<int> widths(const QVector<Column>& columns, int room);
};
