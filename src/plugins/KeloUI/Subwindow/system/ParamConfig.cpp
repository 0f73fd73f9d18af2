/*
 * Runs a calibration window that talks to a card over its own UDP socket, apart from
 * ProtocolManager's link. SendCalibrationCmd frames each command as header, payload and
 * CRC32/MPEG-2 trailer. slot_Udp_Socket_readyRead drops the window's own echoes and passes the
 * last datagram to AnalysisCmd, which loads the sliders with their signals blocked. A query sets
 * g_queryPending and starts m_queryTimer; a reply, the time-out or a lost link clears it, and
 * while it is set slider moves send nothing. The sequence, pending and device-ready state sit at
 * namespace scope, shared by every window in the process.
 */
#include "ParamConfig.h"
#include "ui_ParamConfig.h"

#include "CalibrationReply.h"

#include "MessageDialog.h"
#include "StyleSheetLoader.h"

#include <ConfigSetting.h>
#include <ProtocolManager.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDebug>
#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QUdpSocket>

#include <climits>
#include <memory>
#include <vector>

// Compared whole against the ManagerMM text at login; any other text, empty text included, is
// refused.
const QString ParamConfig::kAccessCode = QStringLiteral("8305162749");

namespace {
// Shared by every window of the process, like the card's view of one PC.
quint16 g_sequence = 0;
// Set by each query; cleared by a Parameters or AdTable reply, by the time-out, or when the link
// becomes unusable.
bool g_queryPending = false;
// Set by the first device info report and cleared only by resetSharedStateForTest; it gates the
// automatic query on an attenuation step change and picks the reconnect message.
bool g_deviceReady = false;
// Read only by InitUdpSocket's bind, so a change reaches only windows built afterwards; g_cardPort
// is read at every send.
quint16 g_localPort = ParamConfig::kCardPort;
quint16 g_cardPort = ParamConfig::kCardPort;

// Sets little-endian order on the stream and returns it, so the order and the writes fit in one
// expression.
QDataStream& le(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    return s;
}
} // namespace

void ParamConfig::setPortsForTest(quint16 localPort, quint16 cardPort)
{
    g_localPort = localPort;
    g_cardPort = cardPort;
}

// The sequence the next frame will carry; it grows by one per send and wraps from 65535 to 0.
quint16 ParamConfig::calibrationSequence()
{
    return g_sequence;
}

void ParamConfig::setCalibrationSequenceForTest(quint16 value)
{
    g_sequence = value;
}

bool ParamConfig::queryPending()
{
    return g_queryPending;
}

void ParamConfig::resetSharedStateForTest()
{
    g_sequence = 0;
    g_queryPending = false;
    g_deviceReady = false;
}

ParamConfig::ParamConfig(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ParamConfig)
{
    ui->setupUi(this);
    m_frame.setDragArea(ui->widget_top);
    // Return in the access code field logs in, as a click on 登录 does.
    connect(ui->ManagerMM, &QLineEdit::returnPressed, ui->pbn_DL, &QPushButton::click);
    // Each Pair ties a slider to its spin box: the slider slots send, and the spin slots only move
    // the slider.
    attenuation = {ui->hSlider_AttenuationAdjust, ui->spinBox_AttenuationAdjust};
    rxClk = {ui->hSlider_RxClk, ui->spinBox_RxClk};
    rxDelay = {ui->hSlider_RxDelay, ui->spinBox_RxDelay};
    txClk = {ui->hSlider_TxClk, ui->spinBox_TxClk};
    txDelay = {ui->hSlider_TxDelay, ui->spinBox_TxDelay};
    phase = {ui->hSlider_Phase, ui->spinBox_Phase};
    gain = {ui->hSlider_Gain, ui->spinBox_Gain};
    iOff = {ui->hSlider_IOff, ui->spinBox_IOff};
    qOff = {ui->hSlider_QOff, ui->spinBox_QOff};
    // Every slider and spin box, so AnalysisCmd can silence all of them while it loads the card's
    // values.
    for (const Pair& p : {rxClk, rxDelay, txClk, txDelay, phase, gain, iOff, qOff, attenuation})
        m_blockList << p.slider << p.spin;
    // Every step starts at 0 until a card's AD table or UpdateAttenuationTable fills it.
    AttenuationTable.fill(0);
    m_queryTimer = new QTimer(this);
    // One time-out per query; each query restarts the timer.
    m_queryTimer->setSingleShot(true);
    connect(m_queryTimer, &QTimer::timeout, this, &ParamConfig::queryUnanswered);
    InitUI();
    InitUdpSocket();
    // A start without an instrument is offline from the first frame, as after a drop.
    if (!m_reach->usable())
        showLinkState();
}

