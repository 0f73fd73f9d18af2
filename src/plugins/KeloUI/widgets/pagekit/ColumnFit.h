#pragma once

#include <QObject>
#include <QVector>

class QTableView;

// Sizes a list's columns to their contents, so names and times read whole, and keeps the list's
// right edge on a column boundary: where the columns leave room, the last one takes it; where
// they do not, the columns wholly in view from the left share what is left up to the edge, so
// the edge never cuts a column to a sliver (the rest is a scroll away). The widths are laid out
// again whenever the list's width changes, as when its vertical scroll bar comes or goes.
class ColumnFit : public QObject
{
public:
    explicit ColumnFit(QTableView* table);

    // After the rows or the columns changed.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void spread();
    void spreadOnce();

    QTableView* m_table;
    QVector<int> m_content; // each column's own width, by logical index
    bool m_spreading = false;
    bool m_again = false;
};
