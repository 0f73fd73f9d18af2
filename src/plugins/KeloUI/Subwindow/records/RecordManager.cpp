#include "RecordManager.h"

#include "ColumnFit.h"
#include "RecordBands.h"
#include "RecordText.h"
#include "RecordValueCaption.h"

#include "BackupList.h"
#include "MessageDialog.h"
#include "SizeText.h"
#include "ValueText.h"
#include "ui_RecordManager.h"

#include <ConfigSetting.h>
#include <FileLogger.h>
#include <LinkLifecycle.h>
#include <LinkWords.h>
#include <LocalRecordStore.h>
#include <ProtocolManager.h>
#include <RecordAssist.h>
#include <RecordWords.h>
#include <ReplyWords.h>
#include <RunStatus.h>
#include <TransferWords.h>
#include <UpDownLoadAssist.h>
#include <WindowPresenter.h>

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <utility>

namespace {
constexpr int kError = int(MessageDialog::MessageType::Error);
constexpr int kWarning = int(MessageDialog::MessageType::Warning);
constexpr int kInformation = int(MessageDialog::MessageType::Information);

bool isTransferStart(quint8 cmd)
{
    return Msg_Cmd(cmd) == Msg_Cmd::StartUpload || Msg_Cmd(cmd) == Msg_Cmd::StartDownload
        || Msg_Cmd(cmd) == Msg_Cmd::StartDownloadRecordEx;
}
constexpr int kQuestion = int(MessageDialog::MessageType::Question);
constexpr quint64 kMiB = 1024 * 1024;

QString startText(quint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// In the table and the detail panel alike: 1024 MB is "1024 MB", 1025 MB "1.001 GB".
QString sizeText(quint64 megabytes)
{
    return SizeText::amount(megabytes, SizeText::Unit::MB);
}

QString megaText(quint64 hertz)
{
    return QString::number(double(hertz) / 1000000.0, 'g', 6);
}

bool isLeo()
{
    return ConfigSetting::instance()->isLeo();
}

quint32 recordName(const RecordEx& r)
{
    return r.RecordValue(RecordKey::Name, 0).toUInt();
}

bool dataPathExists()
{
    const QString path = ConfigSetting::instance()->GetInit(ConfigKey::DataSavePath).toString();
    return !path.isEmpty() && QDir(path).exists();
}

void warnDataPath()
{
    MessageDialog::ShowMessage(QObject::tr("本地记录存储路径不存在"),
                               QObject::tr("数据本地储存文件夹不存在!\n请手动前往【系统设置】界面修改【数据保存路径】"),
                               kWarning);
}

void warnInvalidRecord()
{
    MessageDialog::ShowMessage(QObject::tr("无效"), QObject::tr("当前数据无效!\n请选择一条有效数据后重试。"), kWarning);
}

void warnNotSent(const QString& title)
{
    MessageDialog::ShowMessage(title, ReplyWords::notSent(), kError);
}
} // namespace

RecordManager::RecordManager(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::RecordManager)
{
    ui->setupUi(this);
    ui->label_recordnameCaption->setText(RecordText::nameLabel());
    // Created here first: the page is the first user of both services.
    RecordAssist* records = RecordAssist::instance();
    UpDownLoadAssist* transfer = UpDownLoadAssist::instance();
    ProtocolManager* pm = ProtocolManager::instance();

    BackupList* backups = BackupList::instance();
    m_backupList = backups;
    backups->hide();
    // The bar is off behind the list however the list was reached (its button, or back from import).
    backups->installEventFilter(this);
    connect(
        backups, &BackupList::closed, this, [this] { onBackupListClosed(); }, Qt::DirectConnection);
    connect(
        backups, &BackupList::StartingDownload, this, [this] { onStartingDownload(); }, Qt::DirectConnection);
    backups->setDownloadOwner(replyOwner());

    InitTable();
    InitTableHeader();
    // Wide enough for any speed, so that the figures do not push the progress bar about.
    ui->label_speed->setMinimumWidth(ui->label_speed->fontMetrics().horizontalAdvance(speedText(99999.99))
                                     + 2 * ui->label_speed->margin() + 4);
    ui->label_speed->setText(speedText(0.0));

    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &RecordManager::slot_selectionChanged);
    connect(pm, &ProtocolManager::DeleteAllRecordSuccess, this, &RecordManager::slot_DeleteAllRecordSuccess);
    // The page is the context of its handlers, so that none outlives it.
    connect(
        pm, &ProtocolManager::GetDeviceSettingsFinished, this, [this] { InitTableHeader(); }, Qt::DirectConnection);
    connect(records, &RecordAssist::RecordListReady, this, &RecordManager::slot_RecordListReady);
    connect(records, &RecordAssist::GetRecordError, this, &RecordManager::slot_GetRecordError);
    connect(RunStatus::instance(), &RunStatus::GlobalChangeState, this, &RecordManager::slot_ChangeState);
    connect(pm, &ProtocolManager::UpdateDeviceState, this, &RecordManager::slot_SyncDeviceState);
    connect(pm, &ProtocolManager::AckUploadingOrDownloading, this, &RecordManager::slot_up_down_load_heartbeat);
    connect(pm, &ProtocolManager::StartUploadRecord, this, &RecordManager::slot_Started_upload);
    connect(UpDownLoadAssist::instance(), &UpDownLoadAssist::StartRefused, this, &RecordManager::onStartRefused);
    connect(UpDownLoadAssist::instance(), &UpDownLoadAssist::StartHoldChanged, this, [this] {
        if (RunStatus::CurrentStatus() == SystemState::Idle && m_preparing == 0)
            UpdateButtonState();
    });
    connect(pm, &ProtocolManager::StartDownlaodRecord, this, &RecordManager::slot_Started_download);
    connect(
        pm, &ProtocolManager::NetSuccess, this, [this](bool up) { onLinkState(up); }, Qt::DirectConnection);
    // A hung instrument: the link may be up, but nothing can be asked of it; the PC's own copies
    // stay within reach.
    connect(LinkLifecycle::instance(), &LinkLifecycle::healthChanged, this, [this](LinkLifecycle::Health health) {
        showTransferHealth();
        if (health == LinkLifecycle::Health::NotAnswering)
            showNotAnswering();
    });

    connect(transfer, &UpDownLoadAssist::Transport_UpdateProgress, this,
            &RecordManager::slot_Upload_Dwonload_UpdateProgress);
    // The last blocks are in; 100 % follows only once the cards are proved to have sent no more.
    connect(transfer, &UpDownLoadAssist::Transport_EndWait, this,
            [this] { ui->lab_status->setText(tr("正在确认采集卡发送完毕")); });
    connect(transfer, &UpDownLoadAssist::Transport_Rebuilding, this,
            [this] { ui->lab_status->setText(TransferWords::rebuildingFingerprints()); });
    connect(transfer, &UpDownLoadAssist::UploadCannotBeProved, this, &RecordManager::onCannotBeProved);
    connect(transfer, &UpDownLoadAssist::UploadRestartedFromZero, this,
            [](const QVector<int>& cards, const QVector<LogText>& reasons) {
                MessageDialog::ShowWord(TransferWords::restartedFromZero(cards, reasons));
            });
    // A start without an instrument is offline from the first frame, as after a drop.
    if (!pm->isConnected()) {
        setOfflineBar();
        ui->lab_status->setText(tr("设备未连接：刷新、删除、修改备注和上传在连接后可用"));
    }
}

RecordManager::~RecordManager()
{
    delete ui;
}

void RecordManager::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shareBodyWidth();
}

void RecordManager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    shareBodyWidth();
}

