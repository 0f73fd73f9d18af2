/*
 * Fills the device information page and runs the firmware update flow. Each device info report
 * from ProtocolManager sets the serial, software version and board count, and caches the per-card
 * text that the hardware button shows later. An update file comes by drop or from the browse
 * dialog and goes through CheckUpdateFile, which checks it, hands it to UpdateTransport and labels
 * its type. The update button then starts the upload and stays off until the transport reports a
 * result. The build date and the full-version setting are read once, at construction.
 */
#include "DeviceAbout.h"
#include "ui_DeviceAbout.h"

#include "DialogSeam.h"
#include "MessageDialog.h"
#include "SimpleDropEvent.h"
#include "SimpleMouseEvent.h"
#include "SystemLog.h"
#include "SystemSet2.h"

#include <AppPaths.h>
#include <ConfigSetting.h>
#include <ProtocolManager.h>
#include <UpdateTransport.h>

#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QMouseEvent>

namespace {
// The dialog's message types as the plain ints that ShowMessage takes in this file.
constexpr int kError = int(MessageDialog::MessageType::Error);
constexpr int kWarning = int(MessageDialog::MessageType::Warning);
constexpr int kInformation = int(MessageDialog::MessageType::Information);

// True only for a non-empty path that ends in .zip in any letter case and names an existing
// regular file.
bool isZipPath(const QString& path)
{
    return !path.isEmpty() && path.toLower().endsWith(QLatin1String(".zip")) && QFileInfo(path).isFile();
}

// Pads to at least two digits in the given base: 7 gives "07", and 11 in base 16 gives "0b".
QString two(quint32 v, int base = 10)
{
    return QStringLiteral("%1").arg(v, 2, base, QLatin1Char('0'));
}
} // namespace

QDate DeviceAbout::parseBuildDate(const char* compilerDate)
{
    QString text = QString::fromLatin1(compilerDate);
    // A day below 10 comes padded with a blank ("Aug  1 2025").
    text.replace(QStringLiteral("  "), QStringLiteral(" 0"));
    // The English locale lets the month abbreviation parse whatever the system language is; text
    // that does not match gives an invalid QDate.
    return QLocale(QLocale::English).toDate(text, QStringLiteral("MMM dd yyyy"));
}

QString DeviceAbout::GetBuildVersion()
{
    // Computed on the first call only; an unparsable date gives an empty string here.
    static const QString version = parseBuildDate(__DATE__).toString(QStringLiteral("yyyyMMdd"));
    return version;
}

QDateTime DeviceAbout::GetBuildDateTime()
{
    // Same padding as parseBuildDate, then the time is appended with no gap, which is why the
    // format runs yyyy straight into hh.
    QString text = QString::fromLatin1(__DATE__);
    text.replace(QStringLiteral("  "), QStringLiteral(" 0"));
    text += QString::fromLatin1(__TIME__);
    return QLocale(QLocale::English).toDateTime(text, QStringLiteral("MMM dd yyyyhh:mm:ss"));
}

QString DeviceAbout::softwareVersionText(const DeviceInfo& info, bool full)
{
    // Example: major 2, minor 3, build 5, revision 41 gives "VA.2.3.05" short and "VA.2.3.05.41"
    // full.
    const QString base = QStringLiteral("VA.%1.%2.%3")
                             .arg(quint8(info.SoftMajor))
                             .arg(quint8(info.SoftMinor))
                             .arg(two(quint16(info.SoftBuild)));
    return full ? base + QStringLiteral(".%1").arg(quint32(info.SoftRevision)) : base;
}

QString DeviceAbout::pcVersionText(const QString& buildDate, bool full)
{
    // The PC side's number is fixed in code; only the full form adds the build date, as
    // "VB.1.2.11.<yyyyMMdd>".
    const QString base = QStringLiteral("VB.%1.%2.%3").arg(1).arg(2).arg(two(11));
    return full ? base + QLatin1Char('.') + buildDate : base;
}

