/*
 * Sends the start, stop and keep-alive requests of record uploads and downloads, each awaited at
 * the port with its card and owner, and reads their one-byte results. parse takes the open request
 * each answer belongs to at the desk; a start answer with nothing open is reported through
 * StartAnswerUntaken. Only answers that came in time and hold at least one byte reach the second
 * switch that emits a result. Every other command of this type is ignored.
 */
#include "UploadDownloadMessages.h"

#include "FileLogger.h"
#include "FrameBytes.h"
#include "ReplyDesk.h"

#include <QDateTime>
#include <QDebug>

UploadDownloadMessages::UploadDownloadMessages(MessagePort& port, QObject* parent)
    : QObject(parent)
    , m_port(port)
{}

namespace {
QString recordTimeText(uint name)
{
    // The record's name is seconds since the epoch, shown in local time; name 0 in a UTC zone
    // gives 19700101000000.
    return QDateTime::fromSecsSinceEpoch(qint64(name)).toString(QStringLiteral("yyyyMMddhhmmss"));
}
} // namespace

void UploadDownloadMessages::StartUploadCmd(int card, uint name, uint firstBlock, uint pcAddress, ushort pcPort,
                                            uint blockSize, const ReplyOwner& owner)
{
    QByteArray payload;
    // The payload is 18 bytes: name, block size, first block, PC address, then the 2-byte PC port.
    payload.append(FrameBytes::u32(name));
    payload.append(FrameBytes::u32(blockSize));
    payload.append(FrameBytes::u32(firstBlock));
    payload.append(FrameBytes::u32(pcAddress));
    payload.append(FrameBytes::u16(pcPort));
    if (!m_port.sendAwaited(Msg_Type::UploadDownload, Msg_Cmd::StartUpload, payload, uchar(card), owner))
        return;
    // Logged only when the request went out.
    FileLogger::LogMessage(FileLogger::Info,
                           QT_TRANSLATE_NOOP("FileLogger", "记录上传[Card:%1 Port:%2][%3 (%4) , %5 * %6]"), card,
                           pcPort, name, recordTimeText(name), firstBlock, blockSize);
}

void UploadDownloadMessages::StopUpload(int card, const ReplyOwner& owner)
{
    m_port.sendAwaited(Msg_Type::UploadDownload, Msg_Cmd::StopUpload, QByteArray(), uchar(card), owner);
}

void UploadDownloadMessages::TransferHeartbeatCmd(bool uploading)
{
    // The flag picks the upload or download keep-alive; both answers end in
    // AckUploadingOrDownloading.
    m_port.sendAwaited(Msg_Type::UploadDownload, uploading ? Msg_Cmd::UploadingAck : Msg_Cmd::DownloadingAck,
                       QByteArray());
}

void UploadDownloadMessages::sendStartDownload(Msg_Cmd cmd, int card, uint name, uint blockSize, bool freshStart,
                                               uint pcAddress, ushort pcPort, const QByteArray& record,
                                               const ReplyOwner& owner)
{
    QByteArray payload;
    // 15 fixed bytes (4 + 4 + 1 + 4 + 2) come before the record's bytes.
    payload.reserve(15 + record.size());
    payload.append(FrameBytes::u32(name));
    payload.append(FrameBytes::u32(blockSize));
    payload.append(char(freshStart ? 1 : 0));
    payload.append(FrameBytes::u32(pcAddress));
    payload.append(FrameBytes::u16(pcPort));
    payload.append(record);
    m_port.sendAwaited(Msg_Type::UploadDownload, cmd, payload, uchar(card), owner);
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "记录下载[Card:%1 Port:%2][%3 (%4) , %5]"),
                           card, pcPort, name, recordTimeText(name), blockSize);
    qDebug() << "StartDownloadCmd" << card << name;
}

