/*
 * Drives the collection page. When the device settings arrive it builds one band list per
 * instrument channel, and on start it turns the lists, bit width, record/forward boxes, note and
 * timing into a RecordParam. It lays the page out by run state, which arrives from RunStatus state
 * changes, from device state reports that restore a running collection into the lists, from
 * start/stop results, and from link loss. m_replies gets the idle and busy layouts as its
 * callbacks. While collecting, a timer repeats a progress request; progress replies and a
 * single-shot timer unlock 停止. m_recordNameClock keeps the record name on the current second
 * whenever no run holds it.
 */
#include "CollectSet.h"

#include "ui_CollectSet.h"

#include "HelpMark.h"
#include "MessageDialog.h"
#include "RunCommandReplies.h"
#include "TimeSeletor.h"
#include "ValueText.h"

#include <ConfigSetting.h>
#include <LinkLifecycle.h>
#include <ProtocolManager.h>
#include <RecordAssist.h>
#include <RunStatus.h>
#include <WindowPresenter.h>
#include <WindowRequests.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

namespace {
// Item data roles of each band list entry: band id, centre frequency in hertz, and whether the
// band is custom. fillBandList writes all three and the rest of the page reads them.
constexpr int kRoleBandId = Qt::UserRole;         // 256
constexpr int kRoleCentreFreq = Qt::UserRole + 1; // 257
constexpr int kRoleCustom = Qt::UserRole + 2;     // 258
// Dynamic property names: kInner flags a list change as the page's own, kRowNumber holds a row's
// shown number, and kMarker tags an attenuation value that came from the instrument.
const char* const kInner = "inner";
const char* const kRowNumber = "rowNumber";
const char* const kMarker = "reportMarker";

ProtocolManager* pm()
{
    return ProtocolManager::instance();
}

SystemState runState()
{
    return RunStatus::CurrentStatus();
}

bool isCollectingOrForwarding()
{
    const SystemState s = runState();
    return s == SystemState::Collecting || s == SystemState::Forwarding;
}

// Hertz to MHz with six significant digits and trailing zeros dropped: 122880000 gives 122.88.
QString mhz(double hertz)
{
    return QString::number(hertz / 1e6, 'g', 6);
}

// Always three decimals: 2400000000 Hz gives (中心频率: 2400.000 MHz).
QString centreFrequencyText(uint hertz)
{
    return QObject::tr("(中心频率: %1 MHz)").arg(QString::number(hertz / 1e6, 'f', 3));
}

QFont rowFont()
{
    return QFont(QStringLiteral("Source Han Sans SC"), 12);
}

const ConfigSetting* configSetting()
{
    return ConfigSetting::instance();
}
} // namespace

CollectSet::CollectSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CollectSet)
{
    // Created before setupUi and setupPage, which start this clock and hand the layout to
    // freqwidget.
    m_recordNameClock = new QTimer(this);
    m_channelLayout = new QGridLayout;
    ui->setupUi(this);
    for (QLabel* mark : {ui->label_SyncTips, ui->label_ComTips, ui->label_TimingTips})
        HelpMark::attach(mark);
    // Start and stop replies come back through these two callbacks, which put the page in the idle
    // or busy layout.
    m_replies = std::make_unique<RunCommandReplies>(
        this, ControlStartRecord, [this] { applyIdleLayout(); }, [this] { applyBusyLayout(); });

    ConfigSetting* config = ConfigSetting::instance();
    // Read once here: updateSampleInfo and the bit width handler test m_showMode, and the
    // forwarding delay label converts by m_transportMode.
    m_showMode = config->GetInit(ConfigKey::ShowMode).toString();
    m_transportMode = config->GetInit(ConfigKey::TransportMode).toUInt();

    setupPage();
    setupDebugGroup();

    ProtocolManager* protocol = pm();
    connect(protocol, &ProtocolManager::GetDeviceSettingsFinished, this, &CollectSet::slot_GetDeviceSettingsFinished);
    connect(RunStatus::instance(), &RunStatus::GlobalChangeState, this, &CollectSet::slot_ChangeState);
    connect(this, &CollectSet::PrintSystemLog, FileLogger::instance(), &FileLogger::slot_LogMessage);
    connect(protocol, &ProtocolManager::UpdateDeviceState, this, &CollectSet::slot_SyncDeviceState);
    connect(protocol, &ProtocolManager::ProgressUpdate, this, &CollectSet::slot_UpdateProgress);
    connect(protocol, &ProtocolManager::ControlResult, this, &CollectSet::slot_ControlResult);
    // Direct connection: onLinkState runs inside the emit, in the emitter's thread, not later from
    // the event loop.
    connect(protocol, &ProtocolManager::NetSuccess, this, &CollectSet::onLinkState, Qt::DirectConnection);
    connect(protocol, &ProtocolManager::UpdateBandwidth, this, &CollectSet::slot_UpdateBandwidth);
    m_progressPoll = new QTimer(this);
    m_progressPoll->setInterval(kProgressPollMs);
    m_stopEnableTimer = new QTimer(this);
    m_stopEnableTimer->setInterval(kStopEnableDelayMs);
    // Once per run: a repeating one would enable 停止 again after a link loss, before the state
    // report says whether the run still goes.
    m_stopEnableTimer->setSingleShot(true);
    connect(m_progressPoll, &QTimer::timeout, this, &CollectSet::onProgressPoll, Qt::DirectConnection);
    // Between progress replies the button counts in step with 已执行时长, while the run is polled
    // and the instrument answers; like 已执行时长 it stands still otherwise.
    connect(RunStatus::instance(), &RunStatus::RunSecondsChanged, this, [this] {
        if (m_progressPoll->isActive() && runState() == SystemState::Collecting
            && LinkLifecycle::instance()->health() == LinkLifecycle::Health::Answering)
            ui->ptn_StartCollect->setText(RecordAssist::GetRecordTimeString(RunStatus::instance()->RunSeconds()));
    });
    connect(m_stopEnableTimer, &QTimer::timeout, this, &CollectSet::onStopEnable, Qt::DirectConnection);
    connect(protocol, &ProtocolManager::AttenuationPowerChanged, this, &CollectSet::onAttenuationChanged);

    // Unless the page opens in timing mode, no timed start or stop is kept.
    if (!ui->radiobtn_TimingMode->isChecked()) {
        m_startTime = 0;
        m_stopTime = 0;
    }
    ui->gpb_StartMode->hide();
    // The page stays disabled until a state change or state report gives the run state.
    applyDisabledLayout();
}

CollectSet::~CollectSet()
{
    delete ui;
}

// Sets, in milliseconds, the delay after which a collection's 停止 unlocks.
void CollectSet::setStopEnableDelayForTest(int ms)
{
    m_stopEnableTimer->setInterval(ms);
}