void RecordManager::fitColumns()
{
    m_columns->fit();
    shareBodyWidth();
}

void RecordManager::shareBodyWidth()
{
    // Every column in view where the page has the room: the list takes the width its columns
    // need beyond its usual share, and the detail panel keeps what its values need, wrapped.
    if (!isVisible())
        return;
    QBoxLayout* body = ui->horizontalLayout_body;
    const int chrome = ui->groupBox_list->width() - ui->tabel_Device->width();
    const int room = body->geometry().width() - body->spacing() - ui->groupBox_detail->minimumSizeHint().width();
    const int least = std::max(0, std::min(m_columns->leastWidth() + chrome, room));
    if (ui->groupBox_list->minimumWidth() != least)
        ui->groupBox_list->setMinimumWidth(least);
}

bool RecordManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_backupList && event->type() == QEvent::Show)
        ui->widget_control->setEnabled(false);
    return QWidget::eventFilter(watched, event);
}

QString RecordManager::speedText(double megabytesPerSecond)
{
    return SizeText::speed(megabytesPerSecond);
}

// ---- table ---------------------------------------------------------------------------------

void RecordManager::InitTable()
{
    if (RecordAssist::instance()->Records.isEmpty()) {
        ui->ptn_Delete->setEnabled(false);
        ui->ptn_Upload->setEnabled(false);
    }
    m_model = new QStandardItemModel(this);
    m_selection = new QItemSelectionModel(m_model, this);
    ui->tabel_Device->setModel(m_model);
    // setModel made a selection model of its own; the page's replaces it.
    QItemSelectionModel* automatic = ui->tabel_Device->selectionModel();
    ui->tabel_Device->setSelectionModel(m_selection);
    delete automatic;

    QHeaderView* header = ui->tabel_Device->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_columns = new ColumnFit(ui->tabel_Device);
    ui->tabel_Device->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tabel_Device->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tabel_Device->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tabel_Device->setSortingEnabled(true);
}

void RecordManager::InitTableHeader()
{
    ProtocolManager* pm = ProtocolManager::instance();
    m_model->setColumnCount(0);
    QStringList labels{tr("记录名"), tr("开始时间"), tr("采集时长"), tr("文件大小"), tr("位宽")};
    if (pm->IsBandwidthEnable())
        labels << tr("带宽");
    if (pm->IsSampleRateEnable())
        labels << tr("采样率");
    RecordValueCaption::apply(ui->label_ext, ui->label_ext_data);
    if (recordName(m_current) == 0)
        ui->label_ext_data->setText(RecordValueCaption::noValues());
    labels << tr("是否可用");
    // Band names and remarks give way first where the page is narrow, so that every column
    // stays in view; a cut one shows its whole text as its tool tip.
    QSet<int> shortenable;
    const int channels = pm->deviceInfo().ChannelNum;
    for (int c = 1; c <= channels; ++c) {
        shortenable << labels.size();
        labels << tr("频段%1").arg(c);
    }
    shortenable << labels.size();
    labels << tr("备注");
    m_model->setHorizontalHeaderLabels(labels);
    m_columns->setShortenable(shortenable);
    // Emptying the columns blanked every row, names included: the records shown are laid out
    // again, or a blank row would stand for a record of no name.
    if (m_model->rowCount() > 0)
        showRows(m_shown);
    else
        fitColumns();
}

void RecordManager::slot_RecordListReady()
{
    qDebug() << "记录管理界面收到记录列表更新,更新中....";
    m_shown = RecordAssist::instance()->Records;
    qDebug() << "记录管理界面获取记录数" << m_shown.size();
    showRows(m_shown);
    // A word that calls the list the one from before the drop goes with it, whoever fetched this
    // one; a transfer the drop cut keeps what to do about it.
    const bool staleWord = std::exchange(m_listFromBeforeDrop, false) && shows(reconnectedWords());
    bool transferCut = false;
    for (const bool upload : {true, false})
        if (shows({TransferWords::endStatus(upload, TransferWords::End::LinkLost)})) {
            ui->lab_status->setText(TransferWords::endStatus(upload, TransferWords::End::Failed));
            transferCut = true;
        }
    UpdateButtonState();
    // A held result waits for the last list of a row of them.
    if (staleWord) {
        m_statusHeld = false;
        ui->lab_status->setText(tr("刷新记录列表成功"));
    } else if (!transferCut && !changing() && !RecordAssist::instance()->searchFollows()
               && !std::exchange(m_statusHeld, false)) {
        ui->lab_status->setText(tr("刷新记录列表成功"));
    }
    qDebug() << "记录管理界面记录列表更新完成";
}

void RecordManager::showRows(const QList<RecordEx>& list)
{
    ProtocolManager* pm = ProtocolManager::instance();
    // Clearing the selection first lets the detail handler remember what was shown.
    m_selection->clearSelection();
    m_model->removeRows(0, m_model->rowCount());
    const bool bandwidth = pm->IsBandwidthEnable();
    const bool sampleRate = pm->IsSampleRateEnable();
    const bool leo = isLeo();
    const int channels = pm->deviceInfo().ChannelNum;
    int matched = -1;
    const quint32 wanted = std::exchange(m_endChooses, false) ? m_downName : m_rememberedName;
    for (int i = 0; i < list.size(); ++i) {
        const RecordEx& r = list.at(i);
        const quint32 name = recordName(r);
        const int row = m_model->rowCount();
        m_model->insertRow(row);
        int col = 0;
        auto put = [&](const QString& text) { m_model->setData(m_model->index(row, col++), text, Qt::EditRole); };

        m_model->setData(m_model->index(row, 0), name, Qt::UserRole);
        put(RecordText::name(name));
        put(startText(r.RecordValue(RecordKey::StartTime, 0).toUInt()));
        put(RecordAssist::GetRecordTimeString(r.RecordValue(RecordKey::Duration, 0).toUInt()));
        if (matched < 0 && wanted != 0 && name == wanted) {
            m_current = r;
            matched = i;
        }
        put(sizeText(r.RecordValue(RecordKey::Size, 0).toULongLong()));
        put(RecordText::bitWidth(r.RecordValue(RecordKey::Bit, 0).toInt(), leo));
        if (bandwidth)
            put(megaText(r.RecordValue(RecordKey::Bandwidth, 0).toULongLong()) + QStringLiteral(" MHz"));
        if (sampleRate)
            put(megaText(r.RecordValue(RecordKey::SampleRate, 0).toULongLong()) + QStringLiteral(" MSPS"));
        put(r.RecordValue(RecordKey::Available, 0).toBool() ? tr("可用") : tr("不可用"));
        const int bands = r.RecordValue(RecordKey::FreqNum, 0).toInt();
        for (int c = 0; c < channels; ++c) {
            if (c >= bands) {
                put(ValueText::none());
                continue;
            }
            const uint id = r.getSectionValue(RecordKey::freqSection(c + 1), RecordKey::Num, 0).toUInt();
            const auto band = pm->freqBands.constFind(id);
            if (band == pm->freqBands.constEnd())
                put(tr("不支持的频段:%1").arg(id));
            else
                put((band->custom ? QStringLiteral("*") : QString()) + band->name);
        }
        put(r.RecordValue(RecordKey::Remark).toString());
    }

    fitColumns();
    if (matched >= 0) {
        ui->tabel_Device->selectRow(matched);
    } else {
        m_current.InitDefaults();
    }
    m_rememberedName = 0;
}

