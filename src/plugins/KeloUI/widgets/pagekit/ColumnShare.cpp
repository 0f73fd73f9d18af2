#include "ColumnShare.h"

#include <algorithm>

namespace {
// A shortenable column's width when no shortenable column may be wider than `level`.
int capped(const ColumnShare::Column& column, int level)
{
    const int least = std::min(column.least, column.content);
    return std::max(least, std::min(column.content, level));
}

int total(const QVector<ColumnShare::Column>& columns, int level)
{
    int sum = 0;
    for (const ColumnShare::Column& column : columns)
        sum += column.shortenable ? capped(column, level) : column.content;
    return sum;
}
} // namespace

QVector<int> ColumnShare::widths(const QVector<Column>& columns, int room)
{
    QVector<int> width;
    width.reserve(columns.size());
    if (columns.isEmpty())
        return width;
    int widest = 0;
    for (const Column& column : columns)
        widest = std::max(widest, column.content);

    if (total(columns, widest) <= room || total(columns, 0) <= room) {
        // The highest level at which the columns fit: the widest shortenable ones come down to it
        // together, the narrower keep their widths.
        int low = 0;
        int high = widest;
        while (low < high) {
            const int mid = low + (high - low + 1) / 2;
            if (total(columns, mid) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        for (const Column& column : columns)
            width << (column.shortenable ? capped(column, low) : column.content);
        width.last() += room - total(columns, low);
        return width;
    }

    int used = 0;
    int whole = 0; // how many columns from the left are wholly in view
    for (const Column& column : columns) {
        width << (column.shortenable ? std::min(column.least, column.content) : column.content);
        if (whole == width.size() - 1 && used + width.last() <= room) {
            used += width.last();
            ++whole;
        }
    }
    const int rest = room - used;
    for (int i = 0; i < whole; ++i)
        width[i] += rest / whole + (i < rest % whole ? 1 : 0);
    return width;
}