void CollectSet::setupPage()
{
    // Until the instrument says, the counts show the one mark of a value not there.
    ui->txt_ChannelCnt->setText(tr("通道数:%1").arg(ValueText::none()));
    ui->txt_FreqCnt->setText(tr("频段数:%1").arg(ValueText::none()));
    ui->txt_recordName->setEnabled(false);
    applyDisabledLayout();
    // feature_1 shows the bit page unless a transponder build with isCheat switches it to the
    // forwarding page below.
    ui->stackedWidget_feature_1->setCurrentWidget(ui->page_bit);

    // Transponder builds retitle the group and hide sync mode; with isCheat they also follow the
    // instrument's forwarding delay.
    if (configSetting()->isTransponder()) {
        ui->groupBox_recordParm->setTitle(tr("转发参数"));
        ui->gpb_SyncMode->setEnabled(false);
        ui->gpb_SyncMode->hide();
        ui->label_recordtitle->setText(tr("当前时间："));
        if (configSetting()->isCheat()) {
            ui->stackedWidget_feature_1->setCurrentWidget(ui->page_forward);
            connect(pm(), &ProtocolManager::UpdateTranspondDelay, this, &CollectSet::onTranspondDelay);
        }
    }

    ui->widget_sampleinfo->hide();
    ui->widget_sampleinfo->setEnabled(false);

    // CPCI builds hide sync mode. Other builds disable the output group and hide the second
    // feature stack, which slot_GetDeviceSettingsFinished may show again.
    if (configSetting()->isCpci()) {
        ui->gpb_SyncMode->setEnabled(false);
        ui->gpb_SyncMode->hide();
    } else {
        ui->groupBox_channelOutput->setEnabled(false);
        ui->stackedWidget_feature_2->hide();
    }

    ui->groupBox_channelAttenuation->hide();
    ui->groupBox_channelAttenuation->setEnabled(false);

    // Ticks each second so the record name follows the current second. It is called once now so
    // the field is filled before the first tick.
    m_recordNameClock->setInterval(1000);
    connect(m_recordNameClock, &QTimer::timeout, this, &CollectSet::recordNameTimerEvent);
    m_recordNameClock->start();
    recordNameTimerEvent();

    ui->txt_Note->setStyleSheet(QStringLiteral("border-radius:10px"));
    ui->txt_Note->setContextMenuPolicy(Qt::NoContextMenu);
    m_channelLayout->setContentsMargins(0, 0, 0, 0);
    ui->freqwidget->setLayout(m_channelLayout);
    ui->freqwidget->setContentsMargins(0, 0, 0, 0);
}

void CollectSet::setupDebugGroup()
{
    ConfigSetting* config = ConfigSetting::instance();
    const bool loop = config->GetInit(ConfigKey::DebugLoopRecord).toBool();
    const bool random = config->GetInit(ConfigKey::DebugRandomAttenuation).toBool();
    // The debug group shows only when a debug key is set, and each key unhides only its own test
    // box.
    ui->groupBox_debug->setVisible(loop || random);
    ui->groupBox_debug->setEnabled(loop || random);

    if (loop) {
        // The loop test checks the run once a second.
        m_loopTestTimer.setInterval(1000);
        connect(&m_loopTestTimer, &QTimer::timeout, this, &CollectSet::onLoopTest);
    } else {
        ui->groupBox_recordtest->hide();
        ui->groupBox_recordtest->setEnabled(false);
    }
    if (random) {
        connect(&m_randomAttenuationTimer, &QTimer::timeout, this, &CollectSet::onRandomAttenuation);
    } else {
        ui->groupBox_attenuationtest->hide();
        ui->groupBox_attenuationtest->setEnabled(false);
    }
}

// ---- layouts by run state ---------------------------------------------------------------------

void CollectSet::applyIdleLayout()
{
    // Idle again (a start refused or not run): the field follows the clock for the next start.
    if (!m_recordNameClock->isActive()) {
        // Ticking once before the restart puts the current second in the field at once instead of
        // a stale name.
        recordNameTimerEvent();
        m_recordNameClock->start();
    }
    // Unlisted texts left by a reported run are replaced before the controls reopen.
    restoreSelections();
    ui->cbx_bitwidth->setEnabled(true);
    ui->groupBox_channelAttenuation->setEnabled(true);
    // The output group is used only on the output page. Otherwise serial recording is allowed for
    // widths above 7: width 8 enables it, width 6 does not.
    if (!ui->stackedWidget_feature_2->isHidden() && ui->stackedWidget_feature_2->currentWidget() == ui->page_output)
        ui->groupBox_channelOutput->setEnabled(true);
    else
        ui->checkBox_serialrecord->setEnabled(currentBitWidth() > 7);
    ui->gpb_SyncMode->setEnabled(true);
    ui->gpb_StartMode->setEnabled(true);
    ui->ptn_StartCollect->setEnabled(true);
    ui->ptn_StartCollect->setText(tr("开始"));
    ui->ptn_StopCollect->setEnabled(false);
    // Clears the per-run stop unlock and the run name, so the next run starts locked and is taken
    // as new.
    m_stopUnlocked = false;
    m_runName = 0;
    ui->freqwidget->setEnabled(true);
    ui->txt_Note->setReadOnly(false);
    // Last, so it acts on the enabled states just set.
    holdOpen();
}

void CollectSet::holdOpen()
{
    if (!m_replies)
        return;
    // Called at the end of every layout change and unlock, for both buttons with their command
    // codes. The tooltip below is set only while the stop timer runs and the button has none; it
    // is in whole seconds by integer division, so a 2500 ms delay would read 2.
    m_replies->hold(ui->ptn_StartCollect, ControlStartRecord);
    m_replies->hold(ui->ptn_StopCollect, ControlStopRecord);
    // A collection's first seconds cannot be stopped: 停止 says until when.
    if (m_stopEnableTimer && m_stopEnableTimer->isActive() && ui->ptn_StopCollect->toolTip().isEmpty())
        ui->ptn_StopCollect->setToolTip(tr("采集开始 %1 秒后才能停止").arg(kStopEnableDelayMs / 1000));
}

void CollectSet::applyBusyLayout()
{
    ui->cbx_bitwidth->setEnabled(false);
    // Attenuation stays adjustable during a run.
    ui->groupBox_channelAttenuation->setEnabled(true);
    if (!ui->stackedWidget_feature_2->isHidden() && ui->stackedWidget_feature_2->currentWidget() == ui->page_output)
        ui->groupBox_channelOutput->setEnabled(true);
    else
        ui->checkBox_serialrecord->setEnabled(false);
    ui->gpb_SyncMode->setEnabled(false);
    ui->gpb_StartMode->setEnabled(false);
    ui->ptn_StartCollect->setEnabled(false);
    ui->ptn_StopCollect->setEnabled(true);
    ui->freqwidget->setEnabled(false);
    ui->txt_Note->setReadOnly(true);

    // A collection cannot be stopped in its first seconds; a forwarding run can. Once unlocked
    // it stays so for the run: a state report of the same run (some instruments send one every
    // second) locks nothing again, nor puts the unlock off.
    if (runState() != SystemState::Forwarding && !m_stopUnlocked) {
        ui->ptn_StopCollect->setEnabled(false);
        if (!m_stopEnableTimer->isActive())
            m_stopEnableTimer->start();
    }
    holdOpen();
}

// Ends the lock for the current run. Stopping the timer keeps onStopEnable from firing later, and
// m_stopUnlocked keeps applyBusyLayout from locking the button again.
void CollectSet::unlockStop()
{
    m_stopEnableTimer->stop();
    m_stopUnlocked = true;
    ui->ptn_StopCollect->setEnabled(true);
    holdOpen();
}

void CollectSet::applyDisabledLayout()
{
    ui->cbx_bitwidth->setEnabled(false);
    ui->groupBox_channelAttenuation->setEnabled(false);
    if (!ui->stackedWidget_feature_2->isHidden() && ui->stackedWidget_feature_2->currentWidget() == ui->page_output)
        ui->groupBox_channelOutput->setEnabled(false);
    ui->checkBox_serialrecord->setEnabled(false);
    ui->gpb_SyncMode->setEnabled(false);
    ui->gpb_StartMode->setEnabled(false);
    ui->ptn_StartCollect->setEnabled(false);
    ui->ptn_StopCollect->setEnabled(false);
    ui->freqwidget->setEnabled(false);
    ui->txt_Note->setReadOnly(true);
}