QString DeviceAbout::cardVersionText(const DeviceInfo& info, bool full)
{
    QString text;
    int number = 0;
    // One block per board, numbered from 1 in list order; no boards give an empty string, which
    // the hardware button treats as nothing reported.
    for (const DeviceBoardInfo& b : info.Boards) {
        ++number;
        // The hardware word prints its low 16 bits first and then the high 16, in hex: 0x00020001
        // reads "V1.2".
        const quint32 hw = quint32(b.HardwareVersion);
        QString soft =
            tr("软件版本:VA.%1.%2.%3").arg(quint8(b.SoftMajor)).arg(quint8(b.SoftMinor)).arg(two(quint16(b.SoftBuild)));
        // FPGA parts are hex, unlike the decimal software parts: a minor of 10 shows as "a".
        QString fpga = QStringLiteral("FPGA:VA.%1.%2.%3")
                           .arg(quint8(b.FpgaMajor), 0, 16)
                           .arg(quint8(b.FpgaMinor), 0, 16)
                           .arg(two(quint16(b.FpgaBuild), 16));
        if (full) {
            soft += QStringLiteral(".%1").arg(quint32(b.SoftRevision));
            fpga += QStringLiteral(".%1").arg(quint32(b.FpgaRevision), 0, 16);
        }
        // Lines end in CRLF and each block ends with a blank line, which the hardware button trims
        // off the end.
        text += tr("[采集卡 %1]").arg(number) + QStringLiteral("\r\n")
              + tr("硬件版本:V%1.%2").arg(hw & 0xFFFF, 0, 16).arg(hw >> 16, 0, 16) + QStringLiteral("\r\n") + soft
              + QStringLiteral("\r\n") + fpga + QStringLiteral("\r\n\r\n");
    }
    return text;
}

DeviceAbout::DeviceAbout(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DeviceAbout)
{
    ui->setupUi(this);
    // Parentless here; placing it in the page's layout gives it this page as parent.
    m_log = new SystemLog(nullptr);
    ui->gridLayout_runlog->addWidget(m_log);
    connect(ProtocolManager::instance(), &ProtocolManager::SetIPSuccess, m_log, &SystemLog::slot_SetIP);
    connect(ProtocolManager::instance(), &ProtocolManager::SetCustomFreq, m_log, &SystemLog::slot_SetCustomFreq);
    // Its constructor makes the system's first connection.
    m_systemSet = new SystemSet2(nullptr);
    ui->gridLayout_systemset2->addWidget(m_systemSet);

    // Every device info report refreshes the labels and the cached card text.
    connect(ProtocolManager::instance(), &ProtocolManager::UpdateDeviceInfo, this,
            &DeviceAbout::slot_update_device_info);

    const QString buildDate = GetBuildVersion();
    // Read once: changing ShowFullVersion afterwards changes no text until a new page is built.
    m_fullVersion = ConfigSetting::instance()->GetInit(ConfigKey::ShowFullVersion).toBool();
    qDebug() << "showFullVersion" << (m_fullVersion ? "true" : "false");
    ui->label_Pc_Version->setText(pcVersionText(buildDate, m_fullVersion));

    // Only the first dropped path is checked; the callback's owner is this page, hence the cast.
    auto* drop = new SimpleDropEvent(ui->lineEdit_update_file, this, [](QObject* owner, const QStringList& paths) {
        if (!paths.isEmpty())
            static_cast<DeviceAbout*>(owner)->CheckUpdateFile(paths.first());
    });
    ui->lineEdit_update_file->setAcceptDrops(true);
    ui->lineEdit_update_file->installEventFilter(drop);
    // A double-click on the control version label queries the plugin version; the filter is then
    // parented to that label, so it lives as long as the label.
    auto* mouse = new SimpleMouseEvent(this, [](QObject* owner, const QMouseEvent& event) {
        static_cast<DeviceAbout*>(owner)->QueryServerPluginVersion(event);
    });
    mouse->setParent(ui->label_controlver);
    ui->label_controlver->installEventFilter(mouse);

    UpdateTransport* update = UpdateTransport::instance();
    connect(update, &UpdateTransport::ftpTransportResult, this, &DeviceAbout::UpdateTransportResult);
    connect(update, &UpdateTransport::ftpTransportProgress, this, &DeviceAbout::UpdateTransportProgress);

    ui->groupBox_update->hide();
}

DeviceAbout::~DeviceAbout()
{
    delete ui;
}

void DeviceAbout::slot_update_device_info(DeviceInfo device_info)
{
    // The serial comes from ProtocolManager's stored info, not the argument; qstrnlen caps the
    // read at the array size, so an id that fills every byte with no terminator still converts.
    const DeviceInfo last = ProtocolManager::instance()->deviceInfo();
    ui->label_DeviceSN->setText(QString::fromLatin1(last.DeviceId, int(qstrnlen(last.DeviceId, sizeof last.DeviceId))));
    ui->label_Soft_Version->setText(softwareVersionText(device_info, m_fullVersion));
    ui->label_BoardCount->setText(QString::number(device_info.ChannelNum));
    // Kept for the hardware button rather than shown in a label.
    m_cardVersions = cardVersionText(device_info, m_fullVersion);
}

