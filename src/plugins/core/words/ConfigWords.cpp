/*
 * Turns the outcome of a configuration write, a read, a custom-band save or a network change into
 * a title, a text and a severity for the pages to show. Each method that takes a notice switches
 * on its outcome. Any outcome a method does not word falls to default and returns an empty Told.
 * The refused and not-sent helpers take no notice, since nothing reached the instrument.
 * networkChangeTaken and networkChange read the same late result, so the page follows the address
 * exactly when the text says it was accepted.
 */
#include "ConfigWords.h"

ConfigWords::Told ConfigWords::write(const ReplyNotice& n, bool stored, const QString& what, const QString& value)
{
    // For an answer in time or a late one, `stored` alone picks information or error. With no
    // answer, or with an unreadable one, the result cannot be known, so it is only a warning.
    switch (n.outcome) {
    case ReplyOutcome::InTime:
        if (stored)
            return {tr("设置成功"), tr("%1已设置为 %2").arg(what, value), Told::Information};
        return {tr("%1设置失败").arg(what), tr("设备拒绝了%1的设置").arg(what), Told::Error};
    case ReplyOutcome::Late:
        // Its own answer, after its wait: never an earlier write's nor a later one's.
        if (stored)
            return {tr("设置成功"), tr("设备在超时后确认：%1已设置为 %2").arg(what, value), Told::Information};
        return {tr("%1设置失败").arg(what), tr("设备在超时后拒绝了%1的设置").arg(what), Told::Error};
    case ReplyOutcome::Unknown:
        return {tr("%1设置结果未知").arg(what), tr("设备未应答，无法确定%1是否已设置为 %2").arg(what, value),
                Told::Warning};
    case ReplyOutcome::Malformed:
        return {tr("%1设置结果未知").arg(what), tr("设备应答不完整，无法确定%1是否已设置为 %2").arg(what, value),
                Told::Warning};
    // Any other outcome, such as a time-out, is told nothing: an empty Told.
    default:
        return {};
    }
}

ConfigWords::Told ConfigWords::writeRefused(const QString& what)
{
    return {tr("%1未发送").arg(what), tr("上一项设置仍在等待设备确认，本次设置未发送"), Told::Warning};
}

ConfigWords::Told ConfigWords::writeNotSent(const QString& what)
{
    return {tr("%1未发送").arg(what), tr("网络发送失败"), Told::Error};
}

ConfigWords::Told ConfigWords::read(const ReplyNotice& n, const QString& what, const QString& shown)
{
    switch (n.outcome) {
    // A late read is shown just like one in time. Otherwise the page keeps the earlier value and
    // the text says so.
    case ReplyOutcome::InTime:
    case ReplyOutcome::Late:
        return {tr("读取完成"), tr("%1：%2").arg(what, shown), Told::Information};
    case ReplyOutcome::Unknown:
        return {tr("%1读取失败").arg(what), tr("设备未应答，显示的仍是之前的%1").arg(what), Told::Warning};
    case ReplyOutcome::Malformed:
        // It answered, with something that cannot be read.
        return {tr("%1读取失败").arg(what), tr("设备应答无法读取，显示的仍是之前的%1").arg(what), Told::Warning};
    default:
        return {};
    }
}

ConfigWords::Told ConfigWords::readRefused(const QString& what)
{
    return {tr("%1未读取").arg(what), tr("上一次读取仍在等待设备应答"), Told::Warning};
}

ConfigWords::Told ConfigWords::customBands(const ReplyNotice& n, bool stored)
{
    switch (n.outcome) {
    case ReplyOutcome::InTime:
    // Answers in time and late ones are worded alike here.
    case ReplyOutcome::Late:
        if (stored)
            // The bands are read at start: they take effect once both have restarted.
            return {tr("保存成功"),
                    tr("自定义频段保存修改成功，设备和控制软件都重启后生效。\n"
                       "本软件不能重启设备：请给设备断电后重新上电，再重新启动本软件。"),
                    Told::Information};
        return {tr("保存失败"), tr("自定义频段保存修改失败，请重试"), Told::Error};
    case ReplyOutcome::Unknown:
        return {tr("保存结果未知"), tr("设备未应答，无法确定自定义频段是否已保存，请重试"), Told::Warning};
    case ReplyOutcome::Malformed:
        return {tr("保存结果未知"), tr("设备应答无法读取，无法确定自定义频段是否已保存，请重试"), Told::Warning};
    default:
        return {};
    }
}

ConfigWords::Told ConfigWords::customBandsNotSent()
{
    return {tr("保存失败"), tr("自定义频段保存修改未发送，请重试"), Told::Error};
}

ConfigWords::Told ConfigWords::networkChange(const ReplyNotice& n, const QString& address)
{
    // Nothing the instrument can be asked says which address it took.
    switch (n.outcome) {
    // InTime has no case and falls to default with an empty Told. A positive result() counts as
    // the address accepted.
    case ReplyOutcome::Late:
        if (n.result() > 0)
            return {tr("提示"), tr("设备在超时后接受了地址 %1，重启设备后生效").arg(address), Told::Information};
        return {tr("修改设备IP失败"), tr("设备在超时后拒绝了地址 %1，设备地址的配置未更改").arg(address),
                Told::Warning};
    case ReplyOutcome::Unknown:
        return {tr("修改设备IP"), tr("%1：设备未应答，设备地址的配置未更改").arg(address), Told::Warning};
    case ReplyOutcome::Malformed:
        return {tr("修改设备IP"),
                tr("设备应答不完整，无法确定设备是否接受了地址 %1。设备地址的配置未更改").arg(address), Told::Warning};
    default:
        return {};
    }
}

bool ConfigWords::networkChangeTaken(const ReplyNotice& n)
{
    // This is the same test as the Late branch of networkChange, so the PC follows the address
    // exactly when that text says it was accepted.
    return n.outcome == ReplyOutcome::Late && n.result() > 0;
}

ConfigWords::Told ConfigWords::networkChanged()
{
    return {tr("提示"), tr("修改设备IP成功，重启设备后生效"), Told::Information};
}

ConfigWords::Told ConfigWords::networkChangeRefused(const QString& reason)
{
    return {tr("修改设备IP"), ReplyWords::refusedWhileOpen(reason), Told::Warning};
}

ConfigWords::Told ConfigWords::networkChangeNotSent()
{
    return {tr("修改设备IP失败"), tr("网络发送失败，设备地址的配置未更改"), Told::Error};
}
