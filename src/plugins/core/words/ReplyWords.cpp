/*
 * Builds the translated texts a person reads about a request that waits on the instrument, each
 * from a tr() source string with its arguments filled in by arg(). Titles and texts are separate
 * functions, so callers pair them into a Told; corrected() is the only one here that builds the
 * Told itself.
 */
#include "ReplyWords.h"

#include <QDateTime>

QString ReplyWords::timedOut()
{
    return tr("设备未及时应答，正在核对…");
}

QString ReplyWords::refusedWhileOpen(const QString& reason)
{
    return tr("上一次请求尚未结束（%1），本次未发送").arg(reason);
}

QString ReplyWords::pressed(const QString& what, qint64 sentAt)
{
    // Only the local wall-clock time of sentAt is kept, so two presses at the same second on
    // different days read alike: "18:50:12 按下的启动回放".
    return tr("%1 按下的%2").arg(QDateTime::fromMSecsSinceEpoch(sentAt).toString(QStringLiteral("hh:mm:ss")), what);
}

QString ReplyWords::ofPress(const QString& pressed, const QString& word)
{
    return tr("%1：%2").arg(pressed, word);
}

QString ReplyWords::pressNotDone(const QString& pressed, const QString& shown)
{
    return tr("%1未生效：设备未及时应答，核对时设备的状态：%2").arg(pressed, shown);
}

QString ReplyWords::lateRefused()
{
    return tr("设备在响应超时后报告失败");
}

QString ReplyWords::notSent()
{
    return tr("网络发送失败");
}

QString ReplyWords::stateCheckLostTitle()
{
    return tr("核对设备状态失败");
}

QString ReplyWords::stateCheckLost(const QString& request)
{
    return tr("未能获取设备状态，以下请求的结果未知：\n%1").arg(request);
}

QString ReplyWords::cutTitle()
{
    return tr("连接已断开");
}

QString ReplyWords::cut(const QString& request)
{
    return tr("%1：连接已断开，结果未知").arg(request);
}

QString ReplyWords::commandErrorTitle()
{
    return tr("命令执行失败");
}

QString ReplyWords::commandError()
{
    return tr("命令执行错误");
}

QString ReplyWords::correctedTitle()
{
    return tr("设备现况与此前告知不符");
}

ReplyWords::Told ReplyWords::corrected(const ReplyNotice& n)
{
    // The text is the notice's finding as it stands, and the Warning tone keeps this Told from
    // ever reading as empty.
    return {correctedTitle(), n.finding.text, Told::Warning};
}
