/*
 * Receives the instrument's DB9 frames over UDP and shows the last good one. The constructor
 * builds 64 satellite lamps and 12 satellite/ratio label pairs, then moves a parentless socket
 * into a new thread that binds it as it starts. udpData runs in that thread: it cuts datagrams
 * into frames with m_cutter, stores each frame under m_frameLock and emits haveNewData, which
 * reaches showData in the GUI thread. showData copies the frame under the lock and fills labels
 * and lamps from fixed byte offsets. The destructor ends and joins the thread, whose finished
 * handler deletes the socket.
 */
#include "CPCIDB9.h"
#include "ui_CPCIDB9.h"

#include "Db9Frame.h"
#include "PanelFit.h"
#include "RadioEventFilter.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMutexLocker>
#include <QRadioButton>
#include <QThread>
#include <QUdpSocket>

namespace {
// A function-local static, set up on first use; the constructor copies it once into m_listenPort.
std::atomic<quint16>& listenPort()
{
    static std::atomic<quint16> port{CPCIDB9::kPort};
    return port;
}
} // namespace

void CPCIDB9::setListenPort(quint16 port)
{
    // Only panels constructed after this call use the new port; existing ones keep the port they
    // copied.
    listenPort() = port;
}

CPCIDB9::CPCIDB9(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CPCIDB9)
    , m_listenPort(listenPort().load())
{
    ui->setupUi(this);
    m_fit = new PanelFit(this, ui->verticalLayout_panel, ui->PanelArea, ui->verticalLayout_root);
    // One filter is shared by every lamp and both channel buttons; no widget owns it, so the
    // destructor deletes it.
    m_filter = new RadioEventFilter;

    auto* satGrid = new QGridLayout;
    // Satellites fill a column of 8 rows before moving to the next column: satellite 10 goes to
    // row 1, column 1, and satellite 64 to row 7, column 7.
    for (int n = 1; n <= 64; ++n) {
        auto* b = new QRadioButton(tr("卫星%1").arg(n));
        // Not auto-exclusive, so showData can light several lamps at once.
        b->setAutoExclusive(false);
        b->installEventFilter(m_filter);
        satGrid->addWidget(b, (n - 1) % 8, (n - 1) / 8);
        m_satellites << b;
    }
    ui->groupBox_b3->setLayout(satGrid);

    auto* ratioGrid = new QGridLayout;
    for (int m = 0; m < 12; ++m) {
        auto* name = new QLabel(tr("卫星%1:").arg(m + 1));
        auto* value = new QLabel(QStringLiteral("0"));
        // Each pair takes two columns: the name at 2*(m/4) and the value beside it. For example, m
        // = 5 lands in row 1, columns 2 and 3, which gives three blocks of four rows.
        ratioGrid->addWidget(name, m % 4, 2 * (m / 4));
        ratioGrid->addWidget(value, m % 4, 2 * (m / 4) + 1);
        m_ratios << qMakePair(name, value);
    }
    ui->groupBox_cnr->setLayout(ratioGrid);

    // Indicators that code sets one by one (not exclusive in the form); the user cannot change them.
    ui->radioButton_channel1->installEventFilter(m_filter);
    ui->radioButton_channel2->installEventFilter(m_filter);
    // They look like lamps, not like choices: no focus, no hover, lit green when on.
    QVector<QRadioButton*> lamps = m_satellites;
    lamps << ui->radioButton_channel1 << ui->radioButton_channel2;
    for (QRadioButton* lamp : qAsConst(lamps)) {
        lamp->setFocusPolicy(Qt::NoFocus);
        lamp->setStyleSheet(
            QStringLiteral("QRadioButton::indicator { width: 10px; height: 10px; border-radius: 6px;"
                           " border: 1px solid #9A9A9A; background: #E4E4E4; }"
                           "QRadioButton::indicator:checked { border-color: #1E7B34; background: #2EAA4A; }"));
    }
    ui->groupBox_b3->setToolTip(tr("由设备数据点亮，不可点选"));

    // The first frame showData can read already has Db9Frame::kSize bytes: all zero except the
    // first four.
    m_lastFrame = QByteArray(Db9Frame::kSize, '\0');
    m_lastFrame[0] = char(0x55);
    m_lastFrame[1] = char(0xAA);
    m_lastFrame[2] = char(0x52);
    m_lastFrame[3] = char(0xB2);

    // The signal is emitted from the socket thread, and this object lives in the GUI thread. The
    // automatic connection therefore queues showData into the GUI thread.
    connect(this, &CPCIDB9::haveNewData, this, &CPCIDB9::showData);

    // Neither object has a parent: a QObject with a parent cannot be moved to another thread.
    m_socket = new QUdpSocket;
    m_thread = new QThread;
    m_socket->moveToThread(m_thread);
    // A direct connection runs bindInThread in the new thread as it starts. The bind and the
    // readyRead connection are therefore made from the socket's own thread.
    connect(
        m_thread, &QThread::started, m_socket, [this] { bindInThread(); }, Qt::DirectConnection);
    // The socket is freed in its own thread as that thread ends.
    QUdpSocket* socket = m_socket;
    connect(m_thread, &QThread::finished, [socket] { delete socket; });
    m_thread->start();
}