ParamConfig::~ParamConfig()
{
    // The socket was created without a parent, so this destructor releases it; deleteLater leaves
    // the deletion to the event loop.
    if (m_socket) {
        m_socket->close();
        m_socket->abort();
        m_socket->deleteLater();
    }
    delete ui;
}

void ParamConfig::InitUI()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    LoadStyleSheet(QStringLiteral("silvery.css"));
    // Accepts whole numbers from 0 to 99999; an empty field reads as interval 0 in
    // UpdateAttenuationTable.
    ui->txt_AttenuationInterval->setValidator(new QIntValidator(0, 99999, ui->txt_AttenuationInterval));
    ProtocolManager* protocol = ProtocolManager::instance();
    connect(protocol, &ProtocolManager::UpdateDeviceInfo, this, &ParamConfig::slot_GetDeviceInfo);
    connect(protocol, &ProtocolManager::GetDeviceSettingsFinished, this, &ParamConfig::slot_GetDeviceSettingsFinished);
    connect(m_reach, &InstrumentReach::changed, this, &ParamConfig::showLinkState);
    m_deviceIp = GetDeviceIP();
    ui->lineEdit_boardIP->setText(m_deviceIp);
    ui->lineEdit_boardIP_9009->setText(m_deviceIp);
    // The fields follow the instrument when the link moves, except one the user typed over.
    connect(protocol, &ProtocolManager::InstrumentAddressChanged, this, [this] {
        const QString before = m_deviceIp;
        m_deviceIp = GetDeviceIP();
        for (QLineEdit* field : {ui->lineEdit_boardIP, ui->lineEdit_boardIP_9009}) {
            // A field that still holds the old address counts as untouched; one the user edited
            // keeps its text.
            if (field->text() == before)
                field->setText(m_deviceIp);
        }
    });
}

void ParamConfig::LoadStyleSheet(const QString& name)
{
    StyleSheetLoader::apply(this, name);
}

QString ParamConfig::GetDeviceIP()
{
    // Split on dots and rebuilt from the first four parts, so any part after the fourth is
    // dropped.
    const QStringList parts = ProtocolManager::instance()->instrumentAddress().split(QLatin1Char('.'));
    // An address of fewer than four parts is shown as it is stored.
    if (parts.size() < 4)
        return parts.join(QLatin1Char('.'));
    return QStringLiteral("%1.%2.%3.%4").arg(parts.at(0), parts.at(1), parts.at(2), parts.at(3));
}

void ParamConfig::InitUdpSocket()
{
    m_socket = new QUdpSocket;
    // After a failed bind, readyRead is never connected, so this window reads no replies; isBound
    // reports this.
    if (!m_socket->bind(QHostAddress::Any, g_localPort)) {
        qDebug() << "绑定端口号失败" << __FILE__ << __LINE__;
        return;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &ParamConfig::slot_Udp_Socket_readyRead);
}

