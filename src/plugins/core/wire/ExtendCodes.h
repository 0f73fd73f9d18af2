#pragma once

#include <QMetaType>
#include <QtGlobal>

// Command codes of the extension protocol (one byte on the wire). Requests and their replies
// share a code; 193 is the instrument's report that a command failed. Codes 17 and 18 carry
// what runs and whether it starts or stops, the same bytes in requests and replies.
enum COST : quint8 {
    COST_GetStatus = 0,
    COST_Playback = 17,
    COST_Record = 18,
    COST_GetVolume = 19,
    COST_GetRecords = 20,
    COST_DeleteRecord = 21,
    COST_DeviceCheck = 22,
    COST_SetPower = 23,
    COST_SetIp = 24,
    COST_Format = 25,
    COST_GetPulse = 33,
    COST_GetLeapSecond = 34,
    COST_SetPulse = 35,
    COST_GetEphComposite = 49,
    COST_GetEphCivil = 65,
    COST_GetEphMilitary = 66,
    COST_CmdError = 193,
};
Q_DECLARE_METATYPE(COST)

enum ExtendRunKind : quint8 { ExtendPlayback = 0xAA, ExtendForwarding = 0x11 };
enum ExtendRunAction : quint8 { ExtendStart = 0xFF, ExtendStop = 0x00 };