void RecordManager::slot_GetRecordError(int code)
{
    QString text;
    switch (code) {
    case 0:
        text = tr("刷新失败:网络错误");
        break;
    case 1:
        text = tr("刷新失败:操作超时");
        break;
    case 2:
        text = tr("刷新失败:记录异常");
        break;
    default:
        break;
    }
    // A change being checked by the list is told by the check, what is unknown included.
    const ProtocolManager* pm = ProtocolManager::instance();
    const bool checking = pm->isChecking(Msg_Type::RecordedManager, Msg_Cmd::DeleteRecordInfo)
                       || pm->isChecking(Msg_Type::RecordedManager, Msg_Cmd::ChangeRecordNote)
                       || pm->isChecking(Msg_Type::RecordedManager, Msg_Cmd::DeleteAllRecord);
    if (!checking)
        MessageDialog::ShowMessage(tr("刷新记录列表失败"), text, kError);
    if (!checking && !changing() && !std::exchange(m_statusHeld, false))
        ui->lab_status->setText(text);
    UpdateButtonState();
}

// ---- check of changes in doubt -------------------------------------------------------------

void RecordManager::showFinding(const ReplyNotice& n)
{
    // The person was told the change is being checked, for want of an answer or for one too short
    // to read: the list fetched since says what became of it, or could not be fetched.
    if (n.checkLost()) {
        // The list is asked again; until it is in, the line says the check failed. The records
        // of a sequence after this one stay unsent: what became of this one is not known.
        const QString text = RecordWords::told(n.finding) + RecordWords::unsent(unsentDeletes());
        m_deleteQueue.clear();
        ui->lab_status->setText(RecordWords::checkLostTitle());
        MessageDialog::ShowMessage(RecordWords::checkLostTitle(), text, kWarning);
        return;
    }
    ui->lab_status->setText(n.finding.text);
    MessageDialog::ShowWord(
        RecordWords::settled(RecordCheck::ofRequest(n.cmd, n.request).change, n.finding, n.unreadable));
    // Done or still there, this record is told: the next of a sequence goes.
    deleteNextAfter(n.cmd);
    if (ProtocolManager::instance()->isConnected())
        UpdateButtonState();
}

void RecordManager::showCorrection(const ReplyNotice& n)
{
    // The table already shows the list that says otherwise.
    const ReplyWords::Told told = ReplyWords::corrected(n);
    ui->lab_status->setText(told.text);
    MessageDialog::ShowWord(told);
}

bool RecordManager::deleteNextAfter(quint8 cmd)
{
    if (Msg_Cmd(cmd) != Msg_Cmd::DeleteRecordInfo || m_deleteQueue.isEmpty())
        return false;
    ui->lab_status->setText(tr("连续删除中，剩余:%1").arg(m_deleteQueue.size()));
    sendNextDelete();
    return true;
}

// ---- detail panel --------------------------------------------------------------------------

bool RecordManager::singleSelection() const
{
    return ui->tabel_Device->selectionMode() == QAbstractItemView::SingleSelection;
}

void RecordManager::slot_selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Q_UNUSED(deselected)
    const QModelIndexList rows = m_selection->selectedRows(0);
    if (rows.size() == 1 && singleSelection()) {
        // A change that only deselected leaves no index of its own: the remaining row is the one.
        const int row = selected.indexes().isEmpty() ? rows.first().row() : selected.indexes().first().row();
        const quint32 name = m_model->index(row, 0).data(Qt::UserRole).toUInt();
        const QList<RecordEx>& list = RecordAssist::instance()->Records;
        for (const RecordEx& r : list) {
            if (recordName(r) == name) {
                m_current = r;
                showRecord(m_current);
                return;
            }
        }
        // A row the list behind the table no longer holds (a drop during a search emptied it):
        // no description, rather than the one of the row chosen before.
        m_current.InitDefaults();
        resetDetailPanel();
        return;
    }
    m_rememberedName = recordName(m_current);
    m_current.InitDefaults();
    resetDetailPanel();
}

void RecordManager::showRecord(const RecordEx& r)
{
    ProtocolManager* pm = ProtocolManager::instance();
    ui->label_recordname->setText(RecordText::name(recordName(r)));
    const int bit = r.RecordValue(RecordKey::Bit, 0).toInt();
    ui->label_Bitwide->setText(isLeo() ? QStringLiteral("%1(I & Q) Bit").arg(2 * bit)
                                       : QStringLiteral("%1 Bit").arg(bit));
    ui->label_collectTime->setText(startText(r.RecordValue(RecordKey::StartTime, 0).toUInt()));
    ui->label_durationTime->setText(RecordAssist::GetRecordTimeString(r.RecordValue(RecordKey::Duration, 0).toUInt()));

    QString ext;
    if (pm->IsBandwidthEnable())
        ext += megaText(r.RecordValue(RecordKey::Bandwidth, 0).toULongLong()) + QStringLiteral(" MHz");
    if (pm->IsSampleRateEnable()) {
        if (!ext.isEmpty())
            ext += QLatin1Char('\n');
        ext += megaText(r.RecordValue(RecordKey::SampleRate, 0).toULongLong()) + QStringLiteral(" MSPS");
    }
    if (!ext.isEmpty())
        ui->label_ext_data->setText(ext);

    ui->label_fileSize->setText(sizeText(r.RecordValue(RecordKey::Size, 0).toULongLong()));

    const int channels = pm->deviceInfo().ChannelNum;
    const int bands = r.RecordValue(RecordKey::FreqNum, 0).toInt();
    QStringList lines;
    for (int c = 0; c < channels; ++c) {
        if (c >= bands) {
            lines << QStringLiteral("[%1] %2").arg(c + 1).arg(ValueText::none());
            continue;
        }
        const uint id = r.getSectionValue(RecordKey::freqSection(c + 1), RecordKey::Num, 0).toUInt();
        const auto band = pm->freqBands.constFind(id);
        if (band == pm->freqBands.constEnd())
            lines << tr("[%2] 不支持的频段:%1").arg(id).arg(c + 1);
        else
            lines << QStringLiteral("[%1] %2").arg(c + 1).arg((band->custom ? QStringLiteral("*") : QString())
                                                              + band->name);
    }
    ui->label_freqPoints->setText(lines.join(QLatin1Char('\n')));
    ui->text_Remake->setPlainText(r.RecordValue(RecordKey::Remark).toString());
}

void RecordManager::resetDetailPanel()
{
    // One mark for every value, rather than zeros that read as values.
    for (QLabel* value : {ui->label_recordname, ui->label_Bitwide, ui->label_collectTime, ui->label_durationTime,
                          ui->label_fileSize, ui->label_freqPoints})
        value->setText(RecordText::noValue());
    ui->label_ext_data->setText(RecordValueCaption::noValues());
    ui->text_Remake->clear();
}

// ---- button layouts ------------------------------------------------------------------------

void RecordManager::setBar(bool refresh, bool remove, bool note, bool mode, bool upload, bool download)
{
    ui->widget_control->setEnabled(true);
    for (QWidget* button :
         {ui->ptn_Refresh, ui->ptn_Delete, ui->ptn_changenote, ui->ptn_selectmode, ui->ptn_Upload, ui->ptn_download})
        button->setToolTip(QString());
    ui->lab_modeReason->clear();
    ui->lab_modeReason->hide();
    ui->ptn_Refresh->setEnabled(refresh);
    ui->ptn_Delete->setEnabled(remove);
    ui->ptn_changenote->setEnabled(note);
    ui->ptn_selectmode->setEnabled(mode);
    ui->ptn_Upload->setEnabled(upload);
    ui->ptn_download->setEnabled(download);
    ui->ptn_Refresh->setText(tr("刷新"));
}

