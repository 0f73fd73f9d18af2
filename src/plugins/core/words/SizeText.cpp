/*
 * Formats sizes as a number, a space and a unit name, stepping between units by 1024.
 */
#include "SizeText.h"

QString SizeText::of(double value, Unit unit, int decimals)
{
    static const char* const names[] = {"Byte", "KB", "MB", "GB", "TB"};
    // The unit's integer value indexes names, so the order of the enum must match this list.
    return QString::number(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(names[int(unit)]);
}

QString SizeText::scaled(double value, Unit unit, Unit largest, int decimals)
{
    // For example, scaled(1536, MB, TB, 3) divides once and gives "1.500 GB".
    while (value >= 1024 && unit < largest) {
        value /= 1024;
        unit = Unit(int(unit) + 1);
    }
    return of(value, unit, decimals);
}

QString SizeText::amount(quint64 value, Unit unit)
{
    // A count of bytes or KB that is a whole number of the next unit is that number: a 3 MiB
    // file reads "3 MB" as a record of 3 MB does.
    while (unit < Unit::MB && value != 0 && value % 1024 == 0) {
        value /= 1024;
        unit = Unit(int(unit) + 1);
    }
    // A count of 1024 or less, or one already in TB, is printed whole.
    if (value <= 1024 || unit == Unit::TB)
        return of(double(value), unit, 0);
    // For example, 500000 Byte: 500000 is not divisible by 1024, so it becomes 500000 / 1024 =
    // 488.28125 KB, printed "488.281 KB".
    double scaledValue = double(value) / 1024;
    unit = Unit(int(unit) + 1);
    while (scaledValue >= 1024 && unit < Unit::TB) {
        scaledValue /= 1024;
        unit = Unit(int(unit) + 1);
    }
    return of(scaledValue, unit, 3);
}

LogText SizeText::bytes(quint64 count)
{
    return LogText::verbatim(amount(count, Unit::Byte));
}

LogText SizeText::exactBytes(quint64 count)
{
    const QString size = amount(count, Unit::Byte);
    // A size printed with no decimal point is already exact, so the byte count would only repeat
    // it.
    if (!size.contains(QLatin1Char('.')))
        return LogText::verbatim(size);
    return LogText(QT_TRANSLATE_NOOP("FileLogger", "%1（%2 字节）")).arg(size).arg(count);
}

QString SizeText::speed(double megabytesPerSecond)
{
    return QString::number(megabytesPerSecond, 'f', 2) + QStringLiteral(" MB/s");
}
