/*
 * A panel that drives the instrument over its own UDP link, separate from the control link.
 * UdpNetworkThread owns the socket. recv runs in that thread and passes bytes to m_link's cutter,
 * and each reply is posted to the GUI thread, where HandleCmdResult hands it to m_link
 * (ExtendRequests) to match against the open request. m_link sends its frames out through frameOut
 * and udp_send. It reports results back through shown (showReply), told (showBox), recordGone
 * (forgetRecord) and openChanged (holdControls). The run state, whether from a reply or from
 * RunStatus, decides which controls are enabled. m_held then keeps off the controls whose request
 * is still open. Ephemeris replies can be saved to files under ephemerisDir and exported as text.
 */
#include "Extend518.h"

#include "ExtendEphemerisExport.h"
#include "ExtendReplyText.h"
#include "PanelFit.h"
#include "RecordText.h"
#include "UdpNetworkThread.h"
#include "ui_Extend518.h"

#include <DialogSeam.h>
#include <MessageDialog.h>
#include <StandardMessageBox.h>

#include <AppPaths.h>
#include <LinkLifecycle.h>
#include <LinkWords.h>
#include <ProtocolManager.h>
#include <RunStatus.h>

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMessageBox>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStandardItemModel>

namespace {
// Written by saveComposite and saveSet, read back by exportFile.
const char kCompositeFile[] = "eph_composite.dat";
const char kCivilFile[] = "eph_b3i.dat";
const char kMilitaryFile[] = "eph_b3a.dat";

// Each part is 25x (0–5), 2xx (0–4 in the middle), or one to three digits with an optional leading
// 0 or 1, so "010" is accepted.
const char kIpPattern[] = "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
                          "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b";

bool isIpv4Text(const QString& text)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(kIpPattern)));
    return re.match(text).hasMatch();
}

quint32 ipv4Value(const QString& text)
{
    // Text that is not an address gives 0, so a bad mask or gateway field is sent as 0.
    return isIpv4Text(text) ? QHostAddress(text).toIPv4Address() : 0;
}

} // namespace

QString Extend518::ephemerisDir()
{
    return AppPaths::applicationDir() + QStringLiteral("/../Ephemeris");
}

Extend518::Extend518(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::Extend518)
    , m_held([this](int code) { return m_link.reason(COST(code)); })
{
    ui->setupUi(this);
    m_fit = new PanelFit(this, ui->verticalLayout_panel, ui->PanelArea, ui->verticalLayout_main);
    // Registering COST lets it travel by value over the queued PostCmdResult connection.
    qRegisterMetaType<COST>("COST");

    m_model = new QStandardItemModel;
    // The number the instrument names a record by (记录编号) and its local time (记录名), as on
    // every other page.
    m_model->setHorizontalHeaderLabels({tr("记录编号"), tr("记录名")});
    ui->tableView->setModel(m_model);
    ui->tableView->setColumnWidth(0, 200);
    ui->tableView->setColumnWidth(1, 200);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);

    m_thread = new UdpNetworkThread;
    m_thread->start();
    // Blocking: emitting udp_open or udp_close waits until the socket thread has run the slot, so
    // it must be emitted from another thread. Because of this, isBound is already current right
    // after bindNow.
    connect(this, &Extend518::udp_open, m_thread, &UdpNetworkThread::open, Qt::BlockingQueuedConnection);
    connect(this, &Extend518::udp_close, m_thread, &UdpNetworkThread::close, Qt::BlockingQueuedConnection);
    connect(this, &Extend518::udp_send, m_thread, &UdpNetworkThread::send);
    // recv runs directly in the socket thread; it only cuts bytes into replies.
    connect(m_thread, &UdpNetworkThread::recv, this, &Extend518::recv, Qt::DirectConnection);
    // Queued, so every reply is handled in the GUI thread and in arrival order.
    connect(this, &Extend518::PostCmdResult, this, &Extend518::HandleCmdResult, Qt::QueuedConnection);
    connect(&m_link, &ExtendRequests::frameOut, this, [this](const QByteArray& frame) {
        qDebug().noquote() << "MakeFrame" << frame.toHex(' ').toUpper();
        emit udp_send(frame);
    });
    connect(&m_link, &ExtendRequests::shown, this, &Extend518::showReply);
    connect(&m_link, &ExtendRequests::recordGone, this, &Extend518::forgetRecord);
    connect(&m_link, &ExtendRequests::openChanged, this, &Extend518::holdControls);
    connect(&m_link, &ExtendRequests::told, this, [this](const ExtendRequests::Word& w) {
        showBox(w.kind == ExtendRequests::Word::Critical  ? Box::Critical
                : w.kind == ExtendRequests::Word::Warning ? Box::Warning
                                                          : Box::Information,
                w.title, w.text);
    });

    // While 当前时间 is checked, the timer rewrites the record name and time from the clock once a
    // second.
    m_recordNameTimer.setInterval(1000);
    connect(&m_recordNameTimer, &QTimer::timeout, this, &Extend518::recordNameTimerEvent);
    // When this changes the box's state, on_checkBox_stateChanged runs, starting the timer and
    // locking both fields.
    ui->checkBox->setChecked(true);
    // A bound panel follows the instrument when the link moves to another address.
    connect(ProtocolManager::instance(), &ProtocolManager::InstrumentAddressChanged, this, [this] {
        // Only a bound panel moves at once; an unbound one takes the new address at its next bind.
        if (m_thread->isBound())
            bindNow();
    });
    // The panel has its own link: an instrument that does not answer on the control link is
    // named, and nothing here is turned off for it.
    ui->label_controlLink->setText(LinkWords::ownLinkNote());
    // Shown only while the control link's health is NotAnswering; the lambda below keeps it in
    // step.
    ui->label_controlLink->setVisible(LinkLifecycle::instance()->health() == LinkLifecycle::Health::NotAnswering);
    connect(LinkLifecycle::instance(), &LinkLifecycle::healthChanged, this, [this](LinkLifecycle::Health health) {
        ui->label_controlLink->setVisible(health == LinkLifecycle::Health::NotAnswering);
    });
    // One instrument, two ways in: what the control link learns of its run (a page's start, a
    // state report) is the panel's state too.
    connect(RunStatus::instance(), &RunStatus::GlobalChangeState, this,
            [this](SystemState state) { followRunState(state); });
    // What the panel's captions say they show: the instrument's whole disk and its record list
    // as of the panel's last question.
    for (QWidget* caption : {static_cast<QWidget*>(ui->label_freecaption), static_cast<QWidget*>(ui->label_free),
                             static_cast<QWidget*>(ui->label_totalcaption), static_cast<QWidget*>(ui->label_total)})
        caption->setToolTip(tr("设备全部采集卡硬盘容量之和，按“刷新容量”时获取；“系统设置”按采集卡分列"));
    for (QWidget* caption :
         {static_cast<QWidget*>(ui->label_recordcountcaption), static_cast<QWidget*>(ui->label_recordcount)})
        caption->setToolTip(tr("按“刷新记录”时设备上的记录数，与“记录管理”列出的是同一设备的记录"));
}