void RecordManager::UpdateButtonState()
{
    if (!ProtocolManager::instance()->isConnected()) {
        setOfflineBar();
        return;
    }
    if (LinkLifecycle::instance()->health() == LinkLifecycle::Health::NotAnswering) {
        setOfflineBar(LinkWords::notAnswering());
        return;
    }
    const bool single = singleSelection();
    setBar(true, true, single, true, single, single);
    // A change of a kind still open holds its button, with the reason: its answer could not be
    // told from the next one's.
    for (const auto& held : {qMakePair(ui->ptn_Delete, Msg_Cmd::DeleteRecordInfo),
                             qMakePair(ui->ptn_changenote, Msg_Cmd::ChangeRecordNote)}) {
        const QString reason = ProtocolManager::instance()->openReason(Msg_Type::RecordedManager, held.second);
        held.first->setToolTip(reason);
        if (!reason.isEmpty())
            held.first->setEnabled(false);
    }
    if (UpDownLoadAssist::instance()->startHeld(true)) {
        ui->ptn_Upload->setEnabled(false);
        ui->ptn_Upload->setToolTip(TransferWords::startHeld());
    }
    // What the several records chosen leave off says why, in sight and under the pointer.
    if (!single) {
        const QString reason = tr("多选模式下只能删除；修改备注、上传和本地记录管理请切换到单选");
        for (QWidget* button : {ui->ptn_changenote, ui->ptn_Upload, ui->ptn_download})
            button->setToolTip(reason);
        ui->lab_modeReason->setText(reason);
        ui->lab_modeReason->show();
    }
    // The button says what a press does, not the mode it leaves.
    ui->ptn_selectmode->setText(single ? tr("切换到多选") : tr("切换到单选"));
    ui->ptn_Upload->setText(tr("上传"));
    ui->ptn_download->setText(tr("本地记录管理"));
}

void RecordManager::setOfflineBar(const QString& reason)
{
    setBar(false, false, false, false, false, true);
    // The same reason on each button, whether the link never came up or dropped.
    for (QWidget* button : {ui->ptn_Refresh, ui->ptn_Delete, ui->ptn_changenote, ui->ptn_selectmode, ui->ptn_Upload})
        button->setToolTip(reason.isEmpty() ? tr("设备未连接") : reason);
    ui->ptn_Upload->setText(tr("上传"));
    ui->ptn_download->setText(tr("本地记录管理"));
}

void RecordManager::SetUploadButtons()
{
    setBar(false, false, false, false, true, false);
    ui->ptn_Upload->setText(tr("停止上传"));
    ui->ptn_download->setText(tr("本地记录管理"));
}

void RecordManager::SetDownloadButtons()
{
    setBar(false, false, false, false, false, true);
    ui->ptn_Upload->setText(tr("上传"));
    ui->ptn_download->setText(tr("停止下载"));
}

