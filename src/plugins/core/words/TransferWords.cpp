/*
 * Builds what a person reads of a record upload or download. This covers refusals before a start,
 * per-card reports of a start that did not run on every card, notes on local copies and leftovers,
 * and the end of a transfer. endOf reduces what a page saw to an End, and endStatus and ended word
 * that End. Per-card lines number cards from 1. An empty Told (tone None) means there is nothing
 * to show.
 */
#include "TransferWords.h"

#include "Record.h"
#include "SizeText.h"

#include <QStringList>

#include <algorithm>

QString TransferWords::failedTitle(bool upload)
{
    return upload ? tr("上传记录失败") : tr("下载记录失败");
}

TransferWords::Told TransferWords::notStarted(bool upload, TransferStart::Refusal why, quint64 needed, qint64 free)
{
    using Refusal = TransferStart::Refusal;
    // The free count is clamped at 0 before the unsigned cast, so the default -1 reads "0 Byte"; a
    // needed count of 500000 reads "488.281 KB".
    if (why == Refusal::NoSpace)
        return {
            failedTitle(upload),
            tr("硬盘剩余空间不足：本次上传还需 %1，数据保存路径所在磁盘只剩 %2。请清理磁盘或更换数据保存路径后再上传。")
                .arg(SizeText::amount(needed, SizeText::Unit::Byte),
                     SizeText::amount(quint64(qMax<qint64>(0, free)), SizeText::Unit::Byte)),
            Told::Error};
    // Only a download reads a local data file.
    const QString text = why == Refusal::Busy        ? tr("上一次传输尚未结束，请待其结束后再试")
                       : why == Refusal::AnswersOwed ? startHeld()
                       : !upload && why == Refusal::DataShort ? tr("本地数据文件不完整，未下载")
                                                              : tr("传输初始化失败");
    // For an upload, DataShort and any other refusal fall to the general initialisation-failure
    // text.
    return {failedTitle(upload), text, Told::Error};
}

QString TransferWords::startHeld()
{
    return tr("上一次启动的设备应答尚未全部收到，收到前新的启动无法与之区分，请稍候再试");
}

QString TransferWords::timedOut()
{
    return tr("设备未及时应答，正在核对各采集卡是否连接");
}

QString TransferWords::running(bool upload)
{
    return upload ? tr("启动上传成功，上传中...") : tr("启动下载成功，下载中...");
}

QString TransferWords::stalledByHang()
{
    return tr("设备无应答：传输停滞，等待设备恢复应答");
}

bool TransferWords::refused(const QVector<int>& answers)
{
    // One code that TransferStart::isRefusal accepts marks the whole start as refused; an empty
    // list gives false.
    return std::any_of(answers.cbegin(), answers.cend(), TransferStart::isRefusal);
}

