/*
 * Runs the attenuation tool window. The spin box and the slider mirror each other, and only the
 * spin box's change sends to ProtocolManager. InstrumentReach turns the controls off, with a
 * reason, while a send could not reach the instrument. Mouse events feed the frameless helper so
 * the top strip drags the window.
 */
#include "OutputPowerAtten.h"
#include "ui_OutputPowerAtten.h"

#include "StyleSheetLoader.h"

#include <LinkWords.h>
#include <ProtocolManager.h>

#include <QMouseEvent>

OutputPowerAtten* OutputPowerAtten::Instance()
{
    // Built on the first call, with no parent, and kept for the life of the process.
    static OutputPowerAtten* const window = new OutputPowerAtten(nullptr);
    return window;
}

OutputPowerAtten::OutputPowerAtten(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::OutputPowerAtten)
{
    ui->setupUi(this);
    m_frame.setDragArea(ui->widget_top);
    StyleSheetLoader::apply(this, QStringLiteral("silvery.css"));
    // The window is translucent; the panel behind the controls paints the background.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_reach, &InstrumentReach::changed, this, &OutputPowerAtten::showLinkState);
    showLinkState();
}

void OutputPowerAtten::showLinkState()
{
    const bool usable = m_reach->usable();
    // The tooltip is empty while usable, so the reason clears once the link returns.
    const QString why = usable ? QString() : m_reach->hung() ? LinkWords::notAnswering() : tr("设备未连接");
    for (QWidget* w : std::initializer_list<QWidget*>{ui->spb_AttenPower, ui->hSlider_AttenPower,
                                                      ui->checkBox_AllChannel, ui->spb_AttenChannel}) {
        w->setEnabled(usable);
        w->setToolTip(why);
    }
    // The loop turned the channel box on with the rest; it stays off while all channels are
    // selected.
    ui->spb_AttenChannel->setEnabled(usable && !ui->checkBox_AllChannel->isChecked());
}

OutputPowerAtten::~OutputPowerAtten()
{
    delete ui;
}

void OutputPowerAtten::on_spb_AttenPower_valueChanged(int value)
{
    // The slider's slot sets this spin box back to the same value, which emits nothing more, so
    // one change sends once.
    ui->hSlider_AttenPower->setValue(value);
    const uchar channel = ui->checkBox_AllChannel->isChecked() ? 255 : uchar(ui->spb_AttenChannel->value());
    ProtocolManager::instance()->SetAttenuationPower(channel, uint(value));
}

void OutputPowerAtten::on_hSlider_AttenPower_valueChanged(int value)
{
    ui->spb_AttenPower->setValue(value);
}

void OutputPowerAtten::on_checkBox_AllChannel_clicked(bool checked)
{
    ui->spb_AttenChannel->setEnabled(!checked);
}

void OutputPowerAtten::on_pushButton_clicked()
{
    showMinimized();
}

void OutputPowerAtten::on_pushButton_2_clicked()
{
    close();
}

void OutputPowerAtten::mousePressEvent(QMouseEvent* event)
{
    // The helper sees the event first for dragging; the base handler still runs.
    m_frame.press(event);
    QWidget::mousePressEvent(event);
}

void OutputPowerAtten::mouseMoveEvent(QMouseEvent* event)
{
    m_frame.move(event);
    QWidget::mouseMoveEvent(event);
}

void OutputPowerAtten::mouseReleaseEvent(QMouseEvent* event)
{
    m_frame.release(event);
    QWidget::mouseReleaseEvent(event);
}
