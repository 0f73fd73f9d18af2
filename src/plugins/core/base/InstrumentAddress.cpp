#include "InstrumentAddress.h"

#include <QHostAddress>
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

bool InstrumentAddress::forLink(QString& ipText, const QString& portText, QString* host, quint16* port)
{
    // Blanks around the address are the file's or the field's, not the address's.
    const QString typed = ipText.trimmed();
    if (isValid(typed)) {
        ipText = normalised(typed);
    } else {
        // Digits and dots that are not four decimal parts would reach the socket layer's reader,
        // which takes "0010.1.1.1" as octal 8.1.1.1 and "1.2.3" as 1.2.0.3: a wrong instrument
        // with no error. Host names and IPv6 go on as they are.
        static const QRegExp dotted(QStringLiteral("[0-9.]+"));
        if (dotted.exactMatch(typed))
            return false;
    }
    QHostAddress address;
    bool numberOk = false;
    const uint number = portText.toUInt(&numberOk);
    if (!address.setAddress(ipText) || !numberOk || number == 0 || number > 65535)
        return false;
    *host = address.toString();
    *port = quint16(number);
    return true;
}