void Extend518::followRunState(SystemState state)
{
    // Only the run states the panel shows; a transfer or an error is the control link's own.
    if (state != SystemState::Idle && state != SystemState::Collecting && state != SystemState::Playback
        && state != SystemState::Forwarding)
        return;
    // A state the panel already shows is not redrawn, so the 当前时间 choice is left alone.
    if (inMode(state))
        return;
    setMode(state);
    // Told by the control link, not asked here: the 当前时间 choice is the person's to keep.
    const bool clock = ui->checkBox->isChecked();
    showMode(int(state));
    ui->checkBox->setChecked(clock);
}

void Extend518::showMode(int mode)
{
    // Any other value changes nothing on screen.
    switch (SystemState(mode)) {
    case SystemState::Idle:
        setStateIdle();
        break;
    case SystemState::Collecting:
        setStateCollecting();
        break;
    case SystemState::Playback:
        setStatePlayback();
        break;
    case SystemState::Forwarding:
        setStateForwarding();
        break;
    default:
        break;
    }
}

Extend518::~Extend518()
{
    // The socket thread is stopped before the panel goes, so that nothing it emits reaches a
    // destroyed panel and the port is released.
    disconnect(m_thread, nullptr, this, nullptr);
    delete m_thread;
    // The model has no parent, so the view is detached before the model is deleted.
    ui->tableView->setModel(nullptr);
    delete m_model;
    delete ui;
}

QByteArray Extend518::MakeFrame(COST code, const QByteArray& payload)
{
    // Logs the same way as the frameOut handler does for frames the link sends.
    const QByteArray frame = ExtendProtocol::makeFrame(code, payload);
    qDebug().noquote() << "MakeFrame" << frame.toHex(' ').toUpper();
    return frame;
}

quint16 Extend518::checkSum16(const char* data, int length)
{
    return ExtendProtocol::checkSum16(data, length);
}

bool Extend518::isBound() const
{
    return m_thread->isBound();
}

quint16 Extend518::boundPort() const
{
    return m_thread->localPort();
}

int Extend518::showBox(Box::Kind kind, const QString& title, const QString& text)
{
    // Only Question returns a choice (Yes or No); every other kind returns Ok.
    switch (kind) {
    // Most of these report the instrument's replies: they must not hold the panel in a modal loop.
    case Box::Information:
        StandardMessageBox::tell(this, QMessageBox::Information, title, text);
        break;
    case Box::Warning:
        StandardMessageBox::tell(this, QMessageBox::Warning, title, text);
        break;
    case Box::Critical:
        StandardMessageBox::tell(this, QMessageBox::Critical, title, text);
        break;
    case Box::Question:
        // The panel asks only before deleting records.
        return MessageDialog::ConfirmDestructive(title, text, int(MessageDialog::MessageType::Warning))
                 ? QMessageBox::Yes
                 : QMessageBox::No;
    }
    return QMessageBox::Ok;
}

