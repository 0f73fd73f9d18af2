/*
 * Words the outcomes of record changes (a delete, a remark, clearing all) and of the extension
 * panel's delete runs. Lines that are also logged come back as LogText or as untranslated source
 * strings under the RecordWords context, with %1 left for the caller to fill with the record. The
 * rest return translated text, or a Told whose severity follows the outcome. settled and clearAll
 * build on title and told, and the run helpers combine with restNotDeleted and unsent to say what
 * a run left unsent.
 */
#include "RecordWords.h"

QString RecordWords::title(RecordDoubt::Change change)
{
    // ClearAll leaves the switch, so it and any value outside the enum get the clear-all title.
    switch (change) {
    case RecordDoubt::Change::Delete:
        return tr("删除记录");
    case RecordDoubt::Change::Remark:
        return tr("修改记录备注");
    case RecordDoubt::Change::ClearAll:
        break;
    }
    return tr("清空所有记录");
}

QString RecordWords::checkLostTitle()
{
    return tr("核对记录失败");
}

LogText RecordWords::answered(RecordDoubt::Change change, int result)
{
    const bool remark = change == RecordDoubt::Change::Remark;
    // Result 0 is done, 1 refused and 2 no such record; any other value gives an empty LogText.
    // Only the remark wording for a missing record asks for a refresh.
    switch (result) {
    case 0:
        return LogText("RecordWords", remark ? QT_TRANSLATE_NOOP("RecordWords", "修改备注成功")
                                             : QT_TRANSLATE_NOOP("RecordWords", "删除记录成功"));
    case 1:
        return LogText("RecordWords", remark ? QT_TRANSLATE_NOOP("RecordWords", "修改备注失败")
                                             : QT_TRANSLATE_NOOP("RecordWords", "删除记录失败"));
    case 2:
        return LogText("RecordWords", remark ? QT_TRANSLATE_NOOP("RecordWords", "未找到指定记录，请刷新后重试")
                                             : QT_TRANSLATE_NOOP("RecordWords", "未找到指定记录"));
    default:
        return LogText();
    }
}

LogText RecordWords::late(RecordDoubt::Change change, bool done)
{
    if (change == RecordDoubt::Change::Remark)
        return LogText("RecordWords",
                       done ? QT_TRANSLATE_NOOP("RecordWords", "修改记录备注 %1：设备在超时后确认已修改")
                            : QT_TRANSLATE_NOOP("RecordWords", "修改记录备注 %1：设备在超时后报告未修改"));
    return LogText("RecordWords", done ? QT_TRANSLATE_NOOP("RecordWords", "删除记录 %1：设备在超时后确认已删除")
                                       : QT_TRANSLATE_NOOP("RecordWords", "删除记录 %1：设备在超时后报告未删除"));
}

LogText RecordWords::malformed(RecordDoubt::Change change)
{
    return LogText("RecordWords", change == RecordDoubt::Change::Remark
                                      ? QT_TRANSLATE_NOOP("RecordWords", "修改记录备注 %1：设备应答不完整，正在核对…")
                                      : QT_TRANSLATE_NOOP("RecordWords", "删除记录 %1：设备应答不完整，正在核对…"));
}

RecordWords::Told RecordWords::settled(RecordDoubt::Change change, const RecordDoubt::Finding& f, bool unreadable)
{
    // The severity follows the finding: a change the list shows as made is information, and one
    // not made is a warning.
    return {title(change), told(f, unreadable), f.done ? Told::Information : Told::Warning};
}

const char* RecordWords::shown(Shown shown)
{
    switch (shown) {
    case Shown::StillThere:
        return QT_TRANSLATE_NOOP("RecordWords", "%1 仍在设备上");
    case Shown::Deleted:
        return QT_TRANSLATE_NOOP("RecordWords", "%1 已删除");
    case Shown::NotThere:
        return QT_TRANSLATE_NOOP("RecordWords", "%1 不在设备上");
    case Shown::RemarkChanged:
        return QT_TRANSLATE_NOOP("RecordWords", "%1 备注已修改");
    case Shown::RemarkKept:
        return QT_TRANSLATE_NOOP("RecordWords", "%1 备注未修改");
    case Shown::Cleared:
        return QT_TRANSLATE_NOOP("RecordWords", "所有记录已清空");
    case Shown::Left:
        break;
    }
    // Left, and any value outside the enum, give the count of records still there.
    return QT_TRANSLATE_NOOP("RecordWords", "设备上仍有 %1 条记录");
}

const char* RecordWords::asked(RecordDoubt::Change change)
{
    switch (change) {
    case RecordDoubt::Change::Delete:
        return QT_TRANSLATE_NOOP("RecordWords", "删除记录 %1");
    case RecordDoubt::Change::Remark:
        return QT_TRANSLATE_NOOP("RecordWords", "修改记录备注 %1");
    case RecordDoubt::Change::ClearAll:
        break;
    }
    return QT_TRANSLATE_NOOP("RecordWords", "清空所有记录");
}