bool ParamConfig::isBound() const
{
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

quint16 ParamConfig::localPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

// An echo is a datagram from this socket's own port, sent from a loopback address or from one of
// this host's interfaces; m_socket must exist.
bool ParamConfig::fromOwnSocket(const QHostAddress& sender, quint16 port) const
{
    if (port != m_socket->localPort())
        return false;
    bool v4 = false;
    // An IPv4-mapped IPv6 sender is reduced to plain IPv4 so it can match the IPv4 entries of
    // allAddresses.
    const QHostAddress plain(sender.toIPv4Address(&v4));
    const QHostAddress from = v4 ? plain : sender;
    return from.isLoopback() || QNetworkInterface::allAddresses().contains(from);
}

void ParamConfig::SendCalibrationCmd(QString ip, int type, int cmd, QByteArray payload)
{
    // The header carries the payload length and the shared sequence; the CRC is taken over header
    // plus payload and appended as four bytes.
    QByteArray frame = ProtocolManager::MsgHead(Target_Dev::Terminal, 0, g_sequence, Msg_Type(quint8(type)),
                                                Msg_Cmd(quint8(cmd)), uint(payload.size()));
    frame += payload;
    frame += ProtocolManager::U32toByte(
        ProtocolManager::crc32Mpeg2(reinterpret_cast<const uchar*>(frame.constData()), uint(frame.size())));
    m_socket->writeDatagram(frame, QHostAddress(ip), g_cardPort);
    // Raised after every send, answered or not, so all windows share one numbering.
    ++g_sequence;
    qDebug() << "校准参数发送完成:" << type << frame.toHex(' ').toUpper();
}

void ParamConfig::slot_Udp_Socket_readyRead()
{
    QByteArray datagram;
    bool any = false;
    while (m_socket->hasPendingDatagrams()) {
        // Sized to the waiting datagram; a size of -1 gives an empty buffer, and the resize below
        // trims to what was actually read.
        QByteArray in(int(qMax<qint64>(0, m_socket->pendingDatagramSize())), '\0');
        QHostAddress sender;
        quint16 port = 0;
        const qint64 n = m_socket->readDatagram(in.data(), in.size(), &sender, &port);
        in.resize(int(qMax<qint64>(0, n)));
        // The window's own frame, come back because the card address is the PC's, is no answer.
        if (fromOwnSocket(sender, port)) {
            qDebug() << "ParamConfig: own datagram dropped" << sender.toString() << port;
            continue;
        }
        datagram = in;
        any = true;
    }
    // Only the last datagram of a burst counts: it is the card's latest word.
    if (any)
        AnalysisCmd(datagram);
}

void ParamConfig::AnalysisCmd(QByteArray datagram)
{
    qDebug() << "ParamConfig::AnalysisCmd" << datagram.toHex(' ');
    const CalibrationReply reply = CalibrationReply::decode(datagram);
    // m_cardAnswered belongs to this window and is never cleared here, so one reply unlocks
    // unconfirmed sends for the rest of the window's life.
    if (reply.kind == CalibrationReply::Parameters || reply.kind == CalibrationReply::AdTable)
        m_cardAnswered = true;
    if (reply.kind == CalibrationReply::Parameters) {
        g_queryPending = false;
        m_queryTimer->stop();
        // The blockers live until the end of this branch, so loading the card's values runs no
        // slider slot and sends nothing back.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QWidget* w : qAsConst(m_blockList))
            blockers.push_back(std::make_unique<QSignalBlocker>(w));
        const auto set = [](const Pair& p, int v) {
            p.spin->setValue(v);
            p.slider->setValue(v);
        };
        set(attenuation, reply.attenuation);
        set(rxClk, reply.rxClk);
        set(rxDelay, reply.rxDelay);
        set(txClk, reply.txClk);
        set(txDelay, reply.txDelay);
        set(phase, reply.phase);
        set(gain, reply.gain);
        set(qOff, reply.qOff);
        set(iOff, reply.iOff);
    } else if (reply.kind == CalibrationReply::AdTable) {
        g_queryPending = false;
        m_queryTimer->stop();
        BaseOffset = reply.baseOffset;
        for (int k = 0; k < kSteps; ++k)
            AttenuationTable[size_t(k)] = reply.table[size_t(k)];
        // The base offset is unsigned; above INT_MAX the slider shows INT_MAX, so 3000000000 shows
        // as 2147483647.
        ui->horizontalSlider_9009_val->setValue(int(qMin<quint32>(BaseOffset, quint32(INT_MAX))));
        // Shows the table entry for the step that the 9009 attenuation slider currently selects.
        ui->horizontalSlider_9009_AD->setValue(
            AttenuationTable[size_t(ui->horizontalSlider_9009_attenuation->value())]);
    } else if (CalibrationReply::isRequestFrame(datagram)) {
        qDebug() << "ParamConfig: a request frame is no reply, dropped";
    } else if (datagram.size() >= 12 && quint8(datagram.at(10)) == 5) {
        qDebug() << "ParamConfig: short or unknown reply dropped" << datagram.size();
    }
}

void ParamConfig::slot_GetDeviceInfo(DeviceInfo)
{
    // Any device info report enables these controls, whatever it contains.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->pbt_search, ui->groupBox_Attenuation, ui->groupBox_Calibration,
                                         ui->txt_AttenuationInterval, ui->groupBox_DeviceControl})
        w->setEnabled(true);
    g_deviceReady = true;
    // The instrument answered, not a card: only a card's own reply to a query proves the card.
    ui->lb_Tips->setText(tr("已取得设备信息，采集卡尚未应答"));
}