void Extend518::refusedNotIdle()
{
    // Used by the delete, clear-all and set-address actions, which the panel allows only when it
    // shows Idle.
    showBox(Box::Warning, tr("执行失败"), tr("当前不为空闲状态，请手动同步状态确认空闲后操作"));
}

// ---------------------------------------------------------------- transport

void Extend518::recv(QByteArray data)
{
    // Socket thread: only the link's cutter is touched here; the replies are queued to the GUI
    // thread.
    const QList<ExtendReplyCutter::Reply> replies = m_link.cutReplies(data);
    for (const ExtendReplyCutter::Reply& r : replies)
        emit PostCmdResult(COST(r.code), r.payload);
}

void Extend518::holdControls()
{
    // Several buttons share a code. The playback, forwarding and stop buttons all map to
    // COST_Playback, so one open playback request holds all three.
    const QList<QPair<QWidget*, COST>> controls = {
        {ui->pushButton_netcheck, COST_GetStatus},
        {ui->pushButton_playback, COST_Playback},
        {ui->pushButton_transport, COST_Playback},
        {ui->pushButton_stoptp, COST_Playback},
        {ui->pushButton_record, COST_Record},
        {ui->pushButton_stoprecord, COST_Record},
        {ui->pushButton_volume, COST_GetVolume},
        {ui->pushButton_getrecord, COST_GetRecords},
        {ui->pushButton_delete, COST_DeleteRecord},
        {ui->pushButton_devicecheck, COST_DeviceCheck},
        {ui->pushButton, COST_SetIp},
        {ui->pushButton_delete_2, COST_Format},
        {ui->pushButton_pulse, COST_GetPulse},
        {ui->pushButton_leapsecond, COST_GetLeapSecond},
        {ui->pushButton_setpulse, COST_SetPulse},
        {ui->pushButton_eph_composite, COST_GetEphComposite},
        {ui->pushButton_eph_civil, COST_GetEphCivil},
        {ui->pushButton_eph_military, COST_GetEphMilitary},
    };
    // Runs on every openChanged and at the end of each setState*. Every hold is let go, then each
    // control is held again if its code still has a request open.
    m_held.release();
    // A control the run state keeps off stays off, and the state's own word lets it go.
    for (const auto& c : controls)
        m_held.hold(c.first, c.second);
}

void Extend518::forgetRecord(quint32 name)
{
    bool removed = false;
    // The scan runs backwards so removing a row skips none; every row carrying this name is
    // removed.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        if (m_model->index(row, 0).data(Qt::UserRole + 1).toUInt() == name) {
            m_model->removeRow(row);
            removed = true;
        }
    }
    bool ok = false;
    const int count = ui->label_recordcount->text().toInt(&ok);
    // The count drops by one only if a row went and the label held a positive number: "5" becomes
    // "4", while "0" or non-numeric text stays.
    if (removed && ok && count > 0)
        ui->label_recordcount->setText(QString::number(count - 1));
}

void Extend518::bindNow()
{
    // toUShort gives 0 for empty or out-of-range text such as "70000", so such a field binds port
    // 0.
    const ushort local = ui->lineEdit_localport->text().toUShort();
    const ushort remote = ui->lineEdit_remoteport->text().toUShort();
    const QString address = ProtocolManager::instance()->instrumentAddress();
    // What went out on the old socket is never answered on the new one.
    m_link.cut();
    emit udp_open(local, address, remote);
    // The button's text is the bind state that on_pushButton_bind_clicked reads.
    ui->pushButton_bind->setText(tr("取消绑定"));
}

void Extend518::on_pushButton_bind_clicked()
{
    // Compared with the translated word: any other text means bound, so the press unbinds.
    if (ui->pushButton_bind->text() != tr("绑定")) {
        emit udp_close();
        m_link.cut();
        ui->pushButton_bind->setText(tr("绑定"));
        return;
    }
    bindNow();
}

void Extend518::showEvent(QShowEvent* event)
{
    // The first show binds; later shows while bound do nothing.
    if (!m_thread->isBound())
        bindNow();
    event->accept();
}

QSize Extend518::minimumSizeHint() const
{
    return m_fit ? m_fit->leastSize().expandedTo(QWidget::minimumSizeHint()) : QWidget::minimumSizeHint();
}

// ---------------------------------------------------------------- requests

void Extend518::sendGetStatus()
{
    m_link.send(COST_GetStatus, QByteArray());
}

void Extend518::sendPlaybackCmd(unsigned char kind, unsigned char action, unsigned int name)
{
    m_link.send(COST_Playback, ExtendProtocol::playbackPayload(kind, action, name));
}

void Extend518::sendRecordCmd(unsigned char action, unsigned int name)
{
    m_link.send(COST_Record, ExtendProtocol::recordPayload(action, name));
}

void Extend518::sendGetVolume()
{
    m_link.send(COST_GetVolume, QByteArray());
}
void Extend518::sendGetRecords()
{
    m_link.send(COST_GetRecords, QByteArray());
}

