/*
 * Supplies the fixed status texts of the control link, the names of requests that no other unit
 * words, and the message that lists the requests a drop or a hang left unconfirmed.
 * changedDuringDrop returns a LogText rather than a QString, so the same line serves both the log
 * and the person.
 */
#include "LinkWords.h"

#include "RunWords.h"

QString LinkWords::connecting()
{
    return tr("正在连接设备…");
}

QString LinkWords::awaitingAnswer()
{
    return tr("设备网络已连接，等待设备应答…");
}

QString LinkWords::notAnswering()
{
    return tr("设备无应答：网络连接仍在，设备不回复心跳");
}

QString LinkWords::notAnsweringState()
{
    return tr("无应答");
}

QString LinkWords::notAnsweringNotice()
{
    return tr("设备无应答：需要设备的功能已停用，等待设备恢复应答");
}

QString LinkWords::ownLinkNote()
{
    return tr("控制链路：设备无应答。本面板经扩展协议单独通信，请求照常发送，设备未应答时按超时告知");
}

QString LinkWords::networkChange()
{
    return tr("修改设备IP");
}

QString LinkWords::selfCheck()
{
    return tr("设备自检");
}

QString LinkWords::settingWrite()
{
    return tr("设备参数设置");
}

QString LinkWords::unsentDelete(const QString& recordName)
{
    return tr("删除记录 %1（未发送）").arg(recordName);
}

QString LinkWords::cutTitle(bool hung)
{
    return hung ? tr("设备无应答") : tr("连接断开");
}

QString LinkWords::cutText(const QStringList& requests, bool hung)
{
    const QString list = requests.join(QLatin1Char('\n'));
    // Requests are listed one per line; `hung` only picks the wording.
    return hung ? tr("设备无应答，连接已断开，以下操作未得到设备确认:\n%1").arg(list)
                : tr("连接断开，以下操作未得到设备确认:\n%1").arg(list);
}

LogText LinkWords::changedDuringDrop(SystemState held, SystemState reported)
{
    const char* run = nullptr;
    // A run state held at the drop is named as ended. Any other held state falls through to the
    // reported state.
    switch (held) {
    case SystemState::Collecting:
        run = QT_TR_NOOP("采集");
        break;
    case SystemState::Playback:
        run = QT_TR_NOOP("回放");
        break;
    case SystemState::Forwarding:
        run = QT_TR_NOOP("转发");
        break;
    case SystemState::Uploading:
        run = QT_TR_NOOP("上传");
        break;
    case SystemState::Downloading:
        run = QT_TR_NOOP("下载");
        break;
    case SystemState::Regenerating:
        run = QT_TR_NOOP("再生");
        break;
    default:
        break;
    }
    if (run)
        return LogText("LinkWords", QT_TR_NOOP("连接断开期间%1已结束")).arg(LogText("LinkWords", run));
    const char* state = RunWords::stateSource(reported);
    return LogText("LinkWords", QT_TR_NOOP("连接断开期间设备状态已变为%1"))
        .arg(state ? LogText("RunWords", state) : LogText());
}

QString LinkWords::changedDuringDropTitle()
{
    // Shown once the link is back: the title says so.
    return tr("连接已恢复");
}
