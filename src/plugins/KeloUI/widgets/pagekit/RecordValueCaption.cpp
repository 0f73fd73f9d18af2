/*
 * Builds the caption from the two capability flags, one line per value the instrument reports, and
 * hides both labels when it reports neither.
 */
#include "RecordValueCaption.h"

#include <DeviceCapabilities.h>

#include <QLabel>

void RecordValueCaption::apply(QLabel* caption, QLabel* values)
{
    QString text;
    if (DeviceCapabilities::enabled(DevConfigFeature::Bandwidth))
        text = tr("记录带宽:");
    if (DeviceCapabilities::enabled(DevConfigFeature::SampleRate)) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += tr("采 样 率:");
    }
    caption->setVisible(!text.isEmpty());
    values->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        caption->setText(text);
}

QString RecordValueCaption::noValues()
{
    // Counts the lines as apply() does, so two flags give two dashes, one beside each caption
    // line.
    const int lines = int(DeviceCapabilities::enabled(DevConfigFeature::Bandwidth))
                    + int(DeviceCapabilities::enabled(DevConfigFeature::SampleRate));
    return lines > 1 ? QStringLiteral("--\n--") : QStringLiteral("--");
}