bool Extend518::sendDeleteRecord(unsigned int name)
{
    // Its answer, its time-out, a command error or a cut link tells it, through the link.
    return m_link.deleteRecords({name});
}

void Extend518::sendDeviceCheck()
{
    m_link.send(COST_DeviceCheck, QByteArray());
}
void Extend518::sendSetPower(unsigned char value)
{
    m_link.send(COST_SetPower, QByteArray(1, char(value)));
}

void Extend518::sendSetIp(unsigned int ip, unsigned int mask, unsigned int gateway)
{
    m_link.send(COST_SetIp, ExtendProtocol::setIpPayload(ip, mask, gateway));
}

void Extend518::sendFormat()
{
    m_link.send(COST_Format, QByteArray());
}

void Extend518::sendGetPulse(unsigned char wait, unsigned char count)
{
    m_link.send(COST_GetPulse, ExtendProtocol::getPulsePayload(wait, count));
}

void Extend518::sendGetLeapSecond()
{
    m_link.send(COST_GetLeapSecond, QByteArray());
}

void Extend518::sendSetPulse(unsigned long long width, unsigned short count)
{
    m_link.send(COST_SetPulse, ExtendProtocol::setPulsePayload(width, count));
}

void Extend518::sendGetEphComposite()
{
    // The save choice is taken when asking, so changing the box before the reply arrives does not
    // affect that reply.
    m_saveComposite = ui->checkBox_eph_composite_save->isChecked();
    m_link.send(COST_GetEphComposite, QByteArray());
}

void Extend518::sendGetEphCivil()
{
    m_saveCivil = ui->checkBox_eph_civil_save->isChecked();
    // With the count at 0, saveSet starts a new file on the first reply.
    m_civilCount = 0;
    m_link.send(COST_GetEphCivil, QByteArray());
}

void Extend518::sendGetEphMilitary()
{
    m_saveMilitary = ui->checkBox_eph_military_save->isChecked();
    m_militaryCount = 0;
    m_link.send(COST_GetEphMilitary, QByteArray());
}

// ---------------------------------------------------------------- state display

void Extend518::setStateIdle()
{
    // Every setState* works the same way: it lets every hold go, enables or disables controls by
    // run state, then re-applies holds for open requests through holdControls.
    m_held.releaseAll();
    ui->label_status->setText(ExtendRequests::stateWord(int(SystemState::Idle)));
    for (QWidget* w : {ui->pushButton_getrecord, ui->pushButton_delete, ui->pushButton_delete_2,
                       ui->pushButton_playback, ui->pushButton_transport, ui->pushButton_stoptp})
        w->setEnabled(true);
    ui->groupBox_record->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(ui->lineEdit_recordname), static_cast<QWidget*>(ui->lineEdit_recordtime),
                       static_cast<QWidget*>(ui->checkBox), static_cast<QWidget*>(ui->pushButton_record)})
        w->setEnabled(true);
    // Turning 当前时间 off stops the timer and makes the name and time editable.
    ui->checkBox->setChecked(false);
    holdControls();
}

void Extend518::setStateCollecting()
{
    m_held.releaseAll();
    ui->label_status->setText(ExtendRequests::stateWord(int(SystemState::Collecting)));
    // Deleting all is held as deleting one is: the instrument refuses it while it runs.
    for (QWidget* w : {ui->pushButton_getrecord, ui->pushButton_delete, ui->pushButton_delete_2,
                       ui->pushButton_playback, ui->pushButton_transport, ui->pushButton_stoptp})
        w->setEnabled(false);
    ui->groupBox_record->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(ui->lineEdit_recordname), static_cast<QWidget*>(ui->lineEdit_recordtime),
                       static_cast<QWidget*>(ui->checkBox), static_cast<QWidget*>(ui->pushButton_record)})
        w->setEnabled(false);
    holdControls();
}

void Extend518::setStatePlayback()
{
    m_held.releaseAll();
    ui->label_status->setText(ExtendRequests::stateWord(int(SystemState::Playback)));
    for (QWidget* w : {ui->pushButton_getrecord, ui->pushButton_delete, ui->pushButton_delete_2,
                       ui->pushButton_playback, ui->pushButton_transport})
        w->setEnabled(false);
    // During playback or forwarding, only the stop button of the list stays enabled.
    ui->pushButton_stoptp->setEnabled(true);
    ui->groupBox_record->setEnabled(false);
    holdControls();
}

void Extend518::setStateForwarding()
{
    m_held.releaseAll();
    ui->label_status->setText(ExtendRequests::stateWord(int(SystemState::Forwarding)));
    for (QWidget* w : {ui->pushButton_getrecord, ui->pushButton_delete, ui->pushButton_delete_2,
                       ui->pushButton_playback, ui->pushButton_transport})
        w->setEnabled(false);
    ui->pushButton_stoptp->setEnabled(true);
    ui->groupBox_record->setEnabled(false);
    holdControls();
}

// ---------------------------------------------------------------- record name and time