void RecordManager::on_ptn_selectmode_clicked()
{
    m_selection->clearSelection();
    ui->tabel_Device->setSelectionMode(singleSelection() ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    UpdateButtonState();
}

// ---- link and device state -----------------------------------------------------------------

void RecordManager::onLinkState(bool up)
{
    // The link's return alone does not give the bar back: the next state report or refresh does.
    // Until then the instrument's state is unknown, so the local list waits for it too.
    if (up) {
        // A hung instrument takes the link it is given again and answers nothing on it.
        if (LinkLifecycle::instance()->health() == LinkLifecycle::Health::NotAnswering && !stalled()) {
            showNotAnswering();
            return;
        }
        ui->widget_control->setEnabled(false);
        // 刷新 comes back with the state report: until then the word does not ask for it. A
        // transfer the drop cut says the same of the list, with what to do about the transfer.
        if (m_listFromBeforeDrop && !stalled()
            && !shows({TransferWords::endStatus(true, TransferWords::End::LinkLost),
                       TransferWords::endStatus(false, TransferWords::End::LinkLost)}))
            ui->lab_status->setText(reconnectedWords().first());
        return;
    }
    setOfflineBar();
    // A transfer under way ends with the link: its end says so.
    const SystemState state = RunStatus::CurrentStatus();
    if (state == SystemState::Uploading || state == SystemState::Downloading || m_preparing != 0)
        m_linkLost = true;
    // Nothing asked on the lost link is answered; the main window names what went unconfirmed.
    endWait();
    // What the table shows is the instrument's list as it was; the next list fetched replaces
    // this line.
    m_statusHeld = false;
    m_listFromBeforeDrop = true;
    // A hung instrument's link is closed to be tried again: the transfer still waits for it.
    ui->lab_status->setText(stalled() ? TransferWords::stalledByHang() : droppedWord());
}

void RecordManager::showNotAnswering()
{
    ui->widget_control->setEnabled(true);
    setOfflineBar(LinkWords::notAnswering());
    // On a link it took again the list is still the one from before the drop, and waits for
    // an answer rather than for the link.
    if (m_listFromBeforeDrop && ProtocolManager::instance()->isConnected()
        && (shows(reconnectedWords()) || shows({droppedWord()})))
        ui->lab_status->setText(reconnectedWords().at(1));
}

void RecordManager::slot_SyncDeviceState(SyncDeviceState state_info)
{
    if (state_info.State == quint8(SystemState::Idle)) {
        UpdateButtonState();
        showReconnectedWord();
    } else {
        ui->widget_control->setEnabled(false);
    }
}

void RecordManager::showReconnectedWord()
{
    if (m_listFromBeforeDrop && shows(reconnectedWords()) && ui->widget_control->isEnabled()
        && ui->ptn_Refresh->isEnabled())
        ui->lab_status->setText(reconnectedWords().last());
}

QString RecordManager::droppedWord()
{
    return tr("设备未连接：列表为断开前的记录，刷新、删除、修改备注和上传在连接恢复后可用");
}

QStringList RecordManager::reconnectedWords()
{
    return {tr("设备已重新连接：列表为断开前的记录，同步设备状态后可刷新"),
            tr("设备无应答：列表为断开前的记录，设备恢复应答后可刷新"),
            tr("设备已重新连接：列表为断开前的记录，按“刷新”取得设备当前的记录")};
}

bool RecordManager::shows(const QStringList& words) const
{
    return words.contains(ui->lab_status->text());
}

// ---- refresh, delete, remark ---------------------------------------------------------------

void RecordManager::on_ptn_Refresh_clicked()
{
    ui->widget_control->setEnabled(false);
    m_statusHeld = false;
    ui->lab_status->setText(tr("正在刷新数据"));
    RecordAssist::instance()->SeachRecord();
    qDebug() << "发送刷新数据";
}

void RecordManager::warnNothingChosen()
{
    ui->lab_status->setText(tr("删除失败:未选择记录"));
    if (singleSelection())
        MessageDialog::ShowMessage(tr("未选择记录"), tr("单选模式下尚未选择任何记录。\n请点选要删除的记录后重试。"),
                                   kWarning);
    else
        MessageDialog::ShowMessage(tr("未选择记录"), tr("多选模式下尚未选择任何记录。\n请点选要删除的记录后重试。"),
                                   kWarning);
}

bool RecordManager::changing() const
{
    const ProtocolManager* pm = ProtocolManager::instance();
    return !m_deleteQueue.isEmpty() || pm->isAwaiting(Msg_Type::RecordedManager, Msg_Cmd::DeleteRecordInfo)
        || pm->isAwaiting(Msg_Type::RecordedManager, Msg_Cmd::ChangeRecordNote);
}

quint32 RecordManager::pendingOperation() const
{
    const ProtocolManager* pm = ProtocolManager::instance();
    if (pm->isAwaiting(Msg_Type::RecordedManager, Msg_Cmd::DeleteRecordInfo))
        return PendingDelete;
    if (pm->isAwaiting(Msg_Type::RecordedManager, Msg_Cmd::ChangeRecordNote))
        return PendingNote;
    if (m_preparing == quint8(SystemState::Uploading))
        return PendingUpload;
    if (m_preparing == quint8(SystemState::Downloading))
        return PendingDownload;
    return PendingNone;
}

QVector<quint32> RecordManager::deleteQueue() const
{
    QVector<quint32> names;
    for (const QueuedDelete& d : m_deleteQueue)
        names << d.name;
    return names;
}

QStringList RecordManager::unsentDeletes() const
{
    QStringList shown;
    for (const QueuedDelete& d : m_deleteQueue)
        shown << d.shown;
    return shown;
}

bool RecordManager::refusedWhileOpen(uchar cmd, const QString& title)
{
    const QString reason = ProtocolManager::instance()->openReason(Msg_Type::RecordedManager, Msg_Cmd(cmd));
    if (reason.isEmpty())
        return false;
    // A press that came another way than the held button: say why nothing goes out.
    MessageDialog::ShowMessage(title, ReplyWords::refusedWhileOpen(reason), kWarning);
    return true;
}

void RecordManager::on_ptn_Delete_clicked()
{
    if (refusedWhileOpen(uchar(Msg_Cmd::DeleteRecordInfo), RecordWords::title(RecordDoubt::Change::Delete)))
        return;
    // The rows the person highlighted, named as the table shows them, whatever the record list
    // behind the table holds now (a drop during a search empties it while the rows stay).
    const QModelIndexList rows = m_selection->selectedRows(0);
    if (rows.isEmpty()) {
        warnNothingChosen();
        return;
    }
    // The names are taken at the press: the list may be fetched again, and its rows move, while
    // the question is open. What the person confirms is what is deleted.
    QVector<QueuedDelete> chosen;
    for (const QModelIndex& index : rows)
        chosen << QueuedDelete{index.data(Qt::UserRole).toUInt(), index.data(Qt::DisplayRole).toString()};
    QStringList listed;
    for (const QueuedDelete& d : qAsConst(chosen))
        listed << d.shown;
    ui->widget_control->setEnabled(false);
    // A recording is a measurement that cannot be taken again: one record asks as several do.
    const QString question = chosen.size() == 1
                               ? tr("是否确认删除记录 %1？").arg(listed.first())
                               : tr("是否确认删除选择的 %1 条记录？\n%2").arg(chosen.size()).arg(listed.join('\n'));
    if (!MessageDialog::ConfirmDestructive(tr("删除确认"), question, kQuestion)) {
        ui->lab_status->setText(tr("取消删除操作"));
        UpdateButtonState();
        return;
    }
    m_statusHeld = false;
    m_deleteQueue = chosen;
    if (chosen.size() == 1)
        ui->lab_status->setText(tr("已发送删除指令:%1").arg(listed.first()));
    else
        ui->lab_status->setText(tr("连续删除中，剩余:%1").arg(m_deleteQueue.size()));
    sendNextDelete();
}

void RecordManager::sendNextDelete()
{
    const quint32 name = m_deleteQueue.takeFirst().name;
    m_deleting = name;
    if (ProtocolManager::instance()->DeleteRecordInfoCmd(name, replyOwner())) {
        // 删除 is held from now on, showing why; the rest of the bar is the layout's.
        UpdateButtonState();
        return;
    }
    endWait();
    ui->lab_status->setText(tr("删除失败:网络发送失败"));
    warnNotSent(tr("删除记录失败"));
    if (ProtocolManager::instance()->isConnected())
        UpdateButtonState();
}

void RecordManager::deleteAnswered(int result)
{
    // Shown in the interface's language, logged as written.
    const LogText told = RecordWords::answered(RecordDoubt::Change::Delete, result);
    QString text = told.translated();
    if (!told.isEmpty())
        FileLogger::LogMessage(result == 0 ? FileLogger::Info : FileLogger::Error, told);
    // A list asked for before this answer may still come: it must not show the record again.
    if (result == 0 || result == 2)
        RecordAssist::instance()->recordsGone({m_deleting});
    // A record already gone is what was asked; any other failure ends the sequence.
    if (result != 0 && result != 2 && !m_deleteQueue.isEmpty()) {
        text = RecordWords::restNotDeleted(m_deleteQueue.size(), text);
        m_deleteQueue.clear();
    }
    ui->lab_status->setText(text);
    if (!m_deleteQueue.isEmpty()) {
        ui->lab_status->setText(tr("连续删除中，剩余:%1").arg(m_deleteQueue.size()));
        sendNextDelete();
        return;
    }
    // The refresh that follows leaves the result on the status line.
    m_statusHeld = true;
    RecordAssist::instance()->SeachRecord();
}

void RecordManager::slot_DeleteAllRecordSuccess(bool result)
{
    // A refused clearing left the records where they were: so does the table.
    if (!result) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "清空记录失败"));
        return;
    }
    m_selection->clearSelection();
    m_model->removeRows(0, m_model->rowCount());
    fitColumns();
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "数据清空成功"));
}

void RecordManager::on_ptn_changenote_clicked()
{
    if (refusedWhileOpen(uchar(Msg_Cmd::ChangeRecordNote), RecordWords::title(RecordDoubt::Change::Remark)))
        return;
    const quint32 name = recordName(m_current);
    if (name == 0) {
        warnInvalidRecord();
        return;
    }
    ui->widget_control->setEnabled(false);
    auto* dialog = MessageDialog::TextEditor(tr("修改记录备注"), tr("请编辑备注信息"),
                                             m_current.RecordValue(RecordKey::Remark).toString(), this);
    connect(dialog, &QDialog::finished, this,
            [this, dialog, name](int result) { onNoteDialogFinished(dialog, name, result); });
    dialog->open();
}

void RecordManager::onNoteDialogFinished(MessageDialog* dialog, quint32 name, int result)
{
    if (result == QDialog::Accepted) {
        if (!ProtocolManager::instance()->ChangeRecordNoteCmd(name, dialog->editedText(), replyOwner()))
            warnNotSent(tr("修改备注失败"));
        // 修改备注 is held while its change is open, showing why.
        if (ProtocolManager::instance()->isConnected())
            UpdateButtonState();
    } else {
        UpdateButtonState();
    }
    dialog->deleteLater();
}

void RecordManager::noteAnswered(int result)
{
    RecordAssist::instance()->SeachRecord();
    // Shown in the interface's language, logged as written.
    const LogText told = RecordWords::answered(RecordDoubt::Change::Remark, result);
    if (!told.isEmpty())
        FileLogger::LogMessage(result == 0 ? FileLogger::Info : FileLogger::Error, told);
    ui->lab_status->setText(told.translated());
}

ReplyOwner RecordManager::replyOwner()
{
    return ReplyOwner(this, [this](const ReplyNotice& n) {
        const bool records = Msg_Type(n.type) == Msg_Type::RecordedManager;
        if (n.answeredInTime() && records && Msg_Cmd(n.cmd) == Msg_Cmd::DeleteRecordInfo)
            deleteAnswered(n.result());
        else if (n.answeredInTime() && records && Msg_Cmd(n.cmd) == Msg_Cmd::ChangeRecordNote)
            noteAnswered(n.result());
        else if (n.timedOut())
            onReplyTimedOut(n.type, n.cmd);
        else if (n.answeredLate() && records)
            onLateReply(n);
        else if (n.unreadableAnswer() && records)
            onRecordChangeMalformed(n);
        else if (n.checked() && records)
            showFinding(n);
        else if (n.corrected())
            showCorrection(n);
    });
}

