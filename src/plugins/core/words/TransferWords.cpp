#include "TransferWords.h"

#include "RecordCheck.h"
#include "StartAttribution.h"

#include <QStringList>

#include <algorithm>

QString TransferWords::failedTitle(bool upload)
{
    return upload ? tr("上传记录失败") : tr("下载记录失败");
}

TransferWords::Told TransferWords::notStarted(bool upload, UpDownLoadAssist::StartRefusal why)
{
    using Refusal = UpDownLoadAssist::StartRefusal;
    // Only a download reads a local data file.
    const QString text = why == Refusal::Busy ? tr("上一次传输尚未结束，请待其结束后再试")
                       : !upload && why == Refusal::DataShort ? tr("本地数据文件不完整，未下载")
                                                              : tr("传输初始化失败");
    return {failedTitle(upload), text, Told::Error};
}

QString TransferWords::timedOut()
{
    return tr("设备未及时应答，正在核对各采集卡是否连接");
}

QString TransferWords::running(bool upload)
{
    return upload ? tr("启动上传成功，上传中...") : tr("启动下载成功，下载中...");
}

bool TransferWords::refused(const QVector<int>& answers)
{
    return std::any_of(answers.cbegin(), answers.cend(), StartAttribution::isRefusal);
}

TransferWords::Told TransferWords::startFailed(bool upload, const QVector<int>& answers, bool timedOut, bool running)
{
    // A card that refused stops the others; one that only did not connect leaves them running.
    const bool refused = TransferWords::refused(answers);
    const bool silent = !refused && timedOut;
    // Every card answered, and one that accepted never connected.
    const bool unconnected = !refused && answers.contains(UpDownLoadAssist::kStartNeverConnected)
                          && !answers.contains(UpDownLoadAssist::kStartNotConnected);
    QStringList lines{refused       ? tr("设备上报失败")
                      : unconnected ? tr("设备已接受启动，但采集卡未连接")
                      : silent      ? tr("设备响应超时，已按各采集卡是否连接核对")
                                    : tr("设备应答无法确认，已按各采集卡是否连接核对")};
    for (int i = 0; i < answers.size(); ++i) {
        const int card = i + 1;
        switch (answers.at(i)) {
        case 0:
            // The other cards may have moved all their blocks by the time the last card is told.
            lines << (refused    ? tr("采集卡 %1：已接受，已通知其停止").arg(card)
                      : !running ? tr("采集卡 %1：已连接").arg(card)
                      : upload   ? tr("采集卡 %1：已连接，上传中").arg(card)
                                 : tr("采集卡 %1：已连接，下载中").arg(card));
            break;
        case UpDownLoadAssist::kStartNotConnected:
            lines << (upload ? tr("采集卡 %1：未连接，未上传").arg(card) : tr("采集卡 %1：未连接，未下载").arg(card));
            break;
        case UpDownLoadAssist::kStartNeverConnected:
            lines << (upload ? tr("采集卡 %1：已接受启动，但未连接，未上传").arg(card)
                             : tr("采集卡 %1：已接受启动，但未连接，未下载").arg(card));
            break;
        case 1:
            lines << tr("采集卡 %1：启动失败").arg(card);
            break;
        case 2:
            lines << tr("采集卡 %1：未找到记录").arg(card);
            break;
        case UpDownLoadAssist::kStartAwaited:
            lines << tr("采集卡 %1：尚未应答，结果未知").arg(card);
            break;
        default:
            lines << tr("采集卡 %1：未应答").arg(card);
            break;
        }
    }
    const QString title = refused ? (upload ? tr("启动上传失败") : tr("启动下载失败")) : failedTitle(upload);
    return {title, lines.join(QLatin1Char('\n')), Told::Warning};
}

QString TransferWords::rebuildingFingerprints()
{
    return tr("正在核对本地已有的数据（重建数据块指纹），可随时停止");
}

TransferWords::Told TransferWords::leftoversSettled(const QVector<LocalRecordStore::SettledLeftover>& settled)
{
    QStringList lines;
    for (const LocalRecordStore::SettledLeftover& s : settled) {
        if (s.what == LocalRecordStore::Leftover::None)
            continue;
        const QString name = RecordCheck::nameText(s.id);
        lines << (s.what == LocalRecordStore::Leftover::CopyRestored
                      ? tr("记录 %1 上次替换本地副本时被中断，原来的完整副本已恢复。").arg(name)
                      : tr("记录 %1 上次替换本地副本时被中断，当时替换已完成，留下的旧副本已删除。").arg(name));
    }
    return lines.isEmpty() ? Told() : Told{tr("本地记录已整理"), lines.join(QLatin1Char('\n')), Told::Information};
}

QStringList TransferWords::cardLines(const QVector<int>& cards, const QVector<LogText>& reasons)
{
    QStringList lines;
    for (int i = 0; i < cards.size() && i < reasons.size(); ++i)
        lines << tr("采集卡 %1：%2").arg(cards.at(i) + 1).arg(reasons.at(i).translated());
    return lines;
}

TransferWords::Told TransferWords::cannotBeProved(const QVector<int>& cards, const QVector<LogText>& reasons)
{
    QStringList lines = cardLines(cards, reasons);
    lines << tr("这两次上传都在同一处回退，再次上传也不会有进展；已收到的数据保留在本地，请检查采集卡后再上传。");
    return {tr("上传数据无法确认"), lines.join(QLatin1Char('\n')), Told::Error};
}

TransferWords::Told TransferWords::restartedFromZero(const QVector<int>& cards, const QVector<LogText>& reasons)
{
    QStringList lines = cardLines(cards, reasons);
    lines << tr("续传时采集卡重新发送的上一块数据与本地保存的不同，本地保存的该采集卡数据不可信，已丢弃并从头上传。");
    return {tr("本地数据已重新上传"), lines.join(QLatin1Char('\n')), Told::Warning};
}
