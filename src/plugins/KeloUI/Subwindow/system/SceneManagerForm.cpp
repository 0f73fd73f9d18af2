/*
 * Keeps one transponder scene in step between an INI file, the collection page and the device
 * configuration. The constructor creates the scene folder, and it runs initUI now and again each
 * time the device settings finish loading. initUI adds one value row per band channel, takes the
 * current values from the collection page and the protocol, and shows them. Reading a file checks
 * it, then sends the delay, the Doppler shift and the collection values, and makes them the
 * reference. Saving writes the current values and makes them the reference. updateShowInfo
 * compares current against reference to decide what the file label says.
 */
#include "SceneManagerForm.h"
#include "ui_SceneManagerForm.h"

#include "SceneValues.h"

#include <DialogSeam.h>
#include <FolderOpener.h>
#include <RecordText.h>
#include <StandardMessageBox.h>

#include <AppPaths.h>
#include <ConfigSetting.h>
#include <ProtocolManager.h>

#include <QDebug>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QSettings>
#include <QShowEvent>

namespace {
// Compared without case on save, so "a.INI" is kept and "scene" becomes "scene.ini".
const QString kSuffix = QStringLiteral("ini");

quint32 readUInt(const QSettings& s, const QString& key)
{
    // A missing key or a text that is no number reads as 0.
    return s.value(key).toString().toUInt();
}

// The object name is how initUI and updateShowInfo find a row again through findChild.
QLabel* label(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
} // namespace

SceneManagerForm::SceneManagerForm(SceneValues* collection, QWidget* parent)
    : QWidget(parent)
    , m_collect(collection)
    , ui(new Ui::SceneManagerForm)
{
    ui->setupUi(this);
    // Read once here; mode 1 makes updateShowInfo scale the delay by 100/6.
    m_transportMode = ConfigSetting::instance()->GetInit(ConfigKey::TransportMode).toUInt();
    // initUI may run several times; it only adds the rows that are missing.
    connect(ProtocolManager::instance(), &ProtocolManager::GetDeviceSettingsFinished, this, &SceneManagerForm::initUI);
    // The folder is created here so that the file dialogs and the open-folder button have
    // somewhere to go.
    m_folder = QDir(QDir(AppPaths::applicationDir() + QStringLiteral("/../TransScene")).absolutePath());
    if (!m_folder.exists())
        m_folder.mkpath(m_folder.absolutePath());
    initUI();
}

SceneManagerForm::~SceneManagerForm()
{
    delete ui;
}

void SceneManagerForm::initUI()
{
    const int channels = ProtocolManager::instance()->deviceInfo().ChannelNum;
    // A channel count of 0 means the device info is not known yet. m_initialised stays false, so
    // showEvent does nothing until a later call succeeds.
    if (channels == 0)
        return;
    ui->label_savePath->setText(m_folder.absolutePath());
    // Rows once per channel count reached: a second run only adds what is missing.
    QLabel* previous = findChild<QLabel*>(QStringLiteral("label_show_freq_1"));
    for (int i = 2; i <= channels; ++i) {
        auto* existing = findChild<QLabel*>(QStringLiteral("label_show_freq_%1").arg(i));
        if (existing) {
            previous = existing;
            continue;
        }
        int row = 0;
        QFormLayout::ItemRole role;
        // Each new row goes right below the one before it. With 3 channels, band 2 follows band
        // 1's row and band 3 follows band 2's.
        ui->formLayout->getWidgetPosition(previous, &row, &role);
        QWidget* box = ui->formLayout->parentWidget();
        auto* value = label(QStringLiteral("--"), QStringLiteral("label_show_freq_%1").arg(i), box);
        ui->formLayout->insertRow(row + 1, label(tr("频段%1：").arg(i), QStringLiteral("label_freq_%1").arg(i), box),
                                  value);
        previous = value;
    }
    // qMax keeps the count from shrinking, so rows made for a larger count are still updated.
    m_channels = qMax(m_channels, channels);
    m_initialised = true;
    readCurrentConfig();
    updateShowInfo();
}

void SceneManagerForm::readCurrentConfig()
{
    // With no collection page, the bands, bit width and attenuation keep their earlier values.
    if (m_collect)
        m_collect->getSceneConfig(&m_current.bands, &m_current.bit, &m_current.atten);
    ProtocolManager* protocol = ProtocolManager::instance();
    m_current.delay = quint32(protocol->GetTranspondDelay(false));
    m_current.doppler = protocol->GetDopplerValue(false);
}

void SceneManagerForm::updateShowInfo()
{
    ProtocolManager* protocol = ProtocolManager::instance();
    for (int i = 1; i <= m_channels; ++i) {
        auto* shown = findChild<QLabel*>(QStringLiteral("label_show_freq_%1").arg(i));
        if (!shown)
            continue;
        // Bands past the shown rows are not displayed; rows past the known bands show "--".
        if (i <= m_current.bands.size()) {
            const quint32 band = m_current.bands.at(i - 1);
            shown->setText(protocol->freqBands.contains(band) ? protocol->freqBands.value(band).name
                                                              : QString::number(band));
        } else {
            shown->setText(QStringLiteral("--"));
        }
    }
    // The range check comes before the uchar key is used, so a bit of 260 cannot look up code 4.
    const uchar bit = uchar(m_current.bit);
    ui->label_show_bit->setText(m_current.bit >= 0 && m_current.bit < 256 && protocol->bitNames.contains(bit)
                                    ? protocol->bitNames.value(bit)
                                    : QString::number(m_current.bit) + QStringLiteral(" bit"));
    ui->label_show_atten->setText(QString::number(m_current.atten) + QStringLiteral(" dB"));
    // Example: in mode 1, delay 60 gives 1000 ns, shown as "1.00 μs"; in mode 0 the same delay
    // shows "60.00 ns".
    double v = m_current.delay;
    if (m_transportMode == 1)
        v = m_current.delay * 100.0 / 6.0;
    QString unit = QStringLiteral("ns");
    if (v >= 1000) {
        v /= 1000;
        unit = QStringLiteral("μs");
        if (v >= 1000) {
            v /= 1000;
            unit = QStringLiteral("ms");
        }
    }
    ui->label_show_delay->setText(QStringLiteral("%1 %2").arg(QString::number(v, 'f', 2), unit));
    // The file keeps the Doppler shift's 32 bits unsigned; the shift itself is signed.
    ui->label_show_dpl->setText(QString::number(qint32(m_current.doppler)) + QStringLiteral(" Hz"));
    // When the values no longer match the reference, the path is cleared. The next update then
    // shows no file, and startLocation falls back to the folder.
    if (m_scenePath.isEmpty()) {
        ui->label_show_file->setText(RecordText::noValue()); // no file, as every other value shows none
    } else if (m_current == m_reference) {
        ui->label_show_file->setText(m_scenePath);
    } else {
        ui->label_show_file->setText(tr("(已修改，需重新读取)") + m_scenePath);
        m_scenePath.clear();
    }
}

void SceneManagerForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_initialised)
        return;
    // The reference is taken from the values shown last, and only while a scene is current.
    if (!m_scenePath.isEmpty())
        m_reference = m_current;
    readCurrentConfig();
    updateShowInfo();
}

