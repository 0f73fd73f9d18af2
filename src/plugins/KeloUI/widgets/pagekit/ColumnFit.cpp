#include "ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTableView>

ColumnFit::ColumnFit(QTableView* table)
    : QObject(table)
    , m_table(table)
{
    // The header's own stretch would undo the widths given here at every resize.
    table->horizontalHeader()->setStretchLastSection(false);
    table->viewport()->installEventFilter(this);
    // The row numbers' header widens with the row count and takes its width from the columns'
    // room without the room's resize reaching the filter: laid out once the table has settled.
    connect(table->verticalHeader(), &QHeaderView::geometriesChanged, this, &ColumnFit::spread, Qt::QueuedConnection);
}

void ColumnFit::fit()
{
    m_table->resizeColumnsToContents();
    const QHeaderView* header = m_table->horizontalHeader();
    m_content.resize(header->count());
    for (int c = 0; c < header->count(); ++c)
        m_content[c] = header->sectionSize(c);
    spread();
}

void ColumnFit::spread()
{
    if (m_spreading) {
        // A width given here brought a scroll bar and changed the room: laid out again below.
        m_again = true;
        return;
    }
    const QScopedValueRollback<bool> busy(m_spreading, true);
    // Bounded: a scroll bar that comes and goes with the widths would otherwise never settle.
    for (int round = 0; round < 3; ++round) {
        m_again = false;
        spreadOnce();
        if (!m_again)
            break;
    }
}

void ColumnFit::spreadOnce()
{
    QHeaderView* header = m_table->horizontalHeader();
    if (m_content.size() != header->count())
        return;
    const int room = m_table->viewport()->width();
    QVector<int> width = m_content;
    QVector<int> whole; // the columns wholly in view from the left, in the order shown
    int used = 0;
    bool fits = true;
    int last = -1;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        last = c;
        if (fits && used + width[c] <= room) {
            used += width[c];
            whole << c;
        } else {
            fits = false;
        }
    }
    const int rest = room - used;
    if (fits && last >= 0) {
        width[last] += rest;
    } else if (!whole.isEmpty()) {
        for (int i = 0; i < whole.size(); ++i)
            width[whole[i]] += rest / whole.size() + (i < rest % whole.size() ? 1 : 0);
    }
    for (int c = 0; c < header->count(); ++c) {
        if (!header->isSectionHidden(c) && header->sectionSize(c) != width[c])
            header->resizeSection(c, width[c]);
    }
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        auto* resized = static_cast<QResizeEvent*>(event);
        if (resized->size().width() != resized->oldSize().width())
            spread();
    }
    return QObject::eventFilter(watched, event);
}