void DeviceAbout::on_pushButton_showHardVer_clicked()
{
    // Nothing reported yet: say why rather than show an empty box.
    QString text = m_cardVersions;
    if (text.isEmpty())
        text = ProtocolManager::instance()->isConnected() ? tr("设备尚未上报采集卡版本")
                                                          : tr("设备未连接，尚无采集卡版本信息");
    // The blank line after the last card would only add an empty band above the button.
    MessageDialog::ShowMessage(tr("硬件版本信息"), text.trimmed(), kInformation);
}

void DeviceAbout::QueryServerPluginVersion(const QMouseEvent& event)
{
    // Single clicks and other buttons pass with no effect.
    if (event.type() != QEvent::MouseButtonDblClick || event.button() != Qt::LeftButton)
        return;
    // Offline the request would go nowhere: say so rather than do nothing.
    if (!ProtocolManager::instance()->isConnected()) {
        MessageDialog::ShowMessage(tr("插件版本"), tr("设备未连接，无法查询插件版本"), kWarning);
        return;
    }
    qDebug() << "查询服务端插件版本";
    ProtocolManager::instance()->GetServerPluginVersion();
}

void DeviceAbout::on_pushButton_update_browser_file_clicked()
{
    const QString name =
        DialogSeam::openFileName(this, tr("选择一个更新ZIP包"), AppPaths::applicationDir(), tr("ZIP压缩包(*.zip)"));
    // A cancelled dialog returns an empty name, which fails here silently, unlike a dropped
    // non-zip file, which CheckUpdateFile warns about.
    if (isZipPath(name))
        CheckUpdateFile(name);
}

void DeviceAbout::warnInvalidPackage()
{
    MessageDialog::ShowMessage(tr("无效的更新包"), tr("请选择正确ZIP格式的更新包"), kWarning);
}

void DeviceAbout::CheckUpdateFile(QString path)
{
    // A bad path also empties the field, so no earlier path stays next to the warning.
    if (!isZipPath(path)) {
        warnInvalidPackage();
        ui->lineEdit_update_file->clear();
        return;
    }
    ui->lineEdit_update_file->setText(path);
    ShowUpdatePackageInfo();
}

void DeviceAbout::ShowUpdatePackageInfo()
{
    UpdateTransport* update = UpdateTransport::instance();
    // UpdateTransport reads the package; a refusal leaves the update button off, so an unread
    // package cannot be uploaded.
    if (!update->SetUpdateFile(ui->lineEdit_update_file->text())) {
        warnInvalidPackage();
        ui->pushButton_update->setEnabled(false);
        return;
    }
    // Empty when the package has a script; otherwise a note appended to the type label.
    const QString script = update->getHaveShell() ? QString() : tr("(无脚本)");
    switch (update->getFileType()) {
    case 1:
        ui->label_updatetype->setText(tr("控制卡更新包%1").arg(script));
        break;
    case 2:
        ui->label_updatetype->setText(tr("前面板更新包%1").arg(script));
        break;
    case 3:
        ui->label_updatetype->setText(tr("采集卡更新包%1").arg(script));
        break;
    // Other type values leave the label's earlier text in place.
    default:
        break;
    }
    ui->pushButton_update->setEnabled(true);
}

void DeviceAbout::on_pushButton_update_clicked()
{
    // Checked again at the click, since the file may have gone after it was chosen.
    if (!QFileInfo(ui->lineEdit_update_file->text()).isFile()) {
        MessageDialog::ShowMessage(tr("无效的更新包"), tr("打开更新ZIP包失败"), kError);
        return;
    }
    // false means the upload did not start, so the button stays on for another try.
    if (!UpdateTransport::instance()->UploadUpdateFile()) {
        MessageDialog::ShowMessage(tr("上传结果"), tr("发送更新包失败"), kError);
        return;
    }
    // One upload at a time: the button comes back with the result.
    ui->pushButton_update->setEnabled(false);
}

void DeviceAbout::UpdateTransportProgress(qint64 bytesSent, qint64 bytesTotal)
{
    if (bytesTotal <= 0)
        return;
    // Percent sent: 512 of 2048 bytes gives 25; the guard above keeps a zero total from dividing.
    ui->progressBar->setValue(int(bytesSent * 100 / bytesTotal));
}

void DeviceAbout::UpdateTransportResult(bool ret)
{
    // Re-enabled on either outcome, so a failed upload can be tried again.
    ui->pushButton_update->setEnabled(true);
    if (ret)
        MessageDialog::ShowMessage(tr("上传结果"), tr("发送更新包成功，等待设备更新"), kInformation);
    else
        MessageDialog::ShowMessage(tr("上传结果"), tr("发送更新包失败"), kError);
}