// ---- run state, progress, link ----------------------------------------------------------------

void CollectSet::recordNameTimerEvent()
{
    // m_recordNameTime and m_param.RecordName hold the same instant: the field shows it as
    // yyyyMMddhhmmss, and the parameter holds it as epoch seconds cut to 32 bits.
    m_recordNameTime = QDateTime::currentDateTime();
    ui->txt_recordName->setText(m_recordNameTime.toString(QStringLiteral("yyyyMMddhhmmss")));
    m_param.RecordName = quint32(m_recordNameTime.toSecsSinceEpoch());
}

void CollectSet::slot_ChangeState(SystemState state)
{
    switch (state) {
    case SystemState::Collecting:
        m_recordNameClock->stop();
        // The progress request goes out at once rather than after one poll interval;
        // onProgressPoll repeats the same request.
        pm()->SendCmd(Msg_Type::System, Msg_Cmd(7), Target_Dev::Device);
        if (!m_progressPoll->isActive())
            m_progressPoll->start();
        // A CPCI run that forwards asks for the receiver output window.
        if (m_forwarding && configSetting()->isCpci())
            showReceiverOutput();
        break;
    case SystemState::Idle:
        recordNameTimerEvent();
        m_recordNameClock->start();
        m_progressPoll->stop();
        applyIdleLayout();
        break;
    case SystemState::Forwarding:
        m_progressPoll->stop();
        applyBusyLayout();
        ui->ptn_StartCollect->setText(tr("转发中"));
        m_recordNameClock->stop();
        // Forwarding can be stopped at once, so 停止 unlocks without the delay.
        unlockStop();
        break;
    default:
        // Any other state disables the page but keeps the name clock running.
        ui->ptn_StartCollect->setText(tr("不可用"));
        applyDisabledLayout();
        m_recordNameClock->start();
        m_progressPoll->stop();
        break;
    }
}

// Stops itself on the first tick outside Collecting, so a poll left running ends there.
void CollectSet::onProgressPoll()
{
    if (runState() == SystemState::Collecting)
        pm()->SendCmd(Msg_Type::System, Msg_Cmd(7), Target_Dev::Device);
    else
        m_progressPoll->stop();
}

void CollectSet::onStopEnable()
{
    // Unlocks only a run still going; after a stop or link loss the button stays as the layout set
    // it.
    if (isCollectingOrForwarding())
        unlockStop();
    holdOpen();
}

void CollectSet::slot_UpdateProgress(uint progress, uint times)
{
    Q_UNUSED(times);
    if (runState() != SystemState::Collecting)
        return;
    // 开始 stays disabled while it shows the run's time.
    ui->ptn_StartCollect->setEnabled(false);
    // The run's time as the main window shows it, which has taken this count; the loop test
    // stops on the instrument's own.
    ui->ptn_StartCollect->setText(RecordAssist::GetRecordTimeString(RunStatus::instance()->RunSeconds()));
    // The raw progress count, read back by onLoopTest as the elapsed time.
    ui->ptn_StartCollect->setProperty("time", progress);
    // A progress count of 6 or more unlocks 停止 before the timer does. The unlock stops the timer,
    // so this happens once per run.
    if (progress >= 6 && m_stopEnableTimer->isActive())
        unlockStop();
}

void CollectSet::onLinkState(bool up)
{
    // The state report that follows a reconnection enables the page again.
    if (up)
        return;
    // Nothing asked on the lost link is answered; the main window names what went unconfirmed.
    m_progressPoll->stop();
    m_stopEnableTimer->stop();
    // Back on the link, the state report says whether the run goes on; its progress unlocks again.
    m_stopUnlocked = false;
    applyDisabledLayout();
}

// ---- start, stop, replies ---------------------------------------------------------------------

void CollectSet::on_ptn_StartCollect_clicked()
{
    // Checked in order: refused by m_replies, not idle, no channel rows, then bad parameters. Each
    // returns without sending anything.
    if (m_replies->refused(ControlStartRecord))
        return;
    if (runState() != SystemState::Idle) {
        MessageDialog::ShowMessage(tr("采集"), tr("当前处于其他工作状态，采集不可用!!"), 2);
        return;
    }
    if (m_rowWidgets.isEmpty()) {
        MessageDialog::ShowMessage(tr("提示"), tr("无可用通道!"), 3);
        return;
    }
    // Fills m_param and shows its own message when it refuses.
    if (!buildRecordParam())
        return;

    ProtocolManager* protocol = pm();
    // Output channel settings are sent before the start, only from the output page with its group
    // enabled.
    if (ui->stackedWidget_feature_2->currentWidget() == ui->page_output && ui->groupBox_channelOutput->isEnabled()) {
        protocol->SetOutputChannel(1, ui->checkBox_output_1->isChecked());
        protocol->SetOutputChannel(2, ui->checkBox_output_2->isChecked());
    }
    // The field names the record the start asks for, not the clock, while its answer comes.
    m_recordNameClock->stop();
    // m_recordNameTime is the instant whose epoch seconds are in m_param.RecordName, so the field
    // and the request name the same record.
    ui->txt_recordName->setText(m_recordNameTime.toString(QStringLiteral("yyyyMMddhhmmss")));
    ui->ptn_StartCollect->setText(tr("等待中"));
    applyDisabledLayout();
    // The delay is sent before the start command; field text that is not a number is sent as 0.
    if (configSetting()->isTransponder() && configSetting()->isCheat())
        protocol->SetTranspondDelay(int(ui->lineEdit_forward->text().toUInt()));

    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "发送开始采集指令，等待设备响应"));
    // When the command could not be sent the page returns to idle, which also restarts the name
    // clock.
    if (!protocol->StartRecordCmd(m_param, replyOwner())) {
        RunCommandReplies::notSent(ControlStartRecord);
        applyIdleLayout();
        return;
    }
    // 等待中 says what it waits for.
    holdOpen();
}

void CollectSet::on_ptn_StopCollect_clicked()
{
    // Ignored outside a run or when m_replies refuses the stop.
    if (!isCollectingOrForwarding() || m_replies->refused(ControlStopRecord))
        return;
    applyDisabledLayout();
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "已发送停止采集/转发指令，等待设备响应"));
    if (!pm()->StopRecordCmd(true, replyOwner())) {
        // Not sent, so the run goes on and the busy layout comes back.
        applyBusyLayout();
        RunCommandReplies::notSent(ControlStopRecord);
    }
}

void CollectSet::slot_ControlResult(uchar type, bool success)
{
    // Another page's command, such as playback, neither answers nor ends this page's wait.
    if (type != ControlStartRecord && type != ControlStopRecord)
        return;
    // A successful start gives the busy layout and a successful stop the idle one. A failure
    // reverses what the click disabled: a failed start reopens idle, and a failed stop returns to
    // busy.
    if (success) {
        if (type == ControlStartRecord) {
            // Confirmed: the button counts the run's time from here, as the progress replies go on.
            ui->ptn_StartCollect->setText(RecordAssist::GetRecordTimeString(0));
            applyBusyLayout();
            // Once the run starts, the shown attenuation is sent as channel 255, which
            // onAttenuationChanged also takes as every channel, but only while the group is in
            // use.
            if (ui->groupBox_channelAttenuation->isEnabled() && ui->groupBox_channelAttenuation->isVisibleTo(this))
                pm()->SetAttenuationPower(255, uint(ui->spb_AttenPower->value()));
        } else if (type == ControlStopRecord) {
            applyIdleLayout();
        }
    } else if (type == ControlStartRecord) {
        applyIdleLayout();
    } else if (type == ControlStopRecord) {
        applyBusyLayout();
    }
    // Its words come with the request's own notice (RunCommandReplies::tell).
}