QSize CPCIDB9::sizeHint() const
{
    // Where the screen allows, it opens showing all of its content: a scroll area's own hint is
    // capped at a few dozen lines.
    return ui->PanelContents->sizeHint();
}

QSize CPCIDB9::minimumSizeHint() const
{
    // Before m_fit exists, only the default hint is used; after that, the larger of the fit's
    // least size and the default.
    return m_fit ? m_fit->leastSize().expandedTo(QWidget::minimumSizeHint()) : QWidget::minimumSizeHint();
}

CPCIDB9::~CPCIDB9()
{
    // Cutting the socket's direct readyRead link first means no udpData runs against the panel
    // while the thread is ending.
    disconnect(m_socket, nullptr, this, nullptr);
    m_thread->quit();
    // When wait returns, the thread has finished, so the finished handler has already deleted the
    // socket.
    m_thread->wait();
    delete m_thread;
    delete m_filter;
    delete ui;
}

void CPCIDB9::bindInThread()
{
    connect(m_socket, &QUdpSocket::readyRead, this, &CPCIDB9::udpData, Qt::DirectConnection);
    // A failed bind leaves m_boundPort at 0; with listen port 0 the system picks a free port, and
    // localPort reports which.
    if (m_socket->bind(QHostAddress::AnyIPv4, m_listenPort))
        m_boundPort = m_socket->localPort();
}

void CPCIDB9::udpData()
{
    // Socket thread. Every pending datagram is read: one left unread would hold back the
    // notification of the next.
    while (m_socket->hasPendingDatagrams()) {
        // pendingDatagramSize can be negative when nothing is pending; it is clamped to 0.
        QByteArray datagram(int(qMax<qint64>(0, m_socket->pendingDatagramSize())), '\0');
        const qint64 got = m_socket->readDatagram(datagram.data(), datagram.size());
        // A read error ends this round; datagrams still pending wait for the next readyRead.
        if (got < 0)
            break;
        datagram.resize(int(got));
        QList<Db9FrameCutter::BadSum> bad;
        // The cutter keeps state between datagrams. Checksum mismatches it reports are only
        // logged, never shown.
        const QList<QByteArray> frames = m_cutter.append(datagram, &bad);
        for (const auto& b : bad)
            qDebug().noquote() << "校验错误" << QString::number(b.computed, 16) << QString::number(b.carried, 16);
        for (const QByteArray& f : frames) {
            {
                QMutexLocker lock(&m_frameLock);
                // Only the latest frame is kept. If several arrive before the GUI runs, each
                // queued showData displays whatever is latest, and earlier frames are never shown.
                m_lastFrame = f;
            }
            emit haveNewData();
        }
    }
}

void CPCIDB9::showData()
{
    // Copying under the lock keeps it held only briefly; every label is filled from the copy.
    QByteArray f;
    {
        QMutexLocker lock(&m_frameLock);
        f = m_lastFrame;
    }
    // Reads one byte as unsigned; all offsets below are fixed positions in the frame, up to byte
    // 82.
    auto u8 = [&](int at) { return quint8(f.at(at)); };
    ui->label_version->setText(Db9Frame::version(f));
    ui->label_valid_weektime->setText(u8(8) & 0x1 ? tr("有效") : tr("无效"));
    ui->label_valid_prn->setText(u8(8) & 0x2 ? tr("有效") : tr("无效"));
    ui->label_bdWeek->setText(QString::number(Db9Frame::le(f, 10, 2)));
    ui->label_bdWSec->setText(QString::number(Db9Frame::le(f, 12, 8)));
    // Every lamp is cleared first, so a satellite missing from this frame goes dark.
    for (QRadioButton* b : qAsConst(m_satellites))
        b->setChecked(false);
    for (int n = 1; n <= 64; ++n) {
        if (Db9Frame::satelliteBit(f, n))
            m_satellites[n - 1]->setChecked(true);
    }
    ui->label_satCnt->setText(QString::number(Db9Frame::le(f, 28, 2)));
    ui->label_positionOk->setText(u8(30) & 0x1 ? tr("有效") : tr("无效"));
    ui->label_longi->setText(Db9Frame::degrees(f, 31));
    ui->label_lati->setText(Db9Frame::degrees(f, 35));
    ui->label_alti->setText(Db9Frame::altitude(f));
    ui->label_datetime->setText(Db9Frame::dateTime(f));
    const QString band = Db9Frame::band(u8(55));
    // A byte for which Db9Frame::band gives an empty name is shown as invalid.
    ui->label_satCN0Freq->setText(band.isEmpty() ? tr("无效") : band);
    // Bytes 56 to 79 hold twelve pairs: a satellite number, then its ratio. For example, i = 3
    // reads bytes 62 and 63.
    for (int i = 0; i < 12; ++i) {
        m_ratios[i].first->setText(tr("卫星%1:").arg(u8(56 + 2 * i)));
        m_ratios[i].second->setText(QStringLiteral("%1 ").arg(u8(57 + 2 * i)));
    }
    ui->radioButton_channel1->setChecked(u8(80) != 0);
    ui->radioButton_channel2->setChecked(u8(81) != 0);
    ui->label_pdop->setText(Db9Frame::pdop(f));
    ui->label_selfCheck->setText(u8(82) & 0x1 ? tr("成功") : tr("故障"));
}