TransferWords::Told TransferWords::startFailed(bool upload, const QVector<int>& answers, bool timedOut, bool running)
{
    // A card that refused stops the others; one that only did not connect leaves them running.
    const bool refused = TransferWords::refused(answers);
    // A timeout is named only when no card refused, because a refusal explains the failure itself.
    const bool silent = !refused && timedOut;
    // Every card answered, and one that accepted never connected.
    const bool unconnected =
        !refused && answers.contains(TransferStart::kNeverConnected) && !answers.contains(TransferStart::kNotConnected);
    // The headline is chosen in this order: refused, then unconnected, then silent. For example,
    // {0, kNeverConnected} with no kNotConnected and no refusal gives the "accepted, but a card
    // not connected" line.
    QStringList lines{refused       ? tr("设备上报失败")
                      : unconnected ? tr("设备已接受启动，但采集卡未连接")
                      : silent      ? tr("设备响应超时，已按各采集卡是否连接核对")
                                    : tr("设备应答无法确认，已按各采集卡是否连接核对")};
    for (int i = 0; i < answers.size(); ++i) {
        // Cards are numbered by their position in answers, starting at 1.
        const int card = i + 1;
        switch (answers.at(i)) {
        case 0:
            // The other cards may have moved all their blocks by the time the last card is told.
            lines << (refused    ? tr("采集卡 %1：已接受，已通知其停止").arg(card)
                      : !running ? tr("采集卡 %1：已连接").arg(card)
                      : upload   ? tr("采集卡 %1：已连接，上传中").arg(card)
                                 : tr("采集卡 %1：已连接，下载中").arg(card));
            break;
        case TransferStart::kNotConnected:
            lines << (upload ? tr("采集卡 %1：未连接，未上传").arg(card) : tr("采集卡 %1：未连接，未下载").arg(card));
            break;
        case TransferStart::kNeverConnected:
            lines << (upload ? tr("采集卡 %1：已接受启动，但未连接，未上传").arg(card)
                             : tr("采集卡 %1：已接受启动，但未连接，未下载").arg(card));
            break;
        case 1:
            lines << tr("采集卡 %1：启动失败").arg(card);
            break;
        case 2:
            lines << tr("采集卡 %1：未找到记录").arg(card);
            break;
        case TransferStart::kAwaited:
            lines << tr("采集卡 %1：尚未应答，结果未知").arg(card);
            break;
        // Any code not named above, such as one outside TransferStart's set, reads as no answer.
        default:
            lines << tr("采集卡 %1：未应答").arg(card);
            break;
        }
    }
    // A refusal gets a "start failed" title, and anything else gets the record-transfer failure
    // title; the tone is Warning in both cases.
    const QString title = refused ? (upload ? tr("启动上传失败") : tr("启动下载失败")) : failedTitle(upload);
    return {title, lines.join(QLatin1Char('\n')), Told::Warning};
}

QString TransferWords::rebuildingFingerprints()
{
    return tr("正在核对本地已有的数据（重建数据块指纹），可随时停止");
}

TransferWords::Told TransferWords::leftoversSettled(const QVector<LocalLeftover>& settled)
{
    QStringList lines;
    for (const LocalLeftover& s : settled) {
        // Records whose leftover needed nothing are skipped; if every one is skipped, the Told is
        // empty and nothing is shown.
        if (s.what == LocalLeftover::Settled::None)
            continue;
        const QString name = Record::nameText(s.id);
        lines << (s.what == LocalLeftover::Settled::CopyRestored
                      ? tr("记录 %1 上次替换本地副本时被中断，原来的完整副本已恢复。").arg(name)
                      : tr("记录 %1 上次替换本地副本时被中断，当时替换已完成，留下的旧副本已删除。").arg(name));
    }
    return lines.isEmpty() ? Told() : Told{tr("本地记录已整理"), lines.join(QLatin1Char('\n')), Told::Information};
}

QStringList TransferWords::cardLines(const QVector<int>& cards, const QVector<LogText>& reasons)
{
    QStringList lines;
    // Pairs cards and reasons by index and stops at the end of the shorter list; card indexes are
    // zero-based and shown plus one.
    for (int i = 0; i < cards.size() && i < reasons.size(); ++i)
        lines << tr("采集卡 %1：%2").arg(cards.at(i) + 1).arg(reasons.at(i).translated());
    return lines;
}

TransferWords::Told TransferWords::cannotBeProved(const QVector<int>& cards, const QVector<LogText>& reasons)
{
    QStringList lines = cardLines(cards, reasons);
    // The closing advice follows the per-card lines as the last line.
    lines << tr("这两次上传都在同一处回退，再次上传也不会有进展；已收到的数据保留在本地，请检查采集卡后再上传。");
    return {tr("上传数据无法确认"), lines.join(QLatin1Char('\n')), Told::Error};
}

TransferWords::Told TransferWords::restartedFromZero(const QVector<int>& cards, const QVector<LogText>& reasons)
{
    QStringList lines = cardLines(cards, reasons);
    lines << tr("续传时采集卡两次重新发送的上一块数据都与本地保存的不同：本地保存的该采集卡数据从某一块起不可信，"
                "其前与采集卡一致的数据已保留，其后的已丢弃并从该处重新上传。");
    return {tr("本地数据已重新上传"), lines.join(QLatin1Char('\n')), Told::Warning};
}