void UploadDownloadMessages::StartDownloadCmd(int card, uint name, uint blockSize, bool freshStart, uint pcAddress,
                                              ushort pcPort, Record record, const ReplyOwner& owner)
{
    // The plain record is sent in its Serialize form, the extended one (StartDownloadRecordExCmd)
    // through toByteArray; both share one layout before it.
    sendStartDownload(Msg_Cmd::StartDownload, card, name, blockSize, freshStart, pcAddress, pcPort, record.Serialize(),
                      owner);
}

void UploadDownloadMessages::StartDownloadRecordExCmd(int card, uint name, uint blockSize, bool freshStart,
                                                      uint pcAddress, ushort pcPort, const RecordEx& record,
                                                      const ReplyOwner& owner)
{
    sendStartDownload(Msg_Cmd::StartDownloadRecordEx, card, name, blockSize, freshStart, pcAddress, pcPort,
                      record.toByteArray(), owner);
}

void UploadDownloadMessages::StopDownload(int card, const ReplyOwner& owner)
{
    m_port.sendAwaited(Msg_Type::UploadDownload, Msg_Cmd::StopDownload, QByteArray(), uchar(card), owner);
}

void UploadDownloadMessages::parse(uchar cmd, const uchar* payload, uint length)
{
    // Every answer here is one result byte; an empty payload is passed to the desk as malformed.
    const bool malformed = length < 1;
    // Every reply of this type answers a start, stop or heartbeat of a transfer of this PC.
    switch (Msg_Cmd(cmd)) {
    case Msg_Cmd::StartUpload:
    case Msg_Cmd::StopUpload:
    case Msg_Cmd::StartDownload:
    case Msg_Cmd::StartDownloadRecordEx:
    case Msg_Cmd::StopDownload:
    case Msg_Cmd::UploadingAck:
    case Msg_Cmd::DownloadingAck: {
        const ReplyDesk::Taken taken =
            m_port.desk().answer(quint8(Msg_Type::UploadDownload), cmd, OpenRequests::Match(), malformed);
        const bool start = Msg_Cmd(cmd) == Msg_Cmd::StartUpload || Msg_Cmd(cmd) == Msg_Cmd::StartDownload
                        || Msg_Cmd(cmd) == Msg_Cmd::StartDownloadRecordEx;
        // Told even when the answer is malformed, so a start answer without a waiting request
        // still reaches its listeners.
        if (start && taken.answer == OpenRequests::Answer::None)
            emit StartAnswerUntaken(Msg_Cmd(cmd) == Msg_Cmd::StartUpload);
        // Late, unasked and malformed answers end here, so payload[0] below always exists.
        if (taken.answer != OpenRequests::Answer::InTime || malformed)
            return;
        break;
    }
    default:
        return;
    }
    const uchar b = payload[0];
    switch (Msg_Cmd(cmd)) {
    case Msg_Cmd::StartUpload:
        qDebug() << "Msg_Cmd::StartUpload" << b;
        // The start-upload result goes on as the raw byte; the other results are read as nonzero
        // success.
        emit StartUploadRecord(b);
        break;
    case Msg_Cmd::StopUpload:
        qDebug() << "Msg_Cmd::StopUpload" << b;
        if (b != 0)
            emit StopUploadRecord();
        else
            FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "停止上传失败"));
        break;
    case Msg_Cmd::StartDownload:
    case Msg_Cmd::StartDownloadRecordEx:
        // Both download starts share one signal, so the two kinds cannot be told apart by their
        // listeners.
        emit StartDownlaodRecord(b != 0);
        break;
    case Msg_Cmd::StopDownload:
        if (b != 0)
            emit StopDownloadRecord();
        else
            FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "停止下载失败"));
        break;
    case Msg_Cmd::UploadingAck:
    case Msg_Cmd::DownloadingAck:
        if (b != 0)
            emit AckUploadingOrDownloading();
        else
            FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "正在上传/下载回包错误"));
        break;
    default:
        break;
    }
}
