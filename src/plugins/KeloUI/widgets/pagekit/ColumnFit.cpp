#include "ColumnFit.h"

#include "ColumnShare.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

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

void ColumnFit::setShortenable(const QSet<int>& columns)
{
    if (m_shortenable.isEmpty() && !columns.isEmpty()) {
        // The arrow moves with the sort: so does the room kept for it.
        connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &ColumnFit::fit,
                Qt::QueuedConnection);
    }
    m_shortenable = columns;
}

int ColumnFit::headerWidths(QVector<int>& width) const
{
    QHeaderView* header = m_table->horizontalHeader();
    width.fill(0, header->count());
    if (header->isHidden())
        return 0;
    // A header measures every section as if it showed the arrow; only the sorted one does.
    const bool arrow = header->isSortIndicatorShown();
    header->setSortIndicatorShown(false);
    for (int c = 0; c < header->count(); ++c)
        width[c] = header->sectionSizeHint(c);
    header->setSortIndicatorShown(arrow);
    const int sorted = header->sortIndicatorSection();
    if (!arrow || sorted < 0 || sorted >= header->count())
        return 0;
    return std::max(0, header->sectionSizeHint(sorted) - width[sorted]);
}

void ColumnFit::fit()
{
    const QHeaderView* header = m_table->horizontalHeader();
    m_content.resize(header->count());
    m_least.fill(0, header->count());
    m_narrows.fill(false, header->count());
    if (m_shortenable.isEmpty()) {
        m_table->resizeColumnsToContents();
        for (int c = 0; c < header->count(); ++c)
            m_content[c] = header->sectionSize(c);
        spread();
        return;
    }
    QVector<int> label; // each header's text, without the arrow
    const int arrow = headerWidths(label);
    const int sorted = arrow > 0 ? header->sortIndicatorSection() : -1;
    const QAbstractItemView* view = m_table;
    for (int c = 0; c < header->count(); ++c) {
        const int cells = view->sizeHintForColumn(c);
        m_content[c] = std::max(cells, label[c] + (c == sorted ? arrow : 0));
        // The arrow's room gives way too, on whichever column shows it: a column that left the
        // view for it would hide more than the arrow shows.
        m_narrows[c] = m_shortenable.contains(c) || c == sorted;
        m_least[c] = m_shortenable.contains(c) ? label[c] : std::max(cells, label[c]);
    }
    spread();
}

int ColumnFit::leastWidth() const
{
    const QHeaderView* header = m_table->horizontalHeader();
    int width = 2 * m_table->frameWidth();
    if (!m_table->verticalHeader()->isHidden())
        width += m_table->verticalHeader()->sizeHint().width();
    if (m_table->verticalScrollBar()->isVisible())
        width += m_table->verticalScrollBar()->width();
    for (int c = 0; c < header->count() && c < m_content.size(); ++c) {
        if (!header->isSectionHidden(c))
            width += m_shortenable.isEmpty() ? m_content[c] : m_least.value(c);
    }
    return width;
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
    QVector<int> shown; // logical indexes, in the order shown
    QVector<ColumnShare::Column> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        shown << c;
        columns << ColumnShare::Column{m_content[c], m_least.value(c), m_narrows.value(c)};
    }
    const QVector<int> width = ColumnShare::widths(columns, m_table->viewport()->width());
    for (int i = 0; i < shown.size(); ++i) {
        if (header->sectionSize(shown[i]) != width[i])
            header->resizeSection(shown[i], width[i]);
    }
}

bool ColumnFit::showCutText(QHelpEvent* event)
{
    const QModelIndex index = m_table->indexAt(event->pos());
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    // Measured as the column's own width is, grid line included.
    const int needs = m_table->sizeHintForIndex(index).width() + (m_table->showGrid() ? 1 : 0);
    if (text.isEmpty() || needs <= m_table->columnWidth(index.column()))
        return false;
    QToolTip::showText(event->globalPos(), text, m_table->viewport(), m_table->visualRect(index));
    return true;
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        auto* resized = static_cast<QResizeEvent*>(event);
        if (resized->size().width() != resized->oldSize().width())
            spread();
    } else if (event->type() == QEvent::ToolTip && showCutText(static_cast<QHelpEvent*>(event))) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}
