/*
 * Fills in and reads a record's band names. name() copies names from the band table into each
 * Freq<n> section that has none. text() prefers the record's own name, then the table's, then a
 * fallback that shows the band number.
 */
#include "RecordBands.h"

void RecordBands::name(RecordEx& record, const QMap<uint, FreqBand>& table)
{
    // Without a FreqNum key the count is 0 and nothing is written.
    const int bands = record.RecordValue(RecordKey::FreqNum, 0).toInt();
    for (int n = 1; n <= bands; ++n) {
        const QString section = RecordKey::freqSection(n);
        if (!record.getSectionValue(section, RecordKey::FreqName).toString().isEmpty())
            continue;
        const auto band = table.constFind(record.getSectionValue(section, RecordKey::Num, 0).toUInt());
        // An id absent from the table, or a blank table name, leaves the section unnamed, so
        // text() keeps falling back.
        if (band != table.constEnd() && !band->name.isEmpty())
            record.setSectionValue(section, RecordKey::FreqName, band->name);
    }
}

QString RecordBands::text(const RecordEx& record, int n, const QMap<uint, FreqBand>& table)
{
    const QString section = RecordKey::freqSection(n);
    const QString own = record.getSectionValue(section, RecordKey::FreqName).toString();
    if (!own.isEmpty())
        return own;
    const uint id = record.getSectionValue(section, RecordKey::Num, 0).toUInt();
    const auto band = table.constFind(id);
    if (band != table.constEnd())
        return band->name;
    // An empty table gives nothing to judge the id by, so it is shown as a number rather than
    // called unsupported.
    return table.isEmpty() ? tr("频段编号 %1").arg(id) : tr("不支持的频段:%1").arg(id);
}
