#pragma once

#include "core_global.h"

#include "MessagePort.h"
#include "Record.h"
#include "RecordEx.h"
#include "ReplyOwner.h"

#include <QObject>

// The UploadDownload message type: the start and stop of a record transfer on one card (counted
// from 1, in the header's card byte) and the transfer heartbeat's answers. Every answer of this
// type answers a request of a transfer of this PC and is taken at the desk; one byte of result
// (not 0: success, but for a start of upload, where 0 is success). A start of upload of record
// 1704110400 from block 5 in blocks of 2 MiB to 127.0.0.1:6002 carries
//   40 a9 92 65 | 02 00 00 00 | 05 00 00 00 | 01 00 00 7f | 72 17
class CORE_EXPORT UploadDownloadMessages : public QObject
{
    Q_OBJECT
public:
    explicit UploadDownloadMessages(MessagePort& port, QObject* parent = nullptr);

    void StartUploadCmd(int card, uint name, uint firstBlock, uint pcAddress, ushort pcPort, uint blockSize,
                        const ReplyOwner& owner);
    void StopUpload(int card, const ReplyOwner& owner);
    void StartDownloadCmd(int card, uint name, uint blockSize, bool freshStart, uint pcAddress, ushort pcPort,
                          Record record, const ReplyOwner& owner);
    void StartDownloadRecordExCmd(int card, uint name, uint blockSize, bool freshStart, uint pcAddress, ushort pcPort,
                                  const RecordEx& record, const ReplyOwner& owner);
    void StopDownload(int card, const ReplyOwner& owner);
    // The transfer heartbeat, while uploading (command 7) or downloading (8), without payload;
    // its answer is AckUploadingOrDownloading.
    void TransferHeartbeatCmd(bool uploading);

    void parse(uchar cmd, const uchar* payload, uint length);

signals:
    void StartUploadRecord(uchar result);
    void StartDownlaodRecord(bool ok);
    void StopUploadRecord();
    void StopDownloadRecord();
    void AckUploadingOrDownloading();
    // An answer to a transfer start (upload when `upload`) that no open request took: a stray, or
    // a start answer still owed since its request's wait ran out.
    void StartAnswerUntaken(bool upload);

private:
    void sendStartDownload(Msg_Cmd cmd, int card, uint name, uint blockSize, bool freshStart, uint pcAddress,
                           ushort pcPort, const QByteArray& record, const ReplyOwner& owner);

    MessagePort& m_port;
};