void SceneManagerForm::on_pushButton_clicked()
{
    FolderOpener::open(this, m_folder.absolutePath());
}

QString SceneManagerForm::startLocation() const
{
    return m_scenePath.isEmpty() ? m_folder.absolutePath() : m_scenePath;
}

QString SceneManagerForm::filter()
{
    return tr("配置文件(*.ini);;");
}

void SceneManagerForm::message(bool critical, const QString& title, const QString& text)
{
    // Through the common message queue, so the main window dims behind it as behind any other.
    StandardMessageBox::tell(this, critical ? QMessageBox::Critical : QMessageBox::Information, title, text);
}

void SceneManagerForm::on_pushButton_read_clicked()
{
    const QString path = DialogSeam::openFileName(this, tr("选择要读取的场景配置文件"), startLocation(), filter());
    if (path.isEmpty())
        return;
    QSettings file(path, QSettings::IniFormat);
    Values read;
    // The count comes from the file; no more bands are read than any page could hold.
    const quint32 count = qMin<quint32>(readUInt(file, QStringLiteral("Freq/Count")), kMaxBands);
    for (quint32 i = 1; i <= count; ++i)
        read.bands << readUInt(file, QStringLiteral("Freq/Freq%1").arg(i));
    read.bit = int(readUInt(file, QStringLiteral("Bit/value")));
    read.delay = readUInt(file, QStringLiteral("Trans/delay"));
    read.doppler = readUInt(file, QStringLiteral("Trans/doppler"));
    read.atten = int(readUInt(file, QStringLiteral("Attenuation/value")));
    // The file is refused before anything is sent or applied, so the page and the device are left
    // as they were.
    if (read.bit == 0 || read.bands.isEmpty()) {
        message(true, tr("读取失败"), tr("文件信息有误"));
        return;
    }
    m_current = read;
    // One write of the device configuration is open at a time: the Doppler shift follows once the
    // delay's has ended.
    const quint32 doppler = read.doppler;
    // The Doppler value is captured by value. It goes out only after the delay's write has ended
    // without a link cut.
    ProtocolManager::instance()->SetTranspondDelay(int(read.delay), ReplyOwner(this, [doppler](const ReplyNotice& n) {
                                                       if (n.ended() && !n.cut())
                                                           ProtocolManager::instance()->SetDopplerValue(doppler);
                                                   }));
    // The collection page takes the scene at once, without waiting for the device writes' answers.
    if (m_collect)
        m_collect->applySceneConfig(read.bands, read.bit, read.atten);
    m_scenePath = path;
    // Setting the reference equal to the current values makes updateShowInfo show the path.
    m_reference = m_current;
    updateShowInfo();
}