QString RecordWords::told(const RecordDoubt::Finding& finding, bool unreadable)
{
    // With no list, nothing is known of the change, so the text only lists the requests whose
    // result is unknown.
    if (!finding.known)
        return tr("未能获取记录列表，以下请求的结果未知：\n%1").arg(finding.text);
    return (unreadable ? tr("设备应答不完整，已重新获取记录列表：\n%1")
                       : tr("设备未及时应答，已重新获取记录列表：\n%1"))
        .arg(finding.text);
}

QString RecordWords::unsent(const QStringList& records)
{
    if (records.isEmpty())
        return QString();
    // The text starts with a newline so it can be appended to another text; an empty list adds
    // nothing.
    return QStringLiteral("\n") + tr("以下记录未发送：\n%1").arg(records.join(QLatin1Char('\n')));
}

RecordWords::Told RecordWords::runDeleted(int count)
{
    // A negative count (-1 when the list's count did not come) drops the count from the text.
    return {tr("删除成功"), count < 0 ? tr("删除成功") : tr("删除成功，记录数:%1").arg(count), Told::Information};
}

RecordWords::Told RecordWords::runKept(const QStringList& kept)
{
    return {tr("删除未完成"), tr("以下记录仍在设备上：\n%1").arg(kept.join(QLatin1Char('\n'))), Told::Warning};
}

QString RecordWords::runChecking(const QString& name, int left)
{
    const QString text = tr("记录 %1：%2").arg(name, ReplyWords::timedOut());
    // With `left` 3, a second line says the other 3 records wait for the check; with 0 there is
    // only the record's own line.
    return left > 0 ? text + QStringLiteral("\n") + tr("其余 %1 条记录在核对后删除").arg(left) : text;
}

RecordWords::Told RecordWords::runCut(const QString& name, const QString& rest)
{
    return {ReplyWords::cutTitle(),
            ReplyWords::cut(LogText("RecordWords", asked(RecordDoubt::Change::Delete)).arg(name).translated()) + rest,
            Told::Warning};
}

RecordWords::Told RecordWords::runFailed(const QString& name, const QString& rest)
{
    return {ReplyWords::commandErrorTitle(),
            ReplyWords::commandError() + QStringLiteral("\n") + tr("记录 %1 未删除").arg(name) + rest, Told::Error};
}

RecordWords::Told RecordWords::runRefused()
{
    return {tr("删除失败"), tr("选择的记录有误，请刷新后重试"), Told::Error};
}

QString RecordWords::restNotDeleted(int rest, const QString& told)
{
    // With no `told`, only the count is given; told "X" with rest 3 gives "X，其余 3 条记录未删除".
    if (told.isEmpty())
        return tr("其余 %1 条记录未删除").arg(rest);
    return tr("%1，其余 %2 条记录未删除").arg(told).arg(rest);
}

QString RecordWords::checkingRest(int rest)
{
    return tr("正在核对，其余 %1 条记录在核对后删除").arg(rest);
}

RecordWords::Told RecordWords::clearAllRefused(const QString& reason)
{
    return {title(RecordDoubt::Change::ClearAll), ReplyWords::refusedWhileOpen(reason), Told::Warning};
}

RecordWords::Told RecordWords::clearAllAnswered(bool cleared)
{
    if (cleared)
        return {title(RecordDoubt::Change::ClearAll), tr("数据清空成功"), Told::Information};
    return {title(RecordDoubt::Change::ClearAll), tr("清空记录失败"), Told::Error};
}

RecordWords::Told RecordWords::clearAll(const ReplyNotice& n)
{
    const QString clearing = title(RecordDoubt::Change::ClearAll);
    switch (n.outcome) {
    case ReplyOutcome::TimedOut:
        // Not yet a failure: the record list fetched now, or its own late answer, tells.
        return {clearing, ReplyWords::timedOut(), Told::Warning};
    // A positive result counts as cleared.
    case ReplyOutcome::Late:
        if (n.result() > 0)
            return {clearing, tr("设备在超时后确认已清空所有记录"), Told::Information};
        return {clearing, tr("设备在超时后报告清空记录失败"), Told::Error};
    case ReplyOutcome::Settled:
        // What the list of its check shows.
        return settled(RecordDoubt::Change::ClearAll, n.finding, n.unreadable);
    // A lost check words its finding with `unreadable` false, whatever the notice carries.
    case ReplyOutcome::CheckLost:
        return {checkLostTitle(), told(n.finding), Told::Warning};
    case ReplyOutcome::Corrected:
        return ReplyWords::corrected(n);
    // Any other outcome gets an empty Told.
    default:
        return {};
    }
}
