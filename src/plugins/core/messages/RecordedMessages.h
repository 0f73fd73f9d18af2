#pragma once

#include "core_global.h"

#include "AttenuationData.h"
#include "CalibrationData.h"
#include "Freq_Num.h"
#include "GetRecordListMsg.h"
#include "MessagePort.h"
#include "RecordEx.h"
#include "ReplyOwner.h"

#include <QList>
#include <QObject>
#include <QString>

// The RecordedManager message type: the record list, a record's description (binary or as
// settings text), the changes of the records (delete, delete all, remark) and three calibration
// requests that travel under this type. A change's answer is one result byte (0 success, 1
// failure, 2 not found; for delete all, not 0 success), taken at the desk; a change nobody here
// asked for has the list fetched again (RecordsChangedUnasked). A change that ran out of its wait
// is checked by the record list with its descriptions (RecordCheckNeeded, then `listIn`). The
// list's answer is a u32 count, then per record its name and change stamp: one record 1704110400
// changed at 9 is 01 00 00 00 40 a9 92 65 09 00 00 00.
class CORE_EXPORT RecordedMessages : public QObject
{
    Q_OBJECT
public:
    explicit RecordedMessages(MessagePort& port, QObject* parent = nullptr);

    // The list of every record with its change stamp; true when it went out and waits for its
    // answer (not while a list request is open).
    bool RecordListCmd(const ReplyOwner& owner);
    // Each takes a sequence number and goes out only while the link is up.
    void FindRecordInfoCmd(uint name);
    void FindRecordExInfoCmd(uint name);
    // These two return true when the request went out and waits for its result.
    bool DeleteRecordInfoCmd(uint name, const ReplyOwner& owner);
    bool ChangeRecordNoteCmd(uint name, const QString& note, const ReplyOwner& owner);
    void GetFreqParameterCmd(uchar first, Freq_Num freq, uchar third);
    void ParamCalibrationCmd(Msg_Cmd cmd, CalibrationData data);
    void ParamCalibrationCmd(Msg_Cmd cmd, AttenuationData data);

    void parse(uchar cmd, const uchar* payload, uint length);

    // The verifier of the record check: a list answer is read when its count matches its length.
    static bool readsList(const QByteArray& list);
    // The record check's question: the list, with descriptions, is to be fetched.
    void askCheck();
    // The list asked for the check came with its descriptions: the record changes it settles are
    // judged by it (RecordCheck) and their owners told the finding. Returns the records it shows
    // deleted.
    QList<quint32> listIn(const QList<RecordEx>& records);
    // That list's descriptions did not all come: the changes it was to settle are unknown for now
    // and checked again.
    void listFailed();
    // The link rose or fell: no list answered on it settles anything any more.
    void forgetList() { m_listAnsweredAt = 0; }

signals:
    void RecordListMsg(GetRecordListMsg list);
    void DeleteAllRecordSuccess(bool ok);
    void QueryRecordInfo(uchar result, RecordEx data);
    void DeleteRecordSuccess(uchar result);
    void ChangeRecordNoteSuccess(uchar result);
    // The instrument reported a change of its records that this PC did not ask for.
    void RecordsChangedUnasked();
    void RecordCheckNeeded();

private:
    // True when a change's answer came in time and can be read; a change nobody asked for has the
    // list fetched again.
    bool changeAsked(uchar cmd, uint length);
    void parseList(uchar cmd, const uchar* payload, uint length);
    bool readable(uchar cmd, uint length);
    void parseInformation(uchar cmd, const uchar* payload, uint length);
    void parseExInformation(uchar cmd, const uchar* payload, uint length);

    MessagePort& m_port;
    // The place of the record list, answered in time, whose descriptions the record check waits for.
    quint64 m_listAnsweredAt = 0;
};
