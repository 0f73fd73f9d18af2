#pragma once

#include "keloui_global.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// A tool tip on screen follows its widget's tool tip: changed, it shows the new text; cleared, it
// goes. Qt leaves the old text under a resting pointer until the pointer moves, so a control
// that was held ("等待设备应答…") would still say so after it came on.
class KELOUI_EXPORT LiveToolTips : public QObject
{
    Q_OBJECT
public:
    // Watches every widget of the application; once is enough, later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    QPointer<QWidget> m_shown;
};