void ParamConfig::showLinkState()
{
    // The card belongs to the instrument the link went to: with the link down, or the instrument
    // not answering on it, nothing on the pages would reach anyone or say so.
    const bool usable = m_reach->usable();
    // Read before the change, so the tip is rewritten only when the pages go from off to on.
    const bool wasUsable = ui->page_9361->isEnabled();
    ui->page_9361->setEnabled(usable);
    ui->page_9009->setEnabled(usable);
    if (usable) {
        if (!wasUsable)
            ui->lb_Tips->setText(g_deviceReady ? tr("设备已重新连接") : tr("设备未初始化"));
        return;
    }
    // A query on its way is not answered now; its time-out would only hide the reason.
    g_queryPending = false;
    m_queryTimer->stop();
    ui->lb_Tips->setText(m_reach->hung() ? tr("设备无应答，校准在设备恢复应答后可用")
                                         : tr("设备未连接，校准在连接后可用"));
}

void ParamConfig::slot_GetDeviceSettingsFinished()
{
    // Cleared first, so repeated reports add no duplicate items. Clearing and refilling move the
    // 9009 combos' current index, which reaches their index slots, so while page 2 shows the
    // refill also sends queries.
    for (QComboBox* c : {ui->cbx_bitwide, ui->cbx_freq, ui->cbx_bitwide_9009, ui->cbx_freq_9009})
        c->clear();
    ProtocolManager* protocol = ProtocolManager::instance();
    for (auto it = protocol->freqBands.cbegin(); it != protocol->freqBands.cend(); ++it) {
        // Item data is the band's key, which selectionPrefix writes as four bytes.
        ui->cbx_freq->addItem(it->name, it.key());
        ui->cbx_freq_9009->addItem(it->name, it.key());
    }
    for (auto it = protocol->bitNames.cbegin(); it != protocol->bitNames.cend(); ++it) {
        // Item data is the bit width key as uint, written as one byte.
        ui->cbx_bitwide->addItem(it.value(), uint(it.key()));
        ui->cbx_bitwide_9009->addItem(it.value(), uint(it.key()));
    }
}

void ParamConfig::slot_GetFreqPointConfigParam(ConfigParam param)
{
    // Only the sliders are set, and not blocked: each slider slot mirrors its spin box and sends
    // its command unless a query is pending.
    attenuation.slider->setValue(int(param.AttenuationAdjust));
    gain.slider->setValue(param.Gain());
    iOff.slider->setValue(param.IOff());
    qOff.slider->setValue(param.QOff());
    phase.slider->setValue(param.Phase());
    rxClk.slider->setValue(param.RxClk());
    txClk.slider->setValue(param.TxClk());
    rxDelay.slider->setValue(param.RxDelay());
    txDelay.slider->setValue(param.TxDelay());
}