quint8 CollectSet::pendingControlCode() const
{
    return m_replies->pending();
}

ReplyOwner CollectSet::replyOwner()
{
    return m_replies->owner();
}

// ---- restoring from a state report -------------------------------------------------------------

QString CollectSet::timeButtonText(quint32 seconds)
{
    // 0 means no time set, as slot_SetTimingTime stores it; any other value is epoch seconds.
    if (seconds == 0)
        return tr("未设置");
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(Qt::TextDate);
}

void CollectSet::slot_SyncDeviceState(SyncDeviceState state_info)
{
    const SystemState state = static_cast<SystemState>(state_info.State);
    // m_replies sees the reported state before any layout change.
    m_replies->stateReported(state);
    const bool running = state == SystemState::Collecting || state == SystemState::Forwarding;
    if (!running) {
        recordNameTimerEvent();
        m_recordNameClock->start();
        if (state == SystemState::Idle)
            applyIdleLayout();
        else
            applyDisabledLayout();
        return;
    }

    const RecordParam& run = state_info.Collect;
    m_recordNameClock->stop();
    // A run that went on across a dropped link: its progress is asked again, as at its start.
    if (state == SystemState::Collecting && !m_progressPoll->isActive()) {
        pm()->SendCmd(Msg_Type::System, Msg_Cmd(7), Target_Dev::Device);
        m_progressPoll->start();
    }
    // A run of another name with no idle report between (started from the extension panel or
    // another PC) is locked in its first seconds as its own.
    if (m_runName != 0 && run.RecordName != m_runName)
        m_stopUnlocked = false;
    m_runName = run.RecordName;
    applyBusyLayout();
    ui->txt_recordName->setText(
        QDateTime::fromSecsSinceEpoch(qint64(run.RecordName)).toString(QStringLiteral("yyyyMMddhhmmss")));
    ui->txt_Note->setPlainText(run.Note);

    const int width = run.BitWidth;
    // A width missing from the list shows as read-only text: the name from bitNames if known, else
    // for example 12Bit for width 12.
    if (!selectByData(ui->cbx_bitwidth, width, Qt::UserRole)) {
        const auto& names = pm()->bitNames;
        const uchar code = uchar(run.BitWidth);
        showUnlisted(ui->cbx_bitwidth, names.contains(code) ? names.value(code) : QStringLiteral("%1Bit").arg(width));
    }

    // The run's entries belong to the band lists the page uses for that bit width: every list,
    // or every second one for a two-channel width.
    const bool single = isSingleWidth(width);
    const int step = single ? 2 : 1;
    m_forwarding = false;
    m_forwardOnly = false;
    for (int i = 0; i < m_bandLists.size(); ++i) {
        QComboBox* list = m_bandLists.at(i);
        // With step 2, lists 0, 2 and 4 take entries 0, 1 and 2, while lists 1 and 3 get -1 and
        // keep their selection.
        const int entry = i % step == 0 ? i / step : -1;
        if (entry >= 0 && entry < run.Channels.size()) {
            const RecordChannel& c = run.Channels.at(entry);
            // When the band is found, markInner keeps the index change from raising the same-band
            // message.
            const int found = list->findData(uint(c.BandId), Qt::UserRole);
            if (found >= 0) {
                markInner(list, true);
                list->setEditable(false);
                list->setCurrentIndex(found);
            } else {
                const auto& bands = pm()->freqBands;
                showUnlisted(list,
                             bands.contains(c.BandId) ? bands.value(c.BandId).name : tr("未知的频段:%1").arg(c.BandId));
            }
            // Any forwarding entry sets m_forwarding. After the loop m_forwardOnly is true only if
            // some entry forwards without recording and no later entry lacks forwarding.
            if (c.Forward) {
                m_forwarding = true;
                if (!c.Record)
                    m_forwardOnly = true;
            } else {
                m_forwardOnly = false;
            }
        }
        // With a single width the odd rows hide, as the bit width handler hides them.
        if (i < m_rowWidgets.size())
            m_rowWidgets.at(i)->setVisible(!(single && i % 2 == 1));
    }

    // Index 0 is the 采集 box and index 1 the 转发 box, in the order buildRecordForwardWidget stores
    // them.
    if (m_recordForwardBoxes.size() == 2) {
        if (m_forwardOnly) {
            m_recordForwardBoxes.at(0)->setChecked(false);
            m_recordForwardBoxes.at(1)->setChecked(true);
        } else {
            m_recordForwardBoxes.at(0)->setChecked(true);
            m_recordForwardBoxes.at(1)->setChecked(m_forwarding);
        }
    }
    if (m_forwarding) {
        ui->groupBox_channelAttenuation->show();
        if (configSetting()->isCpci())
            showReceiverOutput();
    }

    const bool external = run.ExternalTrigger != 0;
    ui->radiobtn_Outside->setChecked(external);
    ui->radiobtn_Inside->setChecked(!external);

    // Both times are absolute epoch seconds, as the page sends them.
    ui->gpb_RecordTimingSet->setEnabled(run.TimedStart != 0 || run.TimedStop != 0);
    ui->pbn_StartTime->setText(timeButtonText(run.TimedStart));
    ui->pbn_StopTime->setText(timeButtonText(run.TimedStop));

    // Also started for a forwarding run; onProgressPoll stops it on its first tick.
    if (!m_progressPoll->isActive())
        m_progressPoll->start();

    // Checked only when the instrument has a serial port and the run records from it.
    ui->checkBox_serialrecord->setChecked(pm()->IsSerialPortEnable() && run.SerialPortRecord != 0);
}

// ---- channel rows -----------------------------------------------------------------------------

bool CollectSet::isSingleWidth(int bitWidth) const
{
    return pm()->singleBits.contains(uchar(bitWidth));
}

int CollectSet::currentBitWidth() const
{
    // The selected width's item data, or 0 when no item is current.
    return ui->cbx_bitwidth->currentData().toInt();
}

void CollectSet::markInner(QComboBox* list, bool on)
{
    list->setProperty(kInner, on);
}

bool CollectSet::selectByData(QComboBox* list, const QVariant& data, int role)
{
    const int index = list->findData(data, role);
    if (index < 0)
        return false;
    // Making the list non-editable first drops any read-only text left by showUnlisted.
    list->setEditable(false);
    list->setCurrentIndex(index);
    return true;
}

void CollectSet::restoreSelections()
{
    // A reported run may have shown a bit width or band that the lists do not hold, with no
    // item current. Once the page is open for a new start, every list shows one of its items
    // again, chosen as the rebuild chooses them; an empty list shows nothing.
    QComboBox* widths = ui->cbx_bitwidth;
    if (widths->currentIndex() < 0) {
        widths->setEditable(false);
        if (widths->count() > 0)
            widths->setCurrentIndex(0);
    }
    for (int i = 0; i < m_bandLists.size(); ++i) {
        QComboBox* list = m_bandLists.at(i);
        if (list->currentIndex() >= 0)
            continue;
        list->setEditable(false);
        if (list->count() == 0)
            continue;
        markInner(list, true); // not the user's choice: no same-band warning for it
        // Row i takes item i when the list has that many items, else item 0: with five items row 2
        // gets item 2, with two items it gets item 0.
        list->setCurrentIndex(list->count() > i ? i : 0);
    }
}

void CollectSet::showUnlisted(QComboBox* list, const QString& text)
{
    // A read-only edit shows the text; no item is current, so nothing unlisted is ever sent.
    list->setEditable(true);
    list->lineEdit()->setReadOnly(true);
    list->setCurrentIndex(-1);
    list->setEditText(text);
}