TransferWords::End TransferWords::endOf(int lastProgress, bool stopAsked, bool linkLost)
{
    // A whole transfer is whole whatever came after; a drop explains a fault it caused.
    if (lastProgress == 100)
        return End::Complete;
    if (linkLost)
        return End::LinkLost;
    // The cards a stop cuts short may report it as a fault: the person's stop is what happened.
    if (stopAsked)
        return End::Stopped;
    return End::Failed;
}

QString TransferWords::endStatus(bool upload, End end)
{
    switch (end) {
    case End::Complete:
        return upload ? tr("上传完成") : tr("下载完成");
    case End::Stopped:
        return upload ? tr("上传已停止：已收到的数据保留在本地，再按“上传”从停止处继续")
                      : tr("下载已停止：设备上的这条记录不完整，再次下载将从头开始");
    case End::LinkLost:
        return upload ? tr("连接断开，上传已中断：列表为断开前的记录，连接恢复后按“上传”从中断处继续")
                      : tr("连接断开，下载已中断：列表为断开前的记录，连接恢复后请重新下载");
    case End::Failed:
        // Failed leaves the switch for the wording below.
        break;
    }
    return upload ? tr("上传未完成：已收到的数据保留在本地，检查后再按“上传”从中断处继续")
                  : tr("下载未完成：设备上的这条记录不完整，检查后请重新下载");
}

TransferWords::Told TransferWords::ended(bool upload, End end, const QString& detail, bool resumable)
{
    // The detail is put on its own line only when there is some, so no blank line is left.
    const QString more = detail.isEmpty() ? QString() : QLatin1Char('\n') + detail;
    switch (end) {
    case End::Complete:
        return {upload ? tr("上传结果") : tr("下载结果"), (upload ? tr("上传完成!") : tr("下载完成!")) + more,
                Told::Information};
    case End::Stopped:
        // A stop the person asked for, with nothing new to say, is not shown.
        if (detail.isEmpty())
            return {};
        return {upload ? tr("上传结果") : tr("下载结果"), (upload ? tr("上传已停止。") : tr("下载已停止。")) + more,
                Told::Information};
    case End::LinkLost:
        // After a drop, a download is always to be downloaded again; an upload resumes only when
        // resumable, and is otherwise to be uploaded again.
        return {tr("连接断开"),
                (upload ? tr("与设备的连接已断开，上传已中断。") : tr("与设备的连接已断开，下载已中断。")) + more
                    + QLatin1Char('\n')
                    + (!upload ? tr("连接恢复后请重新下载。")
                       : resumable ? tr("已收到的数据保留在本地；连接恢复后按“上传”从中断处继续。")
                                   : tr("连接恢复后可重新上传。")),
                Told::Error};
    case End::Failed:
        break;
    }
    // A failed upload keeps the same resumable choice as a drop; a failed download always asks for
    // a new download.
    return {tr("传输错误"),
            (upload ? tr("上传数据错误，上传已终止!") : tr("下载数据错误，下载已终止!")) + more + QLatin1Char('\n')
                + (!upload     ? tr("设备上的这条记录未下载完整，请检查后重新下载。")
                   : resumable ? tr("已收到的数据保留在本地，检查后再按“上传”从中断处继续。")
                               : tr("请检查后重新上传。")),
            Told::Error};
}

QString TransferWords::copyReplaced()
{
    return tr("已替换本地原有的副本。");
}

QString TransferWords::copyKept(const QString& name)
{
    return tr("记录 %1 本地原有的完整副本保持不变，仍可使用。").arg(name);
}

QString TransferWords::replaceStoppedStatus()
{
    return tr("重新上传已停止，本地原有的完整副本保持不变");
}

QString TransferWords::replaceStopped()
{
    return tr("重新上传已停止。");
}
