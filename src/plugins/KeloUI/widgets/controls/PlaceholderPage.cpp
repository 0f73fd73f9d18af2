/*
 * Builds a page with a heading and a notice below it, centred on the page. The heading follows the
 * window title, so a later setWindowTitle also changes the heading.
 */
#include "PlaceholderPage.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    // Stretches above and below the two labels keep them in the vertical middle.
    auto* layout = new QVBoxLayout(this);
    // Kept in a member so changeEvent can rewrite the heading when the title changes.
    m_heading = new QLabel(title, this);
    auto* heading = m_heading;
    heading->setObjectName(QStringLiteral("label_placeholderTitle"));
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setPointSize(16);
    heading->setFont(f);
    m_notice = new QLabel(tr("此页面尚未实现"), this);
    m_notice->setObjectName(QStringLiteral("label_placeholderNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(m_notice);
    layout->addStretch();
    setWindowTitle(title);
}

// The notice label's current text, as built in the constructor.
QString PlaceholderPage::notice() const
{
    return m_notice->text();
}

void PlaceholderPage::changeEvent(QEvent* event)
{
    // A variant may rename the page (the transponder's collection page is "转发设置").
    if (event->type() == QEvent::WindowTitleChange && m_heading)
        m_heading->setText(windowTitle());
    // The base handler still runs, so title changes keep their usual effect.
    QWidget::changeEvent(event);
}