void CollectSet::removeChannelControls()
{
    // Deletion is deferred: a band list's own handler may be on the stack in a dialog's loop.
    auto discard = [](QWidget* w) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    };
    // The forward boxes are discarded before the widget that holds them.
    for (QCheckBox* box : qAsConst(m_recordForwardBoxes))
        discard(box);
    if (m_recordForwardWidget)
        discard(m_recordForwardWidget);
    // Disconnected first, so no list change during teardown reaches slot_ComboBox_FrequencyChange.
    for (QComboBox* list : qAsConst(m_bandLists))
        disconnect(list, nullptr, this, nullptr);
    // Deleting a layout item frees the item and any spacer but not the widgets, which discard
    // handles.
    while (QLayoutItem* item = m_channelLayout->takeAt(0))
        delete item;
    for (QWidget* row : qAsConst(m_rowWidgets))
        discard(row);
    // All four holders are emptied, so checks on m_recordForwardBoxes.size() or
    // m_recordForwardWidget find no record/forward controls until they are built again.
    m_recordForwardBoxes.clear();
    m_recordForwardWidget = nullptr;
    m_bandLists.clear();
    m_rowWidgets.clear();
}

void CollectSet::buildRecordForwardWidget()
{
    // Parentless until placed, as the channel rows are.
    m_recordForwardWidget = new QWidget;
    m_recordForwardWidget->setObjectName(QStringLiteral("widget_recordForward"));
    auto* forward = new QCheckBox(tr("转发"));
    forward->setObjectName(QStringLiteral("checkBox_forward"));
    auto* record = new QCheckBox(tr("采集"));
    record->setObjectName(QStringLiteral("checkBox_record"));
    forward->setFont(rowFont());
    record->setFont(rowFont());
    // 采集 starts checked and 转发 unchecked, so a new start records without forwarding.
    record->setChecked(true);
    auto* layout = new QHBoxLayout(m_recordForwardWidget);
    layout->addWidget(forward);
    layout->addItem(new QSpacerItem(10, 10));
    layout->addWidget(record);
    layout->addItem(new QSpacerItem(10, 10));
    // Stored as record then forward, while the widget shows 转发 first; index 0 is 采集 wherever the
    // boxes are read.
    m_recordForwardBoxes << record << forward;
    // Row 0 of the channel layout; the channel rows go below it.
    m_channelLayout->addWidget(m_recordForwardWidget, 0, 0);
}

void CollectSet::buildChannelRow(int channel)
{
    // Built without a parent and placed whole afterwards: a widget born inside the disabled row
    // area reports its state from QWidget's constructor, before it is a list or a label, and
    // the accessibility bridge would keep it as a plain unnamed widget from then on.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("widget_channel%1").arg(channel + 1));
    auto* number = new QLabel;
    number->setObjectName(QStringLiteral("frequencyNumberText"));
    auto* value = new QLabel(QStringLiteral("--"));
    value->setObjectName(QStringLiteral("frequencyValue"));
    number->setFont(rowFont());
    value->setFont(rowFont());
    auto* list = new QComboBox;
    list->setObjectName(QStringLiteral("cbx_band%1").arg(channel + 1));
    list->setFont(rowFont());
    // The list gets the number label as its buddy.
    number->setBuddy(list);

    auto* layout = new QVBoxLayout(row);
    layout->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(10);
    head->addWidget(number);
    head->addWidget(value);
    head->addStretch();
    layout->addLayout(head);
    layout->addWidget(list);
    // m_bandLists and m_rowWidgets stay index-aligned: entry i of each is channel i.
    m_bandLists << list;
    m_rowWidgets << row;
    // Called after the row is appended, because numberRow finds it by index.
    numberRow(channel, channel + 1);
}

void CollectSet::numberRow(int row, int number)
{
    auto* label = m_rowWidgets.at(row)->findChild<QLabel*>(QStringLiteral("frequencyNumberText"));
    label->setText(tr("频段%1：").arg(number));
    // Messages name the list by the number the user reads beside it.
    label->setProperty(kRowNumber, number);
}

int CollectSet::rowNumber(int row) const
{
    return m_rowWidgets.at(row)
        ->findChild<QLabel*>(QStringLiteral("frequencyNumberText"))
        ->property(kRowNumber)
        .toInt();
}

void CollectSet::fillBandList(QComboBox* list, int channel, int bitWidth)
{
    // Only a current item's band id is remembered; text shown by showUnlisted leaves nothing to
    // restore.
    const QVariant remembered = list->currentIndex() >= 0 ? list->currentData(kRoleBandId) : QVariant();
    list->setEditable(false);
    list->clear();
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    const auto& bands = pm()->freqBands;
    // The mask's bit 4 + channel admits the band to that channel's list, and width >> 1 must share
    // a bit with the mask. Width 8 gives 4, so mask bit 2 must be set; channel 1 needs bit 5.
    const uint widthBits = uint(bitWidth) >> 1;
    for (auto it = bands.cbegin(); it != bands.cend(); ++it) {
        const uint mask = it->mask;
        // Channels from 4 on get no band here and keep an empty list.
        if (channel >= 4 || !(mask & (1u << (4 + channel))) || !(mask & widthBits))
            continue;
        // Set before each append: the first item added to the emptied list becomes current and
        // fires the change handler, which takes the flag as the page's own choice.
        markInner(list, true);
        // One item with every role at once, so the change handler sees it whole.
        auto* item = new QStandardItem(it->custom ? QStringLiteral("*") + it->name : it->name);
        item->setData(it.key(), kRoleBandId);
        item->setData(it->freq, kRoleCentreFreq);
        item->setData(it->custom, kRoleCustom);
        model->appendRow(item);
    }
    // The remembered band is chosen again if the new list has it; otherwise the list keeps the
    // item the appends made current.
    if (remembered.isValid()) {
        const int index = list->findData(remembered, kRoleBandId);
        if (index >= 0)
            list->setCurrentIndex(index);
    }
}

void CollectSet::showCentreFrequency(int row)
{
    if (row < 0 || row >= m_rowWidgets.size())
        return;
    auto* label = m_rowWidgets.at(row)->findChild<QLabel*>(QStringLiteral("frequencyValue"));
    QComboBox* list = m_bandLists.at(row);
    // A list the filter left empty has no frequency to show.
    label->setText(list->currentIndex() < 0 ? QStringLiteral("--")
                                            : centreFrequencyText(list->currentData(kRoleCentreFreq).toUInt()));
}

