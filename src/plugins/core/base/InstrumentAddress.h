#pragma once

#include "core_global.h"

#include <QString>

// The instrument's address as the person types it, wherever it is typed (the boot screen, the
// settings page).
class CORE_EXPORT InstrumentAddress
{
public:
    // Four dot-separated decimal parts of 0 to 255, leading zeros allowed within three digits.
    static bool isValid(const QString& text);
    // A valid address with its leading zeros dropped ("010.001.000.009" → "10.1.0.9").
    static QString normalised(const QString& text);
    // The host and port a link connects to, from the address and port as configured or typed;
    // false when either cannot be one. The address text becomes the decimal form the link uses,
    // for storing back so that a later reconnection goes to the same place.
    static bool forLink(QString& ipText, const QString& portText, QString* host, quint16* port);
};
