/*
 * Builds the translated texts that a record's pages share: captions, bit widths, and the questions
 * and messages on uploads, clearing and downloads. Byte counts go through bytesText, so a size
 * reads alike in every message.
 */
#include "RecordText.h"

#include <Record.h>
#include <SizeText.h>

#include <QCoreApplication>
#include <QStringList>

QString RecordText::name(quint32 seconds)
{
    return Record::nameText(seconds);
}

QString RecordText::numberCaption()
{
    return QCoreApplication::translate("RecordText", "记录编号");
}

QString RecordText::nameCaption()
{
    return QCoreApplication::translate("RecordText", "记录名");
}

QString RecordText::nameLabel()
{
    return QCoreApplication::translate("RecordText", "%1：").arg(nameCaption());
}

QString RecordText::iqBitWidth(qint64 bit)
{
    return QString::number(2 * bit) + QStringLiteral("(I&Q) Bit");
}

QString RecordText::bitWidth(qint64 bit, bool leo)
{
    return leo ? iqBitWidth(bit) : QString::number(bit) + QStringLiteral(" Bit");
}

// Counted in bytes, but a whole number of MB reads as the record table writes the record's size
// ("896 MB", not "896.000 MB"): one size, one form, on one screen.
static QString bytesText(quint64 bytes)
{
    constexpr quint64 mib = 1024 * 1024;
    // Only whole MB take the MB form: 1048576 bytes read as 1 MB, while 1048577 stays in bytes.
    return bytes % mib == 0 ? SizeText::amount(bytes / mib, SizeText::Unit::MB)
                            : SizeText::amount(bytes, SizeText::Unit::Byte);
}

QString RecordText::resumeQuestion(const QString& name, quint64 done, quint64 size)
{
    // The text uses %2 twice, and the multi-argument arg() fills every %2 with the same done
    // amount. "0%" is not a marker, since markers are % followed by 1 to 99.
    const QString doneText = bytesText(done);
    return QCoreApplication::translate("RecordText",
                                       "记录 %1 存在上传记录（已上传 %2，共 %3），是否继续上传进度上传？\n"
                                       "是：从已上传处继续，已上传的数据保留。\n"
                                       "否：删除已上传的 %2，从 0% 重新上传。")
        .arg(name, doneText, bytesText(size));
}

QString RecordText::clearAllQuestion(int count)
{
    // A negative count means the list was not fetched yet, so the question says the number is
    // unknown instead of claiming 0 records.
    const QString held = count < 0
                           ? QCoreApplication::translate("RecordText", "设备上的记录条数未知（记录列表尚未获取）")
                           : QCoreApplication::translate("RecordText", "设备上现有 %1 条记录").arg(count);
    return QCoreApplication::translate("RecordText", "是否确认清空设备上的所有记录？\n"
                                                     "%1，将全部删除，无法恢复。\n"
                                                     "电脑上的本地记录副本不受影响。")
        .arg(held);
}

QString RecordText::tooFewBands(quint32 name, int bands, int channels, int least, bool each, const QString& bit)
{
    // Each chained arg() fills the lowest marker left: first the name, then the bands, then the
    // channels.
    QStringList lines{QCoreApplication::translate("RecordText", "记录 %1 有 %2 个频段，设备有 %3 个通道，无法下载。")
                          .arg(RecordText::name(name))
                          .arg(bands)
                          .arg(channels)};
    // `each` chooses between one band per channel and a least count of bands; both lines take the
    // width text and `least`.
    lines << (each ? QCoreApplication::translate("RecordText", "%1 的记录须每个通道各有一个频段，本设备需要 %2 个。")
                   : QCoreApplication::translate("RecordText", "%1 的记录在本设备上至少需要 %2 个频段。"))
                 .arg(bit)
                 .arg(least);
    QString can = QCoreApplication::translate("RecordText", "本地副本不受影响");
    // With no bands there is no channel count to offer as a target, so only the local-copy note
    // stays.
    if (bands > 0)
        can += QCoreApplication::translate("RecordText", "，可下载到通道数为 %1 的设备").arg(bands);
    lines << can
                 + QCoreApplication::translate("RecordText",
                                               "；要在本设备上回放，请在采集设置中为至少 %1 个通道选择频段后重新采集。")
                       .arg(least);
    return lines.join(QLatin1Char('\n'));
}

QString RecordText::dataShortfall(int card, qint64 held, qint64 needed)
{
    if (held < 0)
        return QCoreApplication::translate("RecordText", "采集卡 %1：数据文件不存在").arg(card + 1);
    // Cards show from 1. The shortfall is needed minus held: with 3 MiB needed and 1 MiB held, it
    // reads 2 MB.
    return QCoreApplication::translate("RecordText", "采集卡 %1：数据文件只有 %2，应有 %3，缺 %4")
        .arg(card + 1)
        .arg(bytesText(quint64(held)), bytesText(quint64(needed)), bytesText(quint64(needed - held)));
}