void Extend518::writeMarked(QLineEdit* edit, bool& mark, const QString& text)
{
    // Equal text writes nothing and sets no mark. setText with the same text emits no textChanged,
    // so a mark set then would swallow the person's next edit.
    if (edit->text() == text)
        return;
    // The mark tells this field's textChanged handler that code wrote the change.
    mark = true;
    edit->setText(text);
}

void Extend518::recordNameTimerEvent()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both fields describe the same moment: the name is the seconds since the epoch, the time is
    // local yyyyMMddhhmmss.
    writeMarked(ui->lineEdit_recordtime, m_timeMark, now.toString(QStringLiteral("yyyyMMddhhmmss")));
    writeMarked(ui->lineEdit_recordname, m_nameMark, QString::number(quint32(now.toSecsSinceEpoch())));
}

void Extend518::on_checkBox_stateChanged(int arg1)
{
    if (arg1 != Qt::Unchecked) {
        recordNameTimerEvent();
        m_recordNameTimer.start();
        ui->lineEdit_recordname->setEnabled(false);
        ui->lineEdit_recordtime->setEnabled(false);
    } else {
        m_recordNameTimer.stop();
        ui->lineEdit_recordname->setEnabled(true);
        ui->lineEdit_recordtime->setEnabled(true);
    }
}

void Extend518::on_lineEdit_recordname_textChanged(const QString& arg1)
{
    // A change written by code: the mark is cleared and the change goes no further.
    if (m_nameMark) {
        m_nameMark = false;
        return;
    }
    // Non-numeric text becomes 0. Writing the number back normalises the field, for example "007"
    // becomes "7", and that write's own textChanged hits the mark.
    const quint32 name = arg1.toUInt();
    writeMarked(ui->lineEdit_recordtime, m_timeMark, ExtendReplyText::recordTime(name));
    writeMarked(ui->lineEdit_recordname, m_nameMark, QString::number(name));
}

void Extend518::on_lineEdit_recordtime_textChanged(const QString& arg1)
{
    if (m_timeMark) {
        m_timeMark = false;
        return;
    }
    const QDateTime t = QDateTime::fromString(arg1, QStringLiteral("yyyyMMddhhmmss"));
    // A time that does not parse, falls before the epoch, or does not fit 32 bits shows as
    // 4294967295.
    quint32 name = 0xFFFFFFFFu;
    if (t.isValid()) {
        const qint64 s = t.toSecsSinceEpoch();
        if (s >= 0 && s < qint64(0xFFFFFFFFu))
            name = quint32(s);
    }
    writeMarked(ui->lineEdit_recordname, m_nameMark, QString::number(name));
}

// ---------------------------------------------------------------- actions

void Extend518::on_pushButton_record_clicked()
{
    // Unchecking stops the clock, so the number sent is the one the field shows.
    if (ui->checkBox->isChecked())
        ui->checkBox->setChecked(false);
    const quint32 name = ui->lineEdit_recordname->text().toUInt();
    // Non-numeric text also gives 0 here.
    if (name == 0) {
        showBox(Box::Critical, tr("无效"), tr("记录编号不能等于 0"));
        return;
    }
    const QString text = QString::number(name);
    // Checked only against the list as last fetched with 刷新记录.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* item = m_model->item(row, 0);
        if (item && item->text() == text) {
            // The field stops following the clock once 当前时间 is off (an idle report turns it
            // off): the person is told how to get a new number.
            showBox(Box::Critical, tr("无效"),
                    tr("记录编号重复：设备上已有记录 %1。\n勾选“当前时间”取当前时间为新的记录编号，或输入其他编号")
                        .arg(text));
            return;
        }
    }
    sendRecordCmd(ExtendProtocol::RunStart, name);
}

void Extend518::on_pushButton_stoprecord_clicked()
{
    sendRecordCmd(ExtendProtocol::RunStop, 0);
}

void Extend518::on_pushButton_playback_clicked()
{
    const QModelIndex current = ui->tableView->currentIndex();
    if (!current.isValid()) {
        showBox(Box::Warning, tr("无效"), tr("未选择需要回放的记录"));
        return;
    }
    // The name is read from column 0's UserRole + 1; a row without it gives 0.
    const quint32 name = m_model->index(current.row(), 0).data(Qt::UserRole + 1).toUInt();
    if (name == 0) {
        showBox(Box::Critical, tr("回放失败"), tr("选择的记录有误，请刷新后重试"));
        return;
    }
    sendPlaybackCmd(ExtendProtocol::RunPlayback, ExtendProtocol::RunStart, name);
}

void Extend518::on_pushButton_transport_clicked()
{
    sendPlaybackCmd(ExtendProtocol::RunForwarding, ExtendProtocol::RunStart, 0);
}

void Extend518::on_pushButton_stoptp_clicked()
{
    // Stop chooses the command by the state shown; in any other state it sends nothing.
    if (inMode(SystemState::Playback))
        sendPlaybackCmd(ExtendProtocol::RunPlayback, ExtendProtocol::RunStop, 0);
    else if (inMode(SystemState::Forwarding))
        sendPlaybackCmd(ExtendProtocol::RunForwarding, ExtendProtocol::RunStop, 0);
}

