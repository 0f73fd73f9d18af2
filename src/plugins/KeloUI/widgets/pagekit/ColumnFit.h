#pragma once

#include <QObject>
#include <QSet>
#include <QVector>

class QHelpEvent;
class QTableView;

// Sizes a list's columns to their contents, so names and times read whole, and shares the list's
// width among them as ColumnShare says: where the columns leave room, the last one takes it;
// where they do not, the columns the page names shortenable narrow first; failing that, the
// right edge stays on a column boundary and the rest is a scroll away. The widths are laid out
// again whenever the list's width changes, as when its vertical scroll bar comes or goes. A
// cell cut short shows its whole text as its tool tip.
class ColumnFit : public QObject
{
public:
    explicit ColumnFit(QTableView* table);

    // The columns (by logical index) that may narrow when the list is short of room. A list that
    // names them is laid out tight: its headers leave room for the sort arrow only on the column
    // it is sorted by, the only one that shows the arrow, and that room gives way with them.
    void setShortenable(const QSet<int>& columns);

    // After the rows or the columns changed.
    void fit();

    // The table's width at which every column is in view, each that narrows at its least (as of
    // the last fit), with the row numbers, the frame and a vertical scroll bar shown.
    int leastWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void spread();
    void spreadOnce();
    // Each header's width without the sort arrow; returns the room the arrow takes, 0 when none
    // is shown.
    int headerWidths(QVector<int>& width) const;
    bool showCutText(QHelpEvent* event);

    QTableView* m_table;
    QSet<int> m_shortenable;
    QVector<int> m_content;  // each column's own width, by logical index
    QVector<int> m_least;    // the least a column that narrows may take: its header's, or its cells'
    QVector<bool> m_narrows; // named shortenable, or the sorted one, whose arrow's room may go
    bool m_spreading = false;
    bool m_again = false;
};
