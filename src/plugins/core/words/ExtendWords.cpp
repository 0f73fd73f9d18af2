/*
 * Names the extension link's requests and run states, and builds the title, text and severity
 * shown for each outcome. requestName supplies the titles of settledByState and lateValue, and
 * stateWord maps a reported mode through RunWords. The answer methods pick their wording from the
 * result and kind codes, and any code they do not know is told as an error. Two file-local helpers
 * build the common information box and error box.
 */
#include "ExtendWords.h"

#include "ExtendCodes.h"
#include "RunWords.h"
#include "SystemState.h"

QString ExtendWords::stateWord(int mode)
{
    // Only 0 to 255 are cast to SystemState; -1 or 256 give an empty word.
    return mode < 0 || mode > 0xFF ? QString() : RunWords::stateWord(SystemState(mode));
}

QString ExtendWords::requestName(quint8 code)
{
    switch (code) {
    case COST_Format:
        return tr("格式化");
    case COST_Record:
        return tr("采集");
    case COST_Playback:
        return tr("转发/回放");
    case COST_SetIp:
        return tr("修改IP");
    case COST_SetPulse:
        return tr("对时脉冲设置");
    case COST_GetStatus:
        return tr("获取设备状态");
    case COST_GetVolume:
        return tr("获取硬盘容量");
    case COST_GetRecords:
        return tr("获取记录列表");
    case COST_DeviceCheck:
        return tr("自检");
    case COST_GetPulse:
        return tr("获取对时脉冲");
    case COST_GetLeapSecond:
        return tr("获取闰秒标识");
    case COST_GetEphComposite:
    case COST_GetEphCivil:
    case COST_GetEphMilitary:
        // The three ephemeris queries share one name.
        return tr("获取星历数据");
    default:
        // An unknown code is named by its decimal value, so 200 gives "200".
        return QString::number(code);
    }
}

ExtendWords::Told ExtendWords::refused(const QString& reason)
{
    return {tr("命令未发送"), ReplyWords::refusedWhileOpen(reason), Told::Warning};
}

ExtendWords::Told ExtendWords::stateShown()
{
    return {tr("提示"), tr("通信成功"), Told::Information};
}

namespace {
ExtendWords::Told information(const QString& text)
{
    return {ExtendWords::tr("提示"), text, ExtendWords::Told::Information};
}
ExtendWords::Told error(const QString& title, const QString& text)
{
    return {title, text, ExtendWords::Told::Error};
}
} // namespace

ExtendWords::Told ExtendWords::addressSet()
{
    return information(tr("修改IP成功，设备重启后生效。\n本软件不能重启设备：请给设备断电后重新上电。"));
}

ExtendWords::Told ExtendWords::formatted()
{
    return information(tr("格式化成功"));
}

ExtendWords::Told ExtendWords::pulseSet(quint64 width, quint16 count)
{
    return {tr("设置成功"), tr("对时脉冲设置成功\n宽度:%1 个数:%2").arg(width).arg(count), Told::Information};
}

ExtendWords::Told ExtendWords::recordAnswered(quint8 result, quint32 name)
{
    if (result == ExtendStart)
        return information(tr("启动采集成功，记录编号:%1").arg(name));
    if (result == ExtendStop)
        return information(tr("停止采集成功"));
    // A result that is neither start nor stop is an error.
    return error(tr("采集错误"), tr("未知的采集响应结果"));
}

ExtendWords::Told ExtendWords::runAnswered(quint8 kind, quint8 result, quint32 name)
{
    const bool start = result == ExtendStart, stop = result == ExtendStop;
    // The kind is checked before the result, so an unknown kind is a mode error whatever the
    // result is.
    if (kind == ExtendPlayback) {
        if (start)
            return information(tr("启动回放成功，记录编号:%1").arg(name));
        if (stop)
            return information(tr("停止回放成功"));
        return error(tr("回放错误"), tr("未知的回放响应结果"));
    }
    if (kind == ExtendForwarding) {
        if (start)
            return information(tr("启动转发成功"));
        if (stop)
            return information(tr("停止转发成功"));
        return error(tr("转发错误"), tr("未知的转发响应结果"));
    }
    return error(tr("转发回放错误"), tr("未知的设备模式"));
}

ExtendWords::Told ExtendWords::settledByState(quint8 code, int mode, bool unreadable)
{
    const QString state = stateWord(mode);
    // This is information, not a warning: the state report settled what the missing or short
    // answer left open.
    return {requestName(code),
            unreadable ? tr("设备应答不完整，已查询设备状态：%1").arg(state)
                       : tr("设备未及时应答，已查询设备状态：%1").arg(state),
            Told::Information};
}

ExtendWords::Told ExtendWords::unknown(const QString& request, bool unreadable)
{
    return {request,
            unreadable ? tr("%1：设备应答不完整，结果未知").arg(request) : tr("%1：设备未应答，结果未知").arg(request),
            Told::Warning};
}

ExtendWords::Told ExtendWords::lateValue(quint8 code)
{
    const QString name = requestName(code);
    // The title is the request name, so an unknown code is shown as its number.
    return {name, tr("%1：设备在超时后应答，显示的是该应答").arg(name), Told::Information};
}