void CollectSet::slot_GetDeviceSettingsFinished()
{
    ProtocolManager* protocol = pm();
    ui->label_cst_note->setVisible(protocol->IsCustomFrequencyEnable());

    ui->cbx_bitwidth->setEditable(false);
    // Cleared and refilled from bitNames, with the width code as each item's data.
    ui->cbx_bitwidth->clear();
    for (auto it = protocol->bitNames.cbegin(); it != protocol->bitNames.cend(); ++it)
        ui->cbx_bitwidth->addItem(it.value(), int(it.key()));

    // The old rows go before new ones are built for the reported channel count.
    removeChannelControls();

    const int channels = protocol->deviceInfo().ChannelNum;
    ui->spb_AttenChannel->setRange(1, channels);
    // One stored attenuation per channel, read back when the channel spin box changes.
    m_channelAttenuations.resize(channels);

    ui->txt_ChannelCnt->setText(tr("通道数:%1").arg(channels));
    ui->txt_FreqCnt->setText(tr("频段数:%1").arg(protocol->freqBands.size()));

    if (protocol->IsTranspondEnable()) {
        buildRecordForwardWidget();
        // A transponder build only forwards: 采集 is hidden and unchecked, and 转发 is checked and
        // fixed.
        if (configSetting()->isTransponder()) {
            QCheckBox* record = m_recordForwardBoxes.at(0);
            QCheckBox* forward = m_recordForwardBoxes.at(1);
            record->hide();
            record->setEnabled(false);
            record->setChecked(false);
            forward->setChecked(true);
            forward->setEnabled(false);
        }
        ui->groupBox_channelAttenuation->show();
        ui->groupBox_channelAttenuation->setEnabled(true);
    } else {
        ui->groupBox_channelAttenuation->hide();
        ui->groupBox_channelAttenuation->setEnabled(false);
    }

    // The width from the list just refilled: its first item, or 0 if bitNames is empty.
    const int width = currentBitWidth();
    const int firstRow = m_recordForwardWidget ? 1 : 0;
    for (int i = 0; i < channels; ++i) {
        buildChannelRow(i);
        QComboBox* list = m_bandLists.last();
        // Rows lie below the record/forward widget when there is one.
        m_channelLayout->addWidget(m_rowWidgets.last(), firstRow + i, 0);
        fillBandList(list, i, width);
        // The fill leaves the flag set, so it is cleared here. The handler is connected only after
        // the first selection, so building the rows raises no same-band message.
        markInner(list, false);
        list->setCurrentIndex(list->count() > i ? i : 0);
        showCentreFrequency(i);
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CollectSet::slot_ComboBox_FrequencyChange);
    }
    // An expanding spacer below the last row keeps the rows at the top.
    m_channelLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), firstRow + channels,
                             0);

    updateSampleInfo();

    // The delay field starts from the instrument's stored delay: a start sends the field, and an
    // empty one would overwrite that delay with 0.
    if (configSetting()->isTransponder() && configSetting()->isCheat() && protocol->IsTranspondEnable())
        onTranspondDelay(protocol->GetTranspondDelay(false));

    // The second feature stack shows one page: serial recording when the instrument has a serial
    // port, output channels on CPCI, or none, in which case it stays hidden.
    if (protocol->IsSerialPortEnable()) {
        // Serial recording is offered for widths above 7.
        ui->checkBox_serialrecord->setEnabled(width > 7);
        ui->stackedWidget_feature_2->setCurrentWidget(ui->page_com);
    } else if (configSetting()->isCpci()) {
        ui->groupBox_channelOutput->setEnabled(true);
        ui->stackedWidget_feature_2->setCurrentWidget(ui->page_output);
    } else {
        ui->stackedWidget_feature_2->hide();
        return;
    }
    ui->stackedWidget_feature_2->show();
}

void CollectSet::updateSampleInfo()
{
    ProtocolManager* protocol = pm();
    QWidget* info = ui->widget_sampleinfo;
    const QList<QWidget*> bandLabels{ui->label_bandtext, ui->label_bandwidth, ui->label_bandunit};
    const QList<QWidget*> rateLabels{ui->label_ratetext, ui->label_SampleRate, ui->label_rateunit};
    auto showAll = [](const QList<QWidget*>& labels, bool on) {
        for (QWidget* w : labels)
            w->setVisible(on);
    };

    // Three cases: the instrument reports a bandwidth or a rate; nothing is reported and there is
    // no show mode outside FBS, so the panel hides; or a show mode or FBS build shows fixed
    // labels.
    if (protocol->IsBandwidthEnable() || protocol->IsSampleRateEnable()) {
        info->show();
        info->setEnabled(true);
        showAll(bandLabels, protocol->IsBandwidthEnable());
        if (protocol->IsBandwidthEnable())
            ui->label_bandwidth->setText(mhz(protocol->GetBandwidth(false)));
        showAll(rateLabels, protocol->IsSampleRateEnable());
        if (protocol->IsSampleRateEnable()) {
            if (protocol->IsSampleRateBindBandwidth()) {
                // The rate bound to the bandwidth sits at the bandwidth's place in its list.
                const int at = protocol->GetBandwidthList().indexOf(QString::number(protocol->GetBandwidth(false)));
                const QStringList rates = protocol->GetSampleRateList();
                ui->label_SampleRate->setText(at >= 0 && at < rates.size() ? mhz(rates.at(at).toUInt())
                                                                           : QStringLiteral("--"));
            } else {
                ui->label_SampleRate->setText(mhz(protocol->GetSampleRate(false)));
            }
        }
    } else if (m_showMode.isEmpty() && !configSetting()->isFbs()) {
        info->hide();
        info->setEnabled(false);
    } else {
        info->show();
        info->setEnabled(true);
        if (m_showMode == QLatin1String("SampleRate")) {
            ui->label_SampleRate->setText(QStringLiteral("60"));
            showAll(bandLabels, false);
        } else {
            showAll(bandLabels, true);
        }
    }
}

void CollectSet::on_cbx_bitwidth_currentIndexChanged(int index)
{
    if (index < 0)
        return; // the list is being emptied
    // sender() is null when the method is called directly; the page's own list is read then.
    auto* list = qobject_cast<QComboBox*>(sender());
    const int width = (list ? list : ui->cbx_bitwidth)->currentData().toInt();
    const bool single = isSingleWidth(width);
    ProtocolManager* protocol = pm();

    // Serial recording follows the width only while idle; during a run the box stays as the busy
    // layout set it.
    if (protocol->IsSerialPortEnable() && ui->stackedWidget_feature_2->currentWidget() == ui->page_com
        && !isCollectingOrForwarding())
        ui->checkBox_serialrecord->setEnabled(width > 7);

    const int channels = protocol->deviceInfo().ChannelNum;
    // Each list is refilled for the new width. Odd rows hide for a single width, and the row after
    // each is renumbered: with a single width rows 2 and 4 read 频段2 and 频段3, otherwise 频段3 and
    // 频段5.
    if (!m_bandLists.isEmpty() && channels != 0) {
        for (int i = 0; i < m_bandLists.size(); ++i) {
            fillBandList(m_bandLists.at(i), i, width);
            showCentreFrequency(i);
            if (i % 2 == 1) {
                m_rowWidgets.at(i)->setVisible(!single);
                if (i + 1 < m_rowWidgets.size())
                    numberRow(i + 1, single ? (i + 1) / 2 + 1 : i + 2);
            }
        }
    }

    // A single width halves the count, rounding up: 5 channels show 3.
    ui->txt_ChannelCnt->setText(tr("通道数:%1").arg(single ? (channels + 1) / 2 : channels));

    if (configSetting()->isFbs() || m_showMode == QLatin1String("9009")) {
        // With a single width, only a bandwidth from 200000000 to 200999999 Hz is shown as 100
        // MHz. The unsigned subtraction wraps lower values past the bound, so 150000000 gives a
        // huge difference and is skipped.
        const uint bandwidth = protocol->GetBandwidth(false);
        if (!single)
            slot_UpdateBandwidth(bandwidth);
        else if (quint32(bandwidth - 200000000u) < 1000000u)
            slot_UpdateBandwidth(100000000u);
    }
}