void RecordManager::onRecordChangeMalformed(const ReplyNotice& notice)
{
    // An answer that came for this change and says nothing readable: the list fetched now says
    // what the instrument did, and its finding is the one word of it. Meanwhile the line says so.
    const RecordDoubt d = RecordCheck::ofRequest(notice.cmd, notice.request);
    // The log keeps the line as written; the person reads it in the interface's language.
    QString text = RecordWords::malformed(d.change).arg(RecordText::name(d.name)).translated();
    FileLogger::LogMessage(FileLogger::Warning, RecordWords::malformed(d.change).arg(Record::logName(d.name)));
    if (!m_deleteQueue.isEmpty())
        text += QLatin1Char(' ') + RecordWords::checkingRest(m_deleteQueue.size());
    else
        endWait();
    ui->lab_status->setText(text);
    m_statusHeld = true;
    UpdateButtonState();
}

void RecordManager::onReplyTimedOut(uchar type, uchar cmd)
{
    // Only the wait of this page's own commands: the table tells which went unanswered.
    QString title;
    const bool records = Msg_Type(type) == Msg_Type::RecordedManager;
    if (Msg_Type(type) == Msg_Type::UploadDownload && isTransferStart(cmd)) {
        // Not yet a failure: the coordinator checks each such card by whether it connects, and
        // the start's report (or its state) says how it went. A transfer already over has
        // nothing left to check.
        m_startTimedOut = true;
        if (UpDownLoadAssist::instance()->GetLastMethod() != quint8(SystemState::Idle))
            ui->lab_status->setText(TransferWords::timedOut());
        return;
    }
    if (records && Msg_Cmd(cmd) == Msg_Cmd::DeleteRecordInfo)
        title = RecordWords::title(RecordDoubt::Change::Delete);
    else if (records && Msg_Cmd(cmd) == Msg_Cmd::ChangeRecordNote)
        title = RecordWords::title(RecordDoubt::Change::Remark);
    else
        return;
    // Not yet a failure: the list fetched now, or its own late answer, tells how it went.
    QString text = ReplyWords::timedOut();
    // The list fetched now says what became of it; the rest of a sequence goes after.
    if (!m_deleteQueue.isEmpty())
        text += QLatin1Char('\n') + RecordWords::checkingRest(m_deleteQueue.size());
    else
        endWait();
    // The line said the change was sent: it now says it is being checked.
    ui->lab_status->setText(tr("%1：%2").arg(title, ReplyWords::timedOut()));
    MessageDialog::ShowMessage(title, text, kWarning);
    UpdateButtonState();
}

void RecordManager::onLateReply(const ReplyNotice& n)
{
    // A clearing is the settings page's own; its late success has the list fetched again.
    const quint8 cmd = n.cmd;
    if (n.result() < 0 || (Msg_Cmd(cmd) != Msg_Cmd::DeleteRecordInfo && Msg_Cmd(cmd) != Msg_Cmd::ChangeRecordNote))
        return;
    const RecordDoubt asked = RecordCheck::ofRequest(cmd, n.request);
    const bool done = n.result() == 0;
    if (done && asked.change == RecordDoubt::Change::Delete)
        RecordAssist::instance()->recordsGone({asked.name});
    const QString title = RecordWords::title(asked.change);
    const QString text = RecordWords::late(asked.change, done).arg(RecordText::name(asked.name)).translated();
    // The person was told it is being checked: its own answer tells how it went, once, and the
    // list is fetched again to show it.
    FileLogger::LogMessage(done ? FileLogger::Info : FileLogger::Warning,
                           RecordWords::late(asked.change, done).arg(Record::logName(asked.name)));
    const bool sequence = Msg_Cmd(cmd) == Msg_Cmd::DeleteRecordInfo && !m_deleteQueue.isEmpty();
    QString shown = text;
    if (!done && sequence) {
        // A refusal ends a sequence, late as in time.
        shown = RecordWords::restNotDeleted(m_deleteQueue.size(), text);
        m_deleteQueue.clear();
    }
    ui->lab_status->setText(shown);
    m_statusHeld = true;
    MessageDialog::ShowMessage(title, shown, done ? kInformation : kWarning);
    if (!deleteNextAfter(cmd) && !changing())
        RecordAssist::instance()->SeachRecord();
}

void RecordManager::endWait(bool transferStart)
{
    const quint8 preparing = std::exchange(m_preparing, quint8(0));
    m_deleteQueue.clear();
    // Channels that wait for a transfer the instrument never confirmed would refuse the next one.
    if (!transferStart && preparing == 0)
        return;
    const uchar method = UpDownLoadAssist::instance()->GetLastMethod();
    if (method == quint8(SystemState::Uploading))
        UpDownLoadAssist::instance()->StopUploadCmdFromUI();
    else if (method == quint8(SystemState::Downloading))
        UpDownLoadAssist::instance()->StopDownloadCmdFromUI();
}

// ---- transfers -----------------------------------------------------------------------------

bool RecordManager::prepareUpload(quint32 name, RecordEx& info)
{
    const int cards = ProtocolManager::instance()->deviceInfo().Boards.size();
    // Without a card count a rebuilt bookkeeping would overwrite the counters of an earlier,
    // unfinished upload with nothing.
    if (cards <= 0) {
        UpdateButtonState();
        MessageDialog::ShowMessage(TransferWords::failedTitle(true), tr("未获取到采集卡信息，请刷新设备信息后重试"),
                                   kWarning);
        return false;
    }
    // A replacement cut short is settled before the copy is read: moved aside, the copy would look
    // never uploaded, and the fresh record folder of a new upload would cost it.
    m_leftoverText =
        TransferWords::leftoversSettled(
            {{name, LocalRecordStore::settleLeftoverReplacement(LocalRecordStore::currentDeviceFolder(), name)}})
            .text;
    const bool fromFile = LocalRecordStore::ParseRecordInformationFromFile(name, info)
                       && info.LocalValue(RecordKey::NumOfBoards, 0).toInt() == cards
                       && info.LocalValue(RecordKey::SingleTransSize, 0).toInt() > 0;
    if (!fromFile) {
        info = m_current;
        LocalRecordStore::resetTransferCounters(info, cards);
    }
    // The copy names its bands itself, for the local list without an instrument.
    RecordBands::name(info, ProtocolManager::instance()->freqBands);

    const quint64 size = info.RecordValue(RecordKey::Size, 0).toULongLong() * kMiB;
    const quint64 done = info.LocalValue(RecordKey::TotalUploadedSize, 0).toULongLong();
    bool restart = false;
    if (done != 0 && done < size) {
        // No throws the partial data away: Return and Escape keep it.
        const int answer = MessageDialog::QuestionSafe(
            tr("上传确认"), RecordText::resumeQuestion(RecordText::name(name), done, size), kQuestion,
            {MessageDialog::buttonText(QDialogButtonBox::Yes), MessageDialog::buttonText(QDialogButtonBox::No)}, 0);
        restart = answer == 1;
    } else if (done >= size) {
        // The new data goes beside the copy and replaces it only once complete; no, the safe
        // answer, takes Return all the same.
        m_replacingCopy = fromFile && size > 0;
        m_replacingName = name;
        // The PC's own bookkeeping of a whole copy is not a guess.
        QString text = m_replacingCopy ? tr("记录 %1 已完成上传，是否重新上传?").arg(RecordText::name(name))
                                       : tr("记录 %1 可能已完成上传，是否重新上传?").arg(RecordText::name(name));
        if (m_replacingCopy)
            text += QLatin1Char('\n')
                  + tr("重新上传的数据先另存，全部传完后才替换本地现有的完整副本；"
                       "未传完或被停止时，现有副本保持不变、仍可使用。");
        const int answer = MessageDialog::QuestionSafe(tr("上传确认"), text, kQuestion, {tr("是"), tr("否")}, 1);
        if (answer != 0) {
            m_replacingCopy = false;
            UpdateButtonState();
            return false;
        }
        restart = true;
    }
    if (restart)
        LocalRecordStore::restartUpload(info, cards);
    LocalRecordStore::setUploadResumeBlocks(info, cards);
    // The bookkeeping is on disk before anything is asked of the instrument, or nothing is asked.
    const bool written = m_replacingCopy
                           ? LocalRecordStore::prepareStaging(LocalRecordStore::currentDeviceFolder(), info)
                           : LocalRecordStore::WriteRecordInfoToFile(info);
    if (!written) {
        m_replacingCopy = false;
        UpdateButtonState();
        MessageDialog::ShowMessage(TransferWords::failedTitle(true), tr("记录信息文件写入失败"), kError);
        return false;
    }
    return true;
}