void Extend518::on_pushButton_delete_clicked()
{
    // One run at a time: a second press meanwhile is not a second run.
    if (m_link.isDeleting())
        return;
    if (!inMode(SystemState::Idle)) {
        refusedNotIdle();
        return;
    }
    QList<quint32> names;
    // Checked rows take precedence: with three rows checked, one question covers all three and the
    // current row is ignored.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex first = m_model->index(row, 0);
        bool ok = false;
        const int state = first.data(Qt::CheckStateRole).toInt(&ok);
        if (ok && state == Qt::Checked)
            names << first.data(Qt::UserRole + 1).toUInt();
    }
    if (!names.isEmpty()) {
        const int answer =
            showBox(Box::Question, tr("删除确认"), tr("是否确认删除选中的 %1 条记录？").arg(names.size()));
        if (answer != QMessageBox::Yes)
            return;
    } else {
        const QModelIndex current = ui->tableView->currentIndex();
        if (!current.isValid()) {
            showBox(Box::Warning, tr("无效"), tr("未选择需要删除的记录"));
            return;
        }
        names << m_model->index(current.row(), 0).data(Qt::UserRole + 1).toUInt();
        // One record is a measurement as much as several: a stray click must not delete it.
        if (showBox(Box::Question, tr("删除确认"), tr("是否确认删除记录 %1？").arg(names.first())) != QMessageBox::Yes)
            return;
    }

    // The outcome for each name arrives through the link; gone records reach forgetRecord.
    m_link.deleteRecords(names);
}

void Extend518::on_pushButton_delete_2_clicked()
{
    if (!inMode(SystemState::Idle)) {
        refusedNotIdle();
        return;
    }
    // The settings page's question before the same act, in its words.
    bool listed = false;
    // A label that is not a number passes -1 to clearAllQuestion.
    const int count = ui->label_recordcount->text().toInt(&listed);
    // The "SystemSet2" context reuses that page's translation of the title.
    if (showBox(Box::Question, QCoreApplication::translate("SystemSet2", "清空所有记录"),
                RecordText::clearAllQuestion(listed ? count : -1))
        != QMessageBox::Yes)
        return;
    sendFormat();
}

void Extend518::on_pushButton_clicked()
{
    if (!inMode(SystemState::Idle)) {
        refusedNotIdle();
        return;
    }
    const QString ip = ui->txt_IP->text();
    if (!isIpv4Text(ip)) {
        showBox(Box::Warning, tr("执行失败"), tr("IP不合法"));
        return;
    }
    if (ui->txt_NetMask->text().isEmpty())
        ui->txt_NetMask->setText(QStringLiteral("255.255.255.0"));
    if (ui->txt_Gateway->text().isEmpty())
        ui->txt_Gateway->setText(ip.left(ip.lastIndexOf(QLatin1Char('.')) + 1) + QLatin1Char('1'));
    const quint32 address = ipv4Value(ip);
    const quint32 mask = ipv4Value(ui->txt_NetMask->text());
    const quint32 gateway = ipv4Value(ui->txt_Gateway->text());
    qDebug().noquote() << ip << ui->txt_NetMask->text() << ui->txt_Gateway->text();
    sendSetIp(address, mask, gateway);
}

void Extend518::on_horizontalSlider_power_valueChanged(int value)
{
    ui->label_power_attenuation->setText(QStringLiteral("%1 dB").arg(value));
    // Every slider step sends a command; the value is cut to one byte.
    sendSetPower(quint8(value));
}

void Extend518::on_pushButton_pulse_clicked()
{
    const quint16 wait = ui->lineEdit_pulse_time->text().toUShort();
    const quint16 count = ui->lineEdit_pulse_count->text().toUShort();
    // Only the low byte of each field is sent: 300 goes out as 44.
    sendGetPulse(quint8(wait & 0xFF), quint8(count & 0xFF));
}

void Extend518::on_pushButton_setpulse_clicked()
{
    // Either field gives 0 when its text is not a number or is out of range.
    sendSetPulse(ui->lineEdit_pulse_width->text().toULongLong(), ui->lineEdit_pulse_count->text().toUShort());
}

void Extend518::on_pushButton_devicecheck_clicked()
{
    sendDeviceCheck();
}
void Extend518::on_pushButton_volume_clicked()
{
    sendGetVolume();
}
void Extend518::on_pushButton_netcheck_clicked()
{
    sendGetStatus();
}
void Extend518::on_pushButton_getrecord_clicked()
{
    sendGetRecords();
}
void Extend518::on_pushButton_leapsecond_clicked()
{
    sendGetLeapSecond();
}
void Extend518::on_pushButton_eph_composite_clicked()
{
    sendGetEphComposite();
}
void Extend518::on_pushButton_eph_civil_clicked()
{
    sendGetEphCivil();
}
void Extend518::on_pushButton_eph_military_clicked()
{
    sendGetEphMilitary();
}