void CollectSet::slot_ComboBox_FrequencyChange(int text)
{
    Q_UNUSED(text);
    auto* list = qobject_cast<QComboBox*>(sender());
    // A sender that is not among the current lists is ignored.
    const int row = m_bandLists.indexOf(list);
    if (row < 0)
        return;
    showCentreFrequency(row);
    if (list->currentIndex() < 0)
        return; // emptied for a refill: no band to compare
    // A page-made change uses up the flag once and raises no message.
    if (list->property(kInner).toBool()) {
        markInner(list, false);
        return;
    }
    const int band = list->currentData(kRoleBandId).toInt();
    for (QComboBox* other : qAsConst(m_bandLists)) {
        // Hidden lists, such as the odd rows of a single width, do not count as taken.
        if (other == list || !other->isVisibleTo(this))
            continue;
        if (other->currentData(kRoleBandId).toInt() == band) {
            // Only a message: the selection stays as chosen, and buildRecordParam refuses a start
            // with it later.
            MessageDialog::ShowMessage(tr("无效"), tr("不可多通道选择同一频段"), 2);
            return;
        }
    }
}

void CollectSet::slot_UpdateBandwidth(uint value)
{
    ui->label_bandwidth->setText(mhz(value));
    ProtocolManager* protocol = pm();
    if (protocol->IsSampleRateEnable() && protocol->IsSampleRateBindBandwidth()) {
        const int at = protocol->GetBandwidthList().indexOf(QString::number(value));
        const QStringList rates = protocol->GetSampleRateList();
        if (at < 0 || at >= rates.size())
            ui->label_SampleRate->setText(QStringLiteral("--"));
        else
            ui->label_SampleRate->setText(mhz(rates.at(at).toUInt()));
    }
}

// ---- collection parameters, timed start, loop test --------------------------------------------

bool CollectSet::buildRecordParam()
{
    m_param.Channels.clear();
    // Only what the lists show selected is sent; nothing stands in for a missing selection.
    if (ui->cbx_bitwidth->currentIndex() < 0) {
        MessageDialog::ShowMessage(tr("无效"), tr("未选择位宽"), 2);
        return false;
    }
    const int width = currentBitWidth();
    m_param.BitWidth = qint8(width);
    // A single width reads every second list, the same rows it leaves shown: lists 0, 2 and 4.
    const int step = isSingleWidth(width) ? 2 : 1;
    m_forwarding = false;
    m_forwardOnly = false;
    QString generated;

    for (int j = 0; j < m_bandLists.size(); j += step) {
        QComboBox* list = m_bandLists.at(j);
        if (list->currentIndex() < 0) {
            // Named by the number beside the list: with a single width, list 4 is the third shown
            // row and reads 频段3.
            MessageDialog::ShowMessage(tr("无效"), tr("频段%1未选择").arg(rowNumber(j)), 2);
            return false;
        }
        const uint band = list->currentData(kRoleBandId).toUInt();
        const uint freq = list->currentData(kRoleCentreFreq).toUInt();
        const bool custom = list->currentData(kRoleCustom).toBool();
        if (custom) {
            // The header goes in once, before the first custom band's line.
            if (generated.isEmpty())
                generated = tr("[此注释由系统生成]\n");
            // The line numbers the list by j + 1, its position among all lists.
            generated += tr("<频段%3>自定义频段ID: %1 中心频率: %2\n").arg(band).arg(freq).arg(j + 1);
        }

        RecordChannel entry;
        // Only the low byte of the id is sent: an id of 300 becomes 44.
        entry.BandId = quint8(band & 0xFF);
        // Without the two boxes, every channel records and none forwards.
        if (m_recordForwardBoxes.size() != 2) {
            entry.Forward = 0;
            entry.Record = 1;
            m_forwardOnly = false;
        } else {
            entry.Record = m_recordForwardBoxes.at(0)->isChecked() ? 1 : 0;
            entry.Forward = m_recordForwardBoxes.at(1)->isChecked() ? 1 : 0;
            if (entry.Forward) {
                m_forwarding = true;
                if (!entry.Record)
                    m_forwardOnly = true;
            } else {
                m_forwardOnly = false;
            }
        }

        // With the DebugSameRecord key set, repeated bands pass.
        if (!ConfigSetting::instance()->GetInit(ConfigKey::DebugSameRecord).toBool()) {
            for (const RecordChannel& taken : qAsConst(m_param.Channels)) {
                // Compared by the cut id, so ids 44 and 300 count as the same band.
                if (taken.BandId == entry.BandId) {
                    MessageDialog::ShowMessage(tr("无效"), tr("不可多通道选择同一频段"), 2);
                    return false;
                }
            }
        }
        m_param.Channels << entry;
    }
    m_param.ChannelNum = quint8(m_param.Channels.size());

    QString note = ui->txt_Note->toPlainText();
    // Text from the first NUL character on is dropped: a note of ab, NUL, cd is sent as ab.
    const int nul = note.indexOf(QChar(0));
    if (nul >= 0)
        note.truncate(nul);
    // The generated custom-band lines follow the user's note on a new line.
    if (!generated.isEmpty()) {
        if (!note.isEmpty())
            note += QLatin1Char('\n');
        note += generated;
    }
    m_param.Note = note;

    m_param.ExternalTrigger = ui->radiobtn_Inside->isChecked() ? 0 : 1;
    // Serial recording is asked for only when the port exists and the box is both enabled and
    // checked.
    m_param.SerialPortRecord =
        pm()->IsSerialPortEnable() && ui->checkBox_serialrecord->isEnabled() && ui->checkBox_serialrecord->isChecked()
            ? 1
            : 0;
    m_param.TimedStart = m_startTime;
    m_param.TimedStop = m_stopTime;

    // A timed run must span at least 5 seconds. Start 1000 with stop 1004 gives 4 and is refused;
    // with neither time set the span is 0 and is refused too.
    if (ui->radiobtn_TimingMode->isChecked() && quint32(m_stopTime - m_startTime) <= 4) {
        MessageDialog::ShowMessage(
            tr("提示"), tr("启动采集失败\n当前定时采集时长低于") + QString::number(5) + QStringLiteral("S"), 1);
        return false;
    }
    return true;
}

void CollectSet::showReceiverOutput()
{
    // A forwarding run of this variant relays the receiver's output: its window shows it.
    emit WindowRequests::instance()->receiverOutputWanted();
}

void CollectSet::chooseTime(quint8 mode)
{
    // The selector drops its receivers on every hide, so each showing connects anew.
    TimeSeletor* selector = TimeSeletor::instance();
    connect(selector, &TimeSeletor::SetDateTime, this, &CollectSet::slot_SetTimingTime);
    // currentMode tells slot_SetTimingTime which time to set: 0 for the start, 1 for the stop.
    selector->currentMode = mode;
    WindowPresenter::present(selector);
}

void CollectSet::on_pbn_StartTime_clicked()
{
    chooseTime(0);
}

void CollectSet::on_pbn_StopTime_clicked()
{
    chooseTime(1);
}