QByteArray ParamConfig::selectionPrefix() const
{
    // Seven bytes, little-endian: channel index (1), frequency key (4), bit width key (1),
    // attenuation step (1). An empty channel combo gives index -1, sent as 0xFF.
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    le(s) << qint8(ui->cbx_Channel->currentIndex()) << qint32(ui->cbx_freq->currentData().toUInt())
          << qint8(ui->cbx_bitwide->currentData().toUInt()) << qint8(ui->spinBox_AttenuationNum->value());
    return out;
}

QByteArray ParamConfig::selectionPrefix9009() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // Five bytes: frequency key (4), then bit width key (1).
    le(s) << qint32(ui->cbx_freq_9009->currentData().toUInt()) << qint8(ui->cbx_bitwide_9009->currentData().toUInt());
    return out;
}

void ParamConfig::on_pbt_search_clicked()
{
    // Set before sending, so slider moves send nothing until the answer or the time-out.
    g_queryPending = true;
    SendCalibrationCmd(ui->lineEdit_boardIP->text(), int(Msg_Type::Config), int(Msg_Cmd::QueryConfigParam),
                       selectionPrefix());
    ui->lb_Tips->setText(tr("查询AD配置"));
    m_queryTimer->start(kQueryWaitMs);
}

void ParamConfig::queryUnanswered()
{
    // When a reply or a lost link has already cleared the flag, this time-out does nothing.
    if (!g_queryPending)
        return;
    // Without an answer the sliders would stay held back for good, sending nothing and saying
    // nothing.
    g_queryPending = false;
    ui->lb_Tips->setText(tr("查询超时，采集卡无应答"));
    MessageDialog::ShowMessage(tr("查询失败"),
                               tr("%1 秒内没有采集卡应答查询，请检查采集卡IP和网络").arg(kQueryWaitMs / 1000),
                               int(MessageDialog::MessageType::Error));
}

void ParamConfig::on_spinBox_AttenuationNum_valueChanged(int)
{
    // Before any device info, a step change only updates the box; after it, each change queries
    // the card for that step.
    if (g_deviceReady)
        on_pbt_search_clicked();
}

void ParamConfig::sendSliderCommand(int cmd, QByteArray value, const QString& status)
{
    // While a query waits for its answer, a move is the card's old value coming in, not the user.
    if (g_queryPending)
        return;
    // Every slider command carries the current selection prefix before its value.
    SendCalibrationCmd(ui->lineEdit_boardIP->text(), int(Msg_Type::Config), cmd, selectionPrefix() + value);
    ui->lb_Tips->setText(status);
}