void Extend518::on_pushButton_eph_civil_clean_clicked()
{
    m_civil.clear();
    ui->comboBox_civil->clear();
    ui->plainTextEdit_eph_civil->clear();
}

void Extend518::on_pushButton_eph_military_clean_clicked()
{
    m_military.clear();
    ui->comboBox_military->clear();
    ui->plainTextEdit_eph_military->clear();
}

void Extend518::showSatellite(QComboBox* box, bool mark, const QMap<qint8, QString>& map, QPlainTextEdit* view,
                              int index)
{
    // Index -1 (an empty box) or a set mark (the box being filled) clears the view.
    if (index == -1 || mark) {
        view->clear();
        return;
    }
    // The key is kept as an unsigned byte in the item data and read back as signed to match the
    // map: key -3 is stored as 253 and read back as -3.
    const qint8 key = qint8(quint8(box->itemData(index, Qt::UserRole).toUInt() & 0xFF));
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        view->clear();
    else
        view->setPlainText(it.value());
}

void Extend518::on_comboBox_civil_currentIndexChanged(int index)
{
    showSatellite(ui->comboBox_civil, m_civilMark, m_civil, ui->plainTextEdit_eph_civil, index);
}

void Extend518::on_comboBox_military_currentIndexChanged(int index)
{
    showSatellite(ui->comboBox_military, m_militaryMark, m_military, ui->plainTextEdit_eph_military, index);
}

// ---------------------------------------------------------------- replies

void Extend518::fillSatellites(QComboBox* box, bool& mark, const QMap<qint8, QString>& map)
{
    // While the mark is set, index changes caused by clear and addItem only clear the view.
    mark = true;
    box->clear();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        box->addItem(QString::number(int(it.key())), QVariant(uint(quint8(it.key()))));
    mark = false;
    // The first addItem already makes index 0 current, so this may emit nothing; that is why
    // showEphemerisSet calls the handler itself.
    box->setCurrentIndex(0);
}

void Extend518::showEphemerisSet(const ExtendReplyText::Shown& reply)
{
    // A reply whose set count is over 63 is neither saved nor shown.
    if (reply.setCount > 63)
        return;
    saveSet(reply);
    const bool civil = reply.code == COST_GetEphCivil;
    QMap<qint8, QString>& map = civil ? m_civil : m_military;
    // A key already present gets the new text; entries build up across replies until the clean
    // button empties the map.
    for (const ExtendReplyText::Satellite& s : reply.satellites)
        map.insert(s.key, s.text);
    if (civil) {
        fillSatellites(ui->comboBox_civil, m_civilMark, m_civil);
        on_comboBox_civil_currentIndexChanged(0);
    } else {
        fillSatellites(ui->comboBox_military, m_militaryMark, m_military);
        on_comboBox_military_currentIndexChanged(0);
    }
}

void Extend518::showRun(int mode)
{
    // A start or stop whose result names no run changes nothing.
    if (mode == 0)
        return;
    // The run named in the reply becomes the mode that inMode and showMode go by.
    m_deviceMode = mode;
    showMode(mode);
}

void Extend518::showRecordList(const ExtendReplyText::Shown& reply)
{
    // The list is rebuilt from scratch; the count label shows the reply's own count.
    m_model->removeRows(0, m_model->rowCount());
    ui->label_recordcount->setText(QString::number(reply.count));
    for (int i = 0; i < reply.names.size(); ++i) {
        const quint32 name = reply.names.at(i);
        auto* first = new QStandardItem(QString::number(name));
        first->setData(name, Qt::UserRole + 1);
        first->setCheckable(true);
        // Each row starts unchecked; on_pushButton_delete_clicked deletes the rows checked here.
        first->setData(0, Qt::CheckStateRole);
        first->setEditable(false);
        auto* second = new QStandardItem(reply.times.at(i));
        second->setEditable(false);
        m_model->appendRow({first, second});
    }
}

void Extend518::HandleCmdResult(COST cmd, QByteArray data)
{
    // The link matches the reply to its request and answers through shown, told or recordGone.
    m_link.answer(cmd, data);
}

