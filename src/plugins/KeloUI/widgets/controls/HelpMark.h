#pragma once

#include "keloui_global.h"

#include <QObject>

class QLabel;

// A "(?)" mark whose explanation is its tool tip. Hovering shows it, as any tool tip; so do a
// click, and Space or Return once the mark has the focus (it takes the focus by Tab), so that it
// is not reserved to a mouse that rests; a frame shows where Tab put the focus. Assistive tools
// read the explanation as the mark's description.
class KELOUI_EXPORT HelpMark : public QObject
{
public:
    // Makes `mark` such a mark; the filter lives as the mark's child.
    static void attach(QLabel* mark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HelpMark(QLabel* mark);
    void explain();

    QLabel* m_mark;
    int m_frameStyle;
};