namespace {
QByteArray i8(int v)
{
    // Low 8 bits only: -1 becomes 0xFF and 300 becomes 0x2C.
    return QByteArray(1, char(quint8(v)));
}

QByteArray i16(int v)
{
    // Two bytes, low byte first: 53 gives 0x35 0x00.
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray i32(qint32 v)
{
    // Four bytes in U32toByte's order, the same order used for the CRC.
    return ProtocolManager::U32toByte(quint32(v));
}
} // namespace

void ParamConfig::on_hSlider_AttenuationAdjust_valueChanged(int value)
{
    attenuation.spin->setValue(value);
    // No command when the slider already holds the table's entry for the current step.
    if (AttenuationTable[size_t(ui->spinBox_AttenuationNum->value())] == value)
        return;
    sendSliderCommand(int(Msg_Cmd::AttenuationAdjust), i32(value), tr("衰减值:%1dBm").arg(value));
}

void ParamConfig::on_hSlider_RxClk_valueChanged(int value)
{
    rxClk.spin->setValue(value);
    // Clock and delay share one 16-bit value, clock * 16 + delay: clock 3 with delay 5 sends 53.
    sendSliderCommand(int(Msg_Cmd::RxClk), i16(value * 16 + rxDelay.slider->value()),
                      QStringLiteral("RxClk:%1").arg(value));
}

void ParamConfig::on_hSlider_RxDelay_valueChanged(int value)
{
    rxDelay.spin->setValue(value);
    sendSliderCommand(int(Msg_Cmd::RxDelay), i16(rxClk.slider->value() * 16 + value),
                      QStringLiteral("RxDelay:%1").arg(value));
}

void ParamConfig::on_hSlider_TxClk_valueChanged(int value)
{
    txClk.spin->setValue(value);
    sendSliderCommand(int(Msg_Cmd::TxClk), i16(value * 16 + txDelay.slider->value()),
                      QStringLiteral("TxClk:%1").arg(value));
}

void ParamConfig::on_hSlider_TxDelay_valueChanged(int value)
{
    txDelay.spin->setValue(value);
    sendSliderCommand(int(Msg_Cmd::TxDelay), i16(txClk.slider->value() * 16 + value),
                      QStringLiteral("TxDelay:%1").arg(value));
}

void ParamConfig::on_hSlider_Phase_valueChanged(int value)
{
    phase.spin->setValue(value);
    // Phase, gain and both offsets each go as a single byte.
    sendSliderCommand(int(Msg_Cmd::Phase), i8(value), QStringLiteral("Phase:%1").arg(value));
}

void ParamConfig::on_hSlider_Gain_valueChanged(int value)
{
    gain.spin->setValue(value);
    sendSliderCommand(int(Msg_Cmd::Gain), i8(value), QStringLiteral("Gain:%1").arg(value));
}

void ParamConfig::on_hSlider_IOff_valueChanged(int value)
{
    iOff.spin->setValue(value);
    sendSliderCommand(int(Msg_Cmd::IOff), i8(value), QStringLiteral("IOff:%1").arg(value));
}

void ParamConfig::on_hSlider_QOff_valueChanged(int value)
{
    qOff.spin->setValue(value);
    sendSliderCommand(int(Msg_Cmd::QOff), i8(value), QStringLiteral("QOff:%1").arg(value));
}

void ParamConfig::spinToSlider(QSpinBox*, QSlider* s, int value)
{
    // Set only on a real change, so typing the slider's current value sends nothing; the slider
    // slot's write back to the spin box carries the same value and emits nothing, which ends the
    // loop.
    if (s->value() != value)
        s->setValue(value);
}

void ParamConfig::on_spinBox_AttenuationAdjust_valueChanged(int v)
{
    spinToSlider(attenuation.spin, attenuation.slider, v);
}
void ParamConfig::on_spinBox_RxClk_valueChanged(int v)
{
    spinToSlider(rxClk.spin, rxClk.slider, v);
}
void ParamConfig::on_spinBox_RxDelay_valueChanged(int v)
{
    spinToSlider(rxDelay.spin, rxDelay.slider, v);
}
void ParamConfig::on_spinBox_TxClk_valueChanged(int v)
{
    spinToSlider(txClk.spin, txClk.slider, v);
}
void ParamConfig::on_spinBox_TxDelay_valueChanged(int v)
{
    spinToSlider(txDelay.spin, txDelay.slider, v);
}
void ParamConfig::on_spinBox_Phase_valueChanged(int v)
{
    spinToSlider(phase.spin, phase.slider, v);
}
void ParamConfig::on_spinBox_Gain_valueChanged(int v)
{
    spinToSlider(gain.spin, gain.slider, v);
}
void ParamConfig::on_spinBox_IOff_valueChanged(int v)
{
    spinToSlider(iOff.spin, iOff.slider, v);
}
void ParamConfig::on_spinBox_QOff_valueChanged(int v)
{
    spinToSlider(qOff.spin, qOff.slider, v);
}

void ParamConfig::UpdateAttenuationTable()
{
    // Rebuilds the table from the selected step upward: that step takes the attenuation slider's
    // value, and each later step adds the interval. Step 2, slider 10 and interval 5 give 10, 15,
    // 20 from index 2 on; entries below the step keep their values.
    const int s = ui->spinBox_AttenuationNum->value();
    const qint32 interval = ui->txt_AttenuationInterval->text().toInt();
    for (int k = s; k < kSteps; ++k) {
        AttenuationTable[size_t(k)] = k == s ? attenuation.slider->value() : AttenuationTable[size_t(k - 1)] + interval;
        qDebug() << "Atten" << k << AttenuationTable[size_t(k)];
    }
}

void ParamConfig::on_pbn_SavePara_clicked()
{
    // The card confirms no save: without one answer from a card, the table may go nowhere, or to
    // a card whose values were never read. The person decides, knowing that.
    if (!m_cardAnswered
        && !MessageDialog::ConfirmDestructive(
            tr("保存参数"),
            tr("自程序启动以来没有采集卡应答过查询，无法确认采集卡 %1 在线，表中的值也未从采集卡读取。"
               "仍要发送保存参数吗？")
                .arg(ui->lineEdit_boardIP->text()),
            int(MessageDialog::MessageType::Warning), tr("仍然发送"), tr("取消"))) {
        ui->lb_Tips->setText(tr("保存参数未发送"));
        return;
    }
    // The payload is the 7-byte prefix followed by kSteps four-byte entries, taken after the table
    // is rebuilt.
    QByteArray payload = selectionPrefix();
    UpdateAttenuationTable();
    for (qint32 v : AttenuationTable)
        payload += i32(v);
    SendCalibrationCmd(ui->lineEdit_boardIP->text(), int(Msg_Type::Config), int(Msg_Cmd::SavePara), payload);
    ui->lb_Tips->setText(tr("保存参数已发送，采集卡不回复确认"));
}

void ParamConfig::on_pbn_DL_clicked()
{
    if (ui->ManagerMM->text() != kAccessCode) {
        MessageDialog::ShowMessage(tr("登录失败"), tr("管理员密码错误"), int(MessageDialog::MessageType::Warning));
        return;
    }
    // Page 0 is the login; the page is 2 when isLeo holds, the index the 9009 combo slots check
    // before querying.
    ui->stackedWidget->setCurrentIndex(ConfigSetting::instance()->isLeo() ? 2 : 1);
}

void ParamConfig::on_pbn_close_clicked()
{
    close();
}

void ParamConfig::closeEvent(QCloseEvent* event)
{
    // The access code is asked again at the next showing, and is not left in the field.
    ui->stackedWidget->setCurrentIndex(0);
    ui->ManagerMM->clear();
    event->accept();
}

// ---- AD9009 page ----------------------------------------------------------------------------

void ParamConfig::on_horizontalSlider_9009_attenuation_valueChanged(int index)
{
    ui->label_9009_attenuation->setText(QString::number(index));
    // The index is clamped to the table's range before the lookup.
    ui->horizontalSlider_9009_AD->setValue(AttenuationTable[size_t(qBound(0, index, kSteps - 1))]);
}

void ParamConfig::on_horizontalSlider_9009_AD_valueChanged(int value)
{
    // Blocking the field keeps its textChanged from writing the slider back while the slider is
    // the source.
    const QSignalBlocker mirror(ui->lineEdit_9009_AD);
    ui->lineEdit_9009_AD->setText(QString::number(value));
}

void ParamConfig::on_lineEdit_9009_AD_textChanged(const QString& text)
{
    const QSignalBlocker mirror(ui->horizontalSlider_9009_AD);
    // Text that is not a number reads as 0 and moves the slider to 0.
    ui->horizontalSlider_9009_AD->setValue(text.toInt());
}

void ParamConfig::on_horizontalSlider_9009_val_valueChanged(int value)
{
    const QSignalBlocker mirror(ui->lineEdit_9009_offset);
    ui->lineEdit_9009_offset->setText(QString::number(value));
}

void ParamConfig::on_lineEdit_9009_offset_textChanged(const QString& text)
{
    const QSignalBlocker mirror(ui->horizontalSlider_9009_val);
    // Non-numeric text reads as 0; values over INT_MAX are held at INT_MAX.
    ui->horizontalSlider_9009_val->setValue(int(qMin<uint>(text.toUInt(), uint(INT_MAX))));
}

void ParamConfig::query9009()
{
    // Same pending flag and time-out as the AD query, sent to the 9009 address field.
    g_queryPending = true;
    SendCalibrationCmd(ui->lineEdit_boardIP_9009->text(), int(Msg_Type::Config), int(Msg_Cmd::Query9009),
                       selectionPrefix9009());
    ui->lb_Tips->setText(tr("查询AD9009配置"));
    m_queryTimer->start(kQueryWaitMs);
}

void ParamConfig::on_pbn_9009_query_clicked()
{
    query9009();
}

void ParamConfig::on_cbx_bitwide_9009_currentIndexChanged(int)
{
    // Queries automatically only while the page at index 2 shows, so combo changes elsewhere send
    // nothing.
    if (ui->stackedWidget->currentIndex() == 2)
        query9009();
}

void ParamConfig::on_cbx_freq_9009_currentIndexChanged(int)
{
    if (ui->stackedWidget->currentIndex() == 2)
        query9009();
}

bool ParamConfig::sendUnconfirmed9009(const QString& what)
{
    // As 保存参数: the card confirms no setting, and without one answer from a card the values
    // may go nowhere, or replace values never read. The person decides, knowing that.
    if (m_cardAnswered
        || MessageDialog::ConfirmDestructive(
            what,
            tr("自程序启动以来没有采集卡应答过查询，无法确认采集卡 %1 在线，页上的值也未从采集卡读取。"
               "仍要发送%2吗？")
                .arg(ui->lineEdit_boardIP_9009->text(), what),
            int(MessageDialog::MessageType::Warning), tr("仍然发送"), tr("取消")))
        return true;
    // On cancel, the tip records what was not sent.
    ui->lb_Tips->setText(tr("%1未发送").arg(what));
    return false;
}

void ParamConfig::on_pbn_9009_set_clicked()
{
    if (!sendUnconfirmed9009(tr("基础偏移参数")))
        return;
    SendCalibrationCmd(ui->lineEdit_boardIP_9009->text(), int(Msg_Type::Config), int(Msg_Cmd::Set9009),
                       selectionPrefix9009() + i32(ui->horizontalSlider_9009_val->value()));
    ui->lb_Tips->setText(tr("基础偏移参数 %1 已发送").arg(ui->horizontalSlider_9009_val->value()));
}

void ParamConfig::on_pbn_9009_set_2_clicked()
{
    if (!sendUnconfirmed9009(tr("AD衰减补偿")))
        return;
    const quint8 step = quint8(ui->horizontalSlider_9009_attenuation->value());
    // The table write clamps the step to the last entry, while the step byte sent is the slider
    // value itself.
    AttenuationTable[size_t(qMin<int>(step, kSteps - 1))] = ui->horizontalSlider_9009_AD->value();
    SendCalibrationCmd(ui->lineEdit_boardIP_9009->text(), int(Msg_Type::Config), int(Msg_Cmd::Set9009Second),
                       selectionPrefix9009() + i8(step) + i32(AttenuationTable[size_t(qMin<int>(step, kSteps - 1))]));
    ui->lb_Tips->setText(
        tr("衰减值 %1 的AD衰减补偿 %2 已发送").arg(step).arg(AttenuationTable[size_t(qMin<int>(step, kSteps - 1))]));
}

void ParamConfig::mousePressEvent(QMouseEvent* event)
{
    // The helper sees the press first for dragging; the base handler still runs.
    m_frame.press(event);
    QWidget::mousePressEvent(event);
}

void ParamConfig::mouseMoveEvent(QMouseEvent* event)
{
    m_frame.move(event);
    QWidget::mouseMoveEvent(event);
}

void ParamConfig::mouseReleaseEvent(QMouseEvent* event)
{
    m_frame.release(event);
    QWidget::mouseReleaseEvent(event);
}