void Extend518::showReply(const ExtendReplyText::Shown& reply)
{
    switch (reply.code) {
    case COST_GetStatus:
        // A status reply sets the mode and redraws, even when the state is unchanged.
        m_deviceMode = reply.mode;
        showMode(m_deviceMode);
        break;
    case COST_GetRecords:
        showRecordList(reply);
        break;
    case COST_Playback:
    case COST_Record:
        showRun(reply.mode);
        break;
    case COST_GetVolume:
        ui->label_free->setText(reply.free);
        ui->label_total->setText(reply.total);
        break;
    case COST_DeviceCheck:
        ui->label_check->setText(reply.selfCheck);
        break;
    case COST_GetPulse: {
        const ExtendReplyText::TimingText& t = reply.timing;
        ui->label_p_leap->setText(t.leap);
        ui->label_p_bdweek->setText(t.week);
        ui->label_p_bdsec->setText(t.secondOfWeek);
        ui->label_p_utc_date->setText(t.date);
        ui->label_p_utc_time->setText(t.time);
        ui->label_p_utc_day_sec->setText(t.timeOfDay);
        ui->label_p_utc_date_2->setText(t.date2);
        ui->label_p_utc_time_2->setText(t.time2);
        ui->label_p_utc_day_sec_2->setText(t.timeOfDay2);
        break;
    }
    case COST_GetLeapSecond: {
        qDebug() << "跳秒数据";
        const ExtendReplyText::LeapSecondText& l = reply.leap;
        ui->label_l_current->setText(l.current);
        ui->label_l_next->setText(l.next);
        ui->label_l_utc_date->setText(l.date);
        ui->label_l_sec->setText(l.timeOfDay);
        break;
    }
    case COST_GetEphComposite:
        saveComposite(reply.block);
        ui->plainTextEdit_eph_composite->setPlainText(reply.composite);
        break;
    case COST_GetEphCivil:
    case COST_GetEphMilitary:
        showEphemerisSet(reply);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- ephemeris files

void Extend518::saveComposite(const QByteArray& block)
{
    // Failures to save are silent: the reply is shown all the same.
    if (!m_saveComposite)
        return;
    const QDir dir(ephemerisDir());
    // The folder is created when missing; a failed creation shows up as a failed open below.
    if (!dir.exists())
        QDir().mkpath(dir.path());
    QFile file(dir.absoluteFilePath(QLatin1String(kCompositeFile)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(block);
}

void Extend518::saveSet(const ExtendReplyText::Shown& reply)
{
    const bool civil = reply.code == COST_GetEphCivil;
    if (!(civil ? m_saveCivil : m_saveMilitary))
        return;
    int& remembered = civil ? m_civilCount : m_militaryCount;
    const QDir dir(ephemerisDir());
    if (!dir.exists())
        QDir().mkpath(dir.path());
    QFile file(dir.absoluteFilePath(QLatin1String(civil ? kCivilFile : kMilitaryFile)));
    // The set count is taken as a signed byte, as m_civilCount and m_militaryCount hold it.
    const int c = qint8(reply.setCount);
    // The first reply of a set starts the file; the others of the same set add a block each.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    // Trace: a request resets the count to 0. A reply with count 5 truncates the file and
    // remembers 5; a further 5 appends; a 6 truncates again.
    if (remembered == 0 || remembered != c) {
        remembered = c;
        mode = QIODevice::WriteOnly | QIODevice::Truncate;
    }
    if (!file.open(mode))
        return;
    // The block as received: the count byte, then the whole records.
    QByteArray block(1, char(reply.setCount));
    for (const ExtendReplyText::Satellite& s : reply.satellites)
        block += s.record;
    file.write(block);
}

void Extend518::exportFile(const QString& fileName, const QString& title, const QString& caption,
                           QString (*build)(const QByteArray&))
{
    // The same folder as ephemerisDir.
    const QString path = AppPaths::applicationDir() + QStringLiteral("/../Ephemeris/") + fileName;
    if (!QFile::exists(path)) {
        showBox(Box::Critical, title, tr("无原始星历数据失败，导出失败"));
        return;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        showBox(Box::Critical, title, tr("打开文件失败，导出失败"));
        return;
    }
    const QByteArray raw = in.readAll();
    in.close();
    // A composite file too short for its block holds no usable data.
    if (build == &ExtendEphemerisExport::compositeText && raw.size() < ExtendEphemerisExport::kCompositeSize) {
        showBox(Box::Critical, title, tr("无原始星历数据失败，导出失败"));
        return;
    }
    const QString text = build(raw);
    const QString start = AppPaths::applicationDir() + QStringLiteral("/../Ephemeris/");
    const QString target = DialogSeam::saveFileName(this, caption, start);
    QFile out(target);
    // A cancelled dialog (an empty name) is reported as a failed save too.
    if (target.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showBox(Box::Critical, title, tr("保存文件失败，导出失败"));
        return;
    }
    // The text is written in the local 8-bit encoding.
    out.write(text.toLocal8Bit());
}

void Extend518::on_pushButton_eph_composite_trans_clicked()
{
    exportFile(QLatin1String(kCompositeFile), tr("导出失败(综合星历)"), tr("选择转换后文件输出位置(综合星历)"),
               &ExtendEphemerisExport::compositeText);
}

void Extend518::on_pushButton_eph_civil_trans_clicked()
{
    exportFile(QLatin1String(kCivilFile), tr("导出失败(B3I)"), tr("选择转换后文件输出位置(B3I)"),
               &ExtendEphemerisExport::b3iText);
}

void Extend518::on_plainTextEdit_eph_military_trans_clicked()
{
    exportFile(QLatin1String(kMilitaryFile), tr("导出失败(B3A)"), tr("选择转换后文件输出位置(B3A)"),
               &ExtendEphemerisExport::b3aText);
}