void CollectSet::slot_SetTimingTime(uint datetime, uchar currentMode)
{
    // Mode 0 sets the start; any other mode sets the stop.
    QPushButton* button = currentMode == 0 ? ui->pbn_StartTime : ui->pbn_StopTime;
    quint32& time = currentMode == 0 ? m_startTime : m_stopTime;
    if (datetime == 0) {
        button->setText(tr("未设置"));
        time = 0;
    } else {
        button->setText(
            QDateTime::fromSecsSinceEpoch(qint64(datetime)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        time = datetime;
    }
}

void CollectSet::on_radiobtn_TimingMode_clicked(bool checked)
{
    ui->gpb_RecordTimingSet->setEnabled(checked);
}

void CollectSet::on_radiobtn_NormalMode_clicked(bool checked)
{
    ui->gpb_RecordTimingSet->setEnabled(!checked);
    // Normal mode clears both times, so buildRecordParam sends 0 for each.
    slot_SetTimingTime(0, 0);
    slot_SetTimingTime(0, 1);
}

void CollectSet::onLoopTest()
{
    const SystemState state = runState();
    if (state == SystemState::Collecting) {
        // The elapsed time is the progress count slot_UpdateProgress stored. Test text that is not
        // a number gives 0, so the run stops as soon as 停止 is enabled.
        const uint elapsed = ui->ptn_StartCollect->property("time").toUInt();
        if (elapsed >= ui->lineEdit_test_time->text().toUInt() && ui->ptn_StopCollect->isEnabled())
            on_ptn_StopCollect_clicked();
    } else if (state == SystemState::Idle && ui->ptn_StartCollect->isEnabled()) {
        on_ptn_StartCollect_clicked();
    }
}

void CollectSet::on_pushButton_test_start_clicked()
{
    m_loopTestTimer.start();
}

void CollectSet::on_pushButton_test_stop_clicked()
{
    m_loopTestTimer.stop();
}

// ---- output channels, attenuation, forwarding delay, scene values ------------------------------

void CollectSet::on_checkBox_output_1_clicked()
{
    pm()->SetOutputChannel(1, ui->checkBox_output_1->isChecked());
}

void CollectSet::on_checkBox_output_2_clicked()
{
    pm()->SetOutputChannel(2, ui->checkBox_output_2->isChecked());
}

void CollectSet::on_checkBox_AllChannel_stateChanged(int state)
{
    // Unchecked (0) lets a single channel be chosen; any other state sends to every channel.
    ui->spb_AttenChannel->setEnabled(state == 0);
}

void CollectSet::on_hSlider_AttenPower_valueChanged(int value)
{
    // The slider and the spin box each set the other only when they differ, which ends the echo
    // between them.
    if (ui->spb_AttenPower->value() != value)
        ui->spb_AttenPower->setValue(value);
}

void CollectSet::on_spb_AttenPower_valueChanged(int value)
{
    if (ui->hSlider_AttenPower->value() != value)
        ui->hSlider_AttenPower->setValue(value);
    // A value tagged by onAttenuationChanged is shown but not sent back.
    if (ui->spb_AttenPower->property(kMarker).toInt() != kReportMarker) {
        if (ui->checkBox_AllChannel->isChecked()) {
            // Channel 255 sends to every channel and all stored values follow. Otherwise the spin
            // box's 1-based channel is sent 0-based: channel 3 goes out as 2.
            pm()->SetAttenuationPower(255, uint(value));
            m_channelAttenuations.fill(value);
        } else {
            const int c = ui->spb_AttenChannel->value();
            pm()->SetAttenuationPower(uchar(c - 1), uint(value));
            if (c >= 1 && c <= m_channelAttenuations.size())
                m_channelAttenuations[c - 1] = value;
        }
    }
    // The tag is cleared after every change, tagged or not.
    ui->spb_AttenPower->setProperty(kMarker, QVariant());
}

void CollectSet::on_spb_AttenChannel_valueChanged(int channel)
{
    // A stored value for the new channel that differs from the shown one reaches the handler above
    // untagged and is sent for that channel.
    ui->spb_AttenPower->setProperty(kMarker, QVariant());
    if (channel >= 1 && channel <= m_channelAttenuations.size())
        ui->spb_AttenPower->setValue(m_channelAttenuations.at(channel - 1));
}

void CollectSet::onAttenuationChanged(uchar channel, uint power)
{
    const int channels = m_channelAttenuations.size();
    // 255 sets every channel, as the page's own sends use it, and checks checkBox_AllChannel. A
    // single channel unchecks it and updates the spin box only if that channel is the one shown.
    if (channel == 255) {
        m_channelAttenuations.fill(int(power));
        ui->checkBox_AllChannel->setChecked(true);
    } else if (channel < channels) {
        m_channelAttenuations[channel] = int(power);
        ui->checkBox_AllChannel->setChecked(false);
        if (ui->spb_AttenChannel->value() != channel + 1)
            return;
    } else {
        // Channels outside the stored range are ignored.
        return;
    }
    // Tagged so on_spb_AttenPower_valueChanged shows the value without sending it.
    ui->spb_AttenPower->setProperty(kMarker, kReportMarker);
    ui->spb_AttenPower->setValue(int(power));
    // Also when the value was already shown: a marker left behind would swallow the user's next change.
    ui->spb_AttenPower->setProperty(kMarker, QVariant());
}

void CollectSet::on_lineEdit_forward_textChanged(const QString& text)
{
    double value = 0;
    QString unit = QStringLiteral("ns");
    // Mode 0 reads the text as nanoseconds and mode 1 as counts of 100/6 ns, so 60 gives 1000 ns,
    // shown as 1.00 μs. Other modes show 0.00 ns.
    if (m_transportMode == 0)
        value = text.toInt();
    else if (m_transportMode == 1)
        value = text.toInt() * 100.0 / 6;
    if ((m_transportMode == 0 || m_transportMode == 1) && value >= 1000) {
        // From 1000000 ns on the unit is ms: in mode 0, text 2500000 shows 2.50 ms.
        if (value / 1000 >= 1000) {
            value /= 1e6;
            unit = QStringLiteral("ms");
        } else {
            value /= 1000;
            unit = QStringLiteral("μs");
        }
    }
    ui->label_forward_value->setText(QStringLiteral("( %1 %2 )").arg(QString::number(value, 'f', 2), unit));
}

void CollectSet::onTranspondDelay(int delay)
{
    ui->lineEdit_forward->setText(QString::number(delay));
}

// Any out parameter may be null; m_param.BitWidth is also set to the current width.
void CollectSet::getSceneConfig(QVector<quint32>* bands, int* bitWidth, int* attenuation)
{
    const int width = currentBitWidth();
    m_param.BitWidth = qint8(width);
    if (bitWidth)
        *bitWidth = width;
    const int step = isSingleWidth(width) ? 2 : 1;
    if (bands) {
        bands->clear();
        // A list with no current item gives band 0.
        for (int j = 0; j < m_bandLists.size(); j += step)
            bands->append(m_bandLists.at(j)->currentData(kRoleBandId).toUInt());
    }
    if (attenuation)
        *attenuation = ui->spb_AttenPower->value();
}

void CollectSet::applySceneConfig(const QVector<quint32>& bands, int bitWidth, int attenuation)
{
    // Width first: changing it refills the band lists for that width before the bands are chosen
    // in them.
    selectByData(ui->cbx_bitwidth, bitWidth, Qt::UserRole);
    const int step = isSingleWidth(bitWidth) ? 2 : 1;
    // Bands go to every step-th list in order, and extra bands or lists are left alone. A band
    // missing from its list leaves that list unchanged.
    for (int j = 0, k = 0; j < m_bandLists.size() && k < bands.size(); j += step, ++k)
        selectByData(m_bandLists.at(j), bands.at(k), kRoleBandId);
    // This goes through the spin box handler, which sends the value when it changes.
    ui->spb_AttenPower->setValue(attenuation);
}

void CollectSet::onRandomAttenuation()
{
    // A value from 0 to 59, set only while connected; it reaches the instrument through the spin
    // box handler.
    if (pm()->isConnected())
        ui->spb_AttenPower->setValue(std::rand() % 60);
}

void CollectSet::on_pushButton_test_start_2_clicked()
{
    // The interval is the field's milliseconds. Text that is not a number gives 0, which fires on
    // every pass of the event loop.
    m_randomAttenuationTimer.setInterval(int(ui->lineEdit_test_atten_speed->text().toUInt()));
    m_randomAttenuationTimer.start();
}

void CollectSet::on_pushButton_test_stop_2_clicked()
{
    m_randomAttenuationTimer.stop();
}