void SceneManagerForm::on_pushButton_save_clicked()
{
    QString path = DialogSeam::saveFileName(this, tr("选择保存场景配置路径"), startLocation(), filter());
    if (path.isEmpty())
        return;
    // The dialog offers "*.ini" but does not add it everywhere; loading lists scenes by it.
    if (QFileInfo(path).suffix().compare(kSuffix, Qt::CaseInsensitive) != 0) {
        path += QLatin1Char('.') + kSuffix;
        // The dialog asked about the name as typed, not about the scene this name now covers.
        if (QFileInfo::exists(path)
            && StandardMessageBox::ask(this, QMessageBox::Question, tr("保存场景"),
                                       tr("%1 已存在，是否覆盖?").arg(QDir::toNativeSeparators(path)),
                                       {QMessageBox::Yes, QMessageBox::No}, 1, 1)
                   != 0)
            return;
    }
    qDebug() << Q_FUNC_INFO << path;
    bool saved = false;
    {
        QSettings file(path, QSettings::IniFormat);
        // The count written is the full band list; reading back clamps it to kMaxBands.
        file.setValue(QStringLiteral("Freq/Count"), m_current.bands.size());
        for (int i = 0; i < m_current.bands.size(); ++i)
            file.setValue(QStringLiteral("Freq/Freq%1").arg(i + 1), m_current.bands.at(i));
        file.setValue(QStringLiteral("Bit/value"), m_current.bit);
        file.setValue(QStringLiteral("Trans/delay"), m_current.delay);
        file.setValue(QStringLiteral("Trans/doppler"), m_current.doppler);
        file.setValue(QStringLiteral("Attenuation/value"), m_current.atten);
        file.sync();
        // A file that exists may still hold the old scene: only the status tells a failed write.
        saved = file.status() == QSettings::NoError;
    }
    if (saved && QFileInfo::exists(path)) {
        m_scenePath = path;
        m_reference = m_current;
        updateShowInfo();
        message(false, tr("保存成功"), path);
    } else {
        message(true, tr("保存失败"), tr("请检查是否有权限"));
    }
}