void RecordManager::on_ptn_Upload_clicked()
{
    ui->widget_control->setEnabled(false);
    RecordEx info;
    const SystemState state = RunStatus::CurrentStatus();
    if (state == SystemState::Uploading) {
        if (strayClick()) {
            SetUploadButtons();
            return;
        }
        // A stop after a fault does not make the fault the person's stop.
        m_stopAsked = m_lastProgress != -1;
        UpDownLoadAssist::instance()->StopUploadCmdFromUI();
        return;
    }
    if (state != SystemState::Idle) {
        MessageDialog::ShowMessage(tr("执行失败"), tr("设备状态不为空闲状态"), kWarning);
        UpdateButtonState();
        return;
    }
    if (!dataPathExists()) {
        warnDataPath();
        UpdateButtonState();
        return;
    }
    const quint32 name = recordName(m_current);
    if (name == 0) {
        UpdateButtonState();
        warnInvalidRecord();
        return;
    }
    m_replacingCopy = false;
    if (!prepareUpload(name, info))
        return;

    prepareTransferDisplay();
    m_preparing = quint8(SystemState::Uploading);
    m_startFailureShown = false;
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "正在启动上传"));
    const QString ip = ProtocolManager::instance()->GetLocalIpAddress();
    m_startTimedOut = false;
    if (!UpDownLoadAssist::instance()->StartUploadCmdFromUI(info, ip, 0, replyOwner(), m_replacingCopy)) {
        // Nothing went to the instrument: say why now rather than after the reply time-out.
        m_preparing = 0;
        m_replacingCopy = false;
        const UpDownLoadAssist* assist = UpDownLoadAssist::instance();
        MessageDialog::ShowWord(TransferWords::notStarted(true, assist->lastStartRefusal(), assist->lastSpaceNeeded(),
                                                          assist->lastSpaceFree()));
        UpdateButtonState();
        return;
    }
    ui->ptn_Upload->setText(tr("准备中..."));
}

void RecordManager::on_ptn_download_clicked()
{
    ui->widget_control->setEnabled(false);
    // Offline the list opens whatever state the instrument was last in: it sends nothing.
    const bool online = ProtocolManager::instance()->isConnected();
    const SystemState state = RunStatus::CurrentStatus();
    if (online && state == SystemState::Downloading) {
        if (strayClick()) {
            SetDownloadButtons();
            return;
        }
        // A stop after a fault does not make the fault the person's stop.
        m_stopAsked = m_lastProgress != -1;
        UpDownLoadAssist::instance()->StopDownloadCmdFromUI();
        return;
    }
    if (online && state != SystemState::Idle)
        return;
    if (!dataPathExists()) {
        warnDataPath();
        UpdateButtonState();
        return;
    }
    // The bar stays off while the list is open; its closing or a download gives it back.
    WindowPresenter::present(m_backupList);
}

void RecordManager::onBackupListClosed()
{
    // A download the list has just asked for is still waiting for its start reply: the bar
    // comes back with that reply or its time-out, not with the closing. One whose channels did
    // not come up asked the instrument nothing, so nothing will answer it.
    if (m_preparing == quint8(SystemState::Downloading)) {
        if (UpDownLoadAssist::instance()->GetLastMethod() == quint8(SystemState::Downloading))
            return;
        m_preparing = 0;
        MessageDialog::ShowWord(TransferWords::notStarted(false, UpDownLoadAssist::instance()->lastStartRefusal()));
    }
    if (RunStatus::CurrentStatus() == SystemState::Idle || !ProtocolManager::instance()->isConnected())
        UpdateButtonState();
}

void RecordManager::onStartingDownload()
{
    // The record going to the instrument is the local list's: no record of this table stays
    // chosen beside 停止下载 as if it were the one.
    m_selection->clearSelection();
    const RecordEx& going = static_cast<BackupList*>(m_backupList)->lastDownload();
    const quint32 downloadName = going.RecordValue(RecordKey::DownloadName, 0).toUInt();
    prepareTransferDisplay();
    m_downName = downloadName != 0 ? downloadName : going.RecordValue(RecordKey::Name, 0).toUInt();
    m_preparing = quint8(SystemState::Downloading);
    m_startFailureShown = false;
    m_startTimedOut = false;
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "正在启动下载"));
    ui->ptn_download->setText(tr("准备中..."));
}

QString RecordManager::downloadNamed(const QString& words) const
{
    if (m_downName == 0)
        return words;
    return words + tr("（%1 %2）").arg(RecordText::nameCaption(), RecordText::name(m_downName));
}

void RecordManager::slot_Started_upload(uchar result)
{
    onStartAnswered(SystemState::Uploading, result == 0);
}

void RecordManager::slot_Started_download(bool accepted)
{
    onStartAnswered(SystemState::Downloading, accepted);
}

void RecordManager::onStartAnswered(SystemState method, bool accepted)
{
    if (m_preparing == quint8(method))
        m_preparing = 0;
    if (accepted) {
        // Each card answers; one that answers after the transfer was stopped must not bring back
        // a stop button for a transfer that no longer runs.
        if (UpDownLoadAssist::instance()->GetLastMethod() != quint8(method))
            return;
        const bool upload = method == SystemState::Uploading;
        ui->lab_status->setText(upload ? TransferWords::running(true) : downloadNamed(TransferWords::running(false)));
        if (upload)
            SetUploadButtons();
        else
            SetDownloadButtons();
        return;
    }
    // One message for the start, naming every card, once every card has answered.
    UpdateButtonState();
}

void RecordManager::onCannotBeProved(const QVector<int>& cards, const QVector<LogText>& reasons)
{
    MessageDialog::ShowWord(TransferWords::cannotBeProved(cards, reasons));
}

void RecordManager::onStartRefused(uchar method, const QVector<int>& answers)
{
    m_preparing = 0;
    if (std::exchange(m_startFailureShown, true))
        return;
    // A card that refused stops the others: told at the refusal, while the cards that accepted
    // are being stopped, none of them runs on. One that only did not connect leaves them running.
    const bool running = !TransferWords::refused(answers) && UpDownLoadAssist::instance()->GetLastMethod() == method;
    const TransferWords::Told told =
        TransferWords::startFailed(method == quint8(SystemState::Uploading), answers, m_startTimedOut, running);
    // No card ran: the state never changed, so nothing else replaces the status of the check.
    if (!running && !answers.contains(0)) {
        ui->lab_status->setText(told.title);
        m_statusHeld = true;
    }
    MessageDialog::ShowWord(told);
    if (UpDownLoadAssist::instance()->GetLastMethod() != method)
        UpdateButtonState();
}

