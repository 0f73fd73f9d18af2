/*
 * Decides which sample files an import may list, and builds the text the import window shows about
 * them. All functions are static and keep no state. refusal() runs its tests in a fixed order and
 * returns the first reason, or an empty string. sizeText() and listedText() split a size at whole
 * MiB so the part that is cut can be read. cutLines() and refusedText() join per-file lines into
 * one message, and kMiB is the unit every split and size comparison uses.
 */
#include "ImportFileCheck.h"

#include <SizeText.h>

namespace {
constexpr qint64 kMiB = 1024 * 1024;

QString amount(qint64 bytes)
{
    // A negative size is shown as zero bytes.
    return SizeText::amount(quint64(qMax<qint64>(bytes, 0)), SizeText::Unit::Byte);
}
QString sizeOf(qint64 bytes)
{
    return ImportFileCheck::sizeText(bytes);
}
} // namespace

QString ImportFileCheck::sizeText(qint64 bytes)
{
    // Example: 2621440 bytes gives whole 2 and rest 524288, shown as 2 MB plus the byte amount of
    // the rest. An exact 3 MiB, or anything under 1 MiB, is shown as a single byte amount.
    const qint64 whole = bytes / kMiB;
    const qint64 rest = bytes % kMiB;
    if (whole == 0 || rest == 0)
        return amount(bytes);
    return SizeText::amount(quint64(whole), SizeText::Unit::MB) + QStringLiteral(" + ") + amount(rest);
}

QString ImportFileCheck::listedText(qint64 bytes)
{
    const qint64 rest = bytes % kMiB;
    // A file under 1 MiB is refused anyway, and an exact multiple loses nothing, so neither gets
    // the note about what is not imported.
    if (bytes < kMiB || rest == 0)
        return sizeText(bytes);
    return tr("%1（末尾 %2 不导入）").arg(sizeText(bytes), amount(rest));
}

QStringList ImportFileCheck::cutLines(const QVector<Cut>& cuts)
{
    QStringList cut;
    QStringList padded;
    for (const Cut& c : cuts) {
        // A file kept at exactly its size adds no line.
        if (c.bytes > c.kept)
            cut << tr("%1：%2，导入 %3，末尾 %4 未导入")
                       .arg(c.path, sizeText(c.bytes), amount(c.kept), amount(c.bytes - c.kept));
        else if (c.bytes < c.kept)
            padded << tr("%1：%2，末尾补零 %3").arg(c.path, sizeText(c.bytes), amount(c.kept - c.bytes));
    }
    QStringList lines;
    // Each block gets its heading only when it has files, so input with nothing cut or padded
    // gives an empty list.
    if (!cut.isEmpty())
        lines << tr("以下文件超出记录大小，末尾部分未导入：") << cut;
    if (!padded.isEmpty())
        lines << tr("以下文件不足记录大小，末尾已补零：") << padded;
    return lines;
}

QString ImportFileCheck::cardsUnknown()
{
    return tr("尚未连接过设备：采集卡数量、频段和位宽由设备告知，连接设备后才能导入");
}

QString ImportFileCheck::refusal(const File& file, const QVector<File>& listed, int cards)
{
    // The tests run from the file itself to how it fits the list, and only the first failure is
    // reported. For example, a duplicate path under 1 MiB is told it is too small.
    if (!file.exists)
        return tr("%1：文件不存在").arg(file.path);
    const QString named = tr("%1（%2）").arg(file.path, sizeOf(file.bytes));
    if (!file.readable)
        return tr("%1：无法打开，请检查文件是否被占用").arg(named);
    if (cards <= 0)
        return tr("%1：%2").arg(named, cardsUnknown());
    if (file.bytes < kMiB)
        return tr("%1：小于 1 MB，记录按整 MB 计，无法导入").arg(named);
    for (const File& other : listed) {
        if (other.path == file.path)
            return tr("%1：已在列表中").arg(named);
    }
    for (const File& other : listed) {
        // Only whole MiB are compared: files of 3.2 MiB and 3.9 MiB both count 3 and match, and
        // each loses its own remainder.
        if (other.bytes / kMiB != file.bytes / kMiB)
            return tr("%1：与已列出的文件（%2）大小不同，各采集卡的文件须为相同的整 MB 数")
                .arg(named, sizeOf(other.bytes));
    }
    // Checked last, so a full list still reports a size mismatch first.
    if (listed.size() >= cards)
        return tr("%1：列表中已有 %2 个文件，与采集卡数量相同，请先清空列表").arg(named).arg(cards);
    return QString();
}

QString ImportFileCheck::refusedText(const QStringList& lines)
{
    return tr("以下文件未添加：") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}
