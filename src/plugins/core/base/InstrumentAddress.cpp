#include "InstrumentAddress.h"

#include <QRegExp>
#include <QStringList>

bool InstrumentAddress::isValid(const QString& text)
{
    static const QRegExp pattern(
        QStringLiteral(
            "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b"),
        Qt::CaseSensitive, QRegExp::RegExp);
    return pattern.exactMatch(text);
}

QString InstrumentAddress::normalised(const QString& text)
{
    // "010.001.000.009" is meant as decimal; stored as typed, a resolver that reads a leading
    // zero as octal would connect to 8.1.0.9.
    QStringList parts = text.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QString::number(part.toInt(nullptr, 10));
    return parts.join(QLatin1Char('.'));
}