void RecordManager::slot_up_down_load_heartbeat()
{
    const SystemState state = RunStatus::CurrentStatus();
    // A start confirmed by its cards connecting had no answer to end its preparing.
    if (m_preparing == quint8(state))
        m_preparing = 0;
    if (state == SystemState::Uploading) {
        // Every block is in: the line keeps saying what the end waits for.
        ui->lab_status->setText(UpDownLoadAssist::instance()->inRebuild()   ? TransferWords::rebuildingFingerprints()
                                : UpDownLoadAssist::instance()->inEndWait() ? tr("正在确认采集卡发送完毕")
                                                                            : TransferWords::running(true));
        SetUploadButtons();
    } else if (state == SystemState::Downloading) {
        ui->lab_status->setText(downloadNamed(TransferWords::running(false)));
        SetDownloadButtons();
    }
}

void RecordManager::slot_Upload_Dwonload_UpdateProgress(int progress, double speed)
{
    // A transfer with an error stays failed until the next one is prepared: every card that
    // ends incomplete reports it, and the other cards' progress may still reach 100 after it.
    const bool failed = m_lastProgress == -1;
    if (progress == -1) {
        // The reason found goes with the notice: a full disk says so.
        const LogText reason = UpDownLoadAssist::instance()->failureReason();
        if (!failed)
            m_failureWhy = reason.isEmpty() ? QString() : reason.translated();
        m_lastProgress = -1;
        // Told once, at the end, with what the end adds (a link that dropped under it); one
        // reported after the end is told at once.
        const SystemState state = RunStatus::CurrentStatus();
        if (!failed && !m_endTold && state != SystemState::Uploading && state != SystemState::Downloading)
            tellEnd(UpDownLoadAssist::instance()->GetLastMethod() == quint8(SystemState::Uploading));
    } else if (!failed) {
        ui->progressBar->setValue(progress);
        m_lastProgress = progress;
    }
    // The cards' speed is their run's so far: while the instrument does not answer it would
    // read as if they ran.
    ui->label_speed->setText(stalled() ? RecordText::noValue() : speedText(speed));
}

bool RecordManager::stalled()
{
    const SystemState state = RunStatus::CurrentStatus();
    return (state == SystemState::Uploading || state == SystemState::Downloading)
        && LinkLifecycle::instance()->health() == LinkLifecycle::Health::NotAnswering;
}

void RecordManager::showTransferHealth()
{
    const SystemState state = RunStatus::CurrentStatus();
    if (state != SystemState::Uploading && state != SystemState::Downloading)
        return;
    if (stalled()) {
        // The bar keeps what the cards delivered and says why it does not move.
        ui->label_speed->setText(RecordText::noValue());
        if (m_lastProgress != -1)
            ui->progressBar->setFormat(tr("%p%（设备无应答）"));
        ui->lab_status->setText(TransferWords::stalledByHang());
        m_stallShown = true;
        return;
    }
    // Answering again: the transfer goes on, and its next figures show how.
    if (!std::exchange(m_stallShown, false))
        return;
    if (m_lastProgress != -1)
        ui->progressBar->setFormat(QStringLiteral("%p%"));
    const bool upload = state == SystemState::Uploading;
    ui->lab_status->setText(upload ? TransferWords::running(true) : downloadNamed(TransferWords::running(false)));
}

void RecordManager::tellEnd(bool upload)
{
    const TransferWords::End end = TransferWords::endOf(m_lastProgress, m_stopAsked, m_linkLost);
    m_endTold = true;
    QStringList detail;
    if (end == TransferWords::End::Failed && !m_failureWhy.isEmpty())
        detail << m_failureWhy;
    if (upload && end == TransferWords::End::Complete
        && UpDownLoadAssist::instance()->lastLocalCopy() == UpDownLoadAssist::LocalCopy::Replaced)
        detail << TransferWords::copyReplaced();
    if (upload && end != TransferWords::End::Complete && m_replacingCopy)
        detail << TransferWords::copyKept(RecordText::name(m_replacingName));
    const QString leftover = std::exchange(m_leftoverText, QString());
    if (upload && !leftover.isEmpty())
        detail << leftover;
    TransferWords::Told told;
    if (upload && end == TransferWords::End::Stopped && m_replacingCopy) {
        ui->lab_status->setText(TransferWords::replaceStoppedStatus());
        told = {tr("上传结果"), TransferWords::replaceStopped() + QLatin1Char('\n') + detail.join(QLatin1Char('\n')),
                TransferWords::Told::Information};
    } else {
        ui->lab_status->setText(upload ? TransferWords::endStatus(true, end)
                                       : downloadNamed(TransferWords::endStatus(false, end)));
        // An end short of the whole that nothing reported as a fault (the instrument stopped it)
        // is told by the status alone. A new upload beside a complete copy leaves nothing to go on from.
        if (end != TransferWords::End::Failed || m_lastProgress == -1)
            told = TransferWords::ended(upload, end, detail.join(QLatin1Char('\n')), !m_replacingCopy);
    }
    m_statusHeld = true; // the refresh that follows leaves it
    if (end == TransferWords::End::Complete) {
        window()->raise();
        window()->activateWindow();
    }
    MessageDialog::ShowWord(told);
}

void RecordManager::prepareTransferDisplay()
{
    ui->progressBar->setValue(0);
    ui->progressBar->setFormat(QStringLiteral("%p%"));
    m_lastProgress = 0;
    m_downName = 0;
    m_stopAsked = false;
    m_linkLost = false;
    m_endTold = false;
    m_failureWhy.clear();
    ui->label_speed->setText(speedText(0.0));
    m_stallShown = false;
    // A double click on the start button would stop the transfer with its second click, which
    // lands on the stop button the first one brings.
    m_startClick.start();
}

bool RecordManager::strayClick() const
{
    return m_startClick.isValid() && m_startClick.elapsed() < QApplication::doubleClickInterval();
}

void RecordManager::endTransferDisplay()
{
    // Nothing moves any more: no speed, and a bar short of the end says it did not finish.
    m_stallShown = false;
    ui->label_speed->setText(speedText(0.0));
    if (m_lastProgress != 100)
        ui->progressBar->setFormat(tr("%p%（未完成）"));
}

void RecordManager::slot_ChangeState(SystemState state)
{
    if (state == SystemState::Idle) {
        const SystemState previous = RunStatus::instance()->LastStatus();
        if (previous == SystemState::Uploading || previous == SystemState::Downloading) {
            // The start it waited for ended with its transfer, answered or not: a hold of the
            // next start, which its owed answers bring, shows from now on.
            m_preparing = 0;
            // The list after a download's end shows its record chosen, or none.
            m_endChooses = previous == SystemState::Downloading && m_downName != 0;
            endTransferDisplay();
            // One end, one status and at most one message, whatever reported on the way.
            if (!std::exchange(m_endTold, true))
                tellEnd(previous == SystemState::Uploading);
        }
        if (previous == SystemState::Uploading)
            m_replacingCopy = false;
        if (previous == SystemState::Idle || !ProtocolManager::instance()->isConnected()) {
            UpdateButtonState();
            return;
        }
        if (!ConfigSetting::instance()->isTransponder())
            QTimer::singleShot(1, this, [] { RecordAssist::instance()->SeachRecord(); });
        return;
    }
    ui->widget_control->setEnabled(false);
    const SystemState previous = RunStatus::instance()->LastStatus();
    // A transfer under way has its own end to tell, however it was started.
    if ((state == SystemState::Uploading || state == SystemState::Downloading) && previous != state)
        m_endTold = false;
    if (previous == SystemState::Uploading)
        SetUploadButtons();
    else if (previous == SystemState::Downloading)
        SetDownloadButtons();
}
