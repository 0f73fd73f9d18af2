/*
 * Runs the window that turns one sample file per collection card into a local record. Files come
 * in by drop or dialog through HandleFileList, which checks each with ImportFileCheck and gives
 * its row a card combo and band combos. Changes to the bit width, the single-channel box or a
 * row's card re-run evaluateBandSlots, which switches band slots on or off. The add button checks
 * the rows into m_record, moves the number to a free one, asks about the originals and starts the
 * RecordImportCopy thread while setCopying locks the form. CopyResult then reports, resets and
 * closes.
 */
#include "RecordImport.h"

#include "ImportFileCheck.h"
#include "RecordBands.h"
#include "RecordText.h"
#include "ui_RecordImport.h"

#include "RecordImportCopy.h"

#include <DialogSeam.h>
#include <SimpleDropEvent.h>
#include <SizeText.h>
#include <StandardMessageBox.h>
#include <StyleSheetLoader.h>
#include <WindowRequests.h>

#include <ConfigSetting.h>
#include <LocalRecordStore.h>
#include <ProtocolManager.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QShortcut>
#include <QStorageInfo>
#include <QTableWidget>
#include <QTimerEvent>

#include <utility>

namespace {
// Sizes are counted in MiB, and a record's size is a whole number of them.
constexpr qint64 kMiB = 1024 * 1024;
// Cards whose use the adding step tracks.
constexpr int kTrackedCards = 8;

// Set only through setFreeSpaceForTest. While it holds a function, freeBytes asks it instead of
// the volume.
RecordImport::FreeSpace& freeSpace()
{
    static RecordImport::FreeSpace f;
    return f;
}

// Returns -1 when the volume cannot be read. checkRecordParam counts that as no free MiB, so the
// import is refused for lack of space.
qint64 freeBytes(const QString& path)
{
    if (freeSpace())
        return freeSpace()(path);
    const QStorageInfo volume(path);
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

// Uses the same format as the start-time field in showNameTick, so a number typed as the name
// shows the moment it stands for.
QString nameTime(quint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyyMMddhhmmss"));
}
} // namespace

RecordImport* RecordImport::Instance()
{
    // Built on first use with no parent and never deleted here, so the same window, with its list
    // and settings, is reused each time.
    static RecordImport* window = new RecordImport(nullptr);
    return window;
}

void RecordImport::setFreeSpaceForTest(FreeSpace f)
{
    freeSpace() = std::move(f);
}

RecordImport::RecordImport(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::RecordImport)
    , m_copy(std::make_unique<RecordImportCopy>())
    , m_frame(this, FramelessHelper::PlainWindow)
{
    ui->setupUi(this);
    ui->label_9->setPixmap(
        QPixmap(QStringLiteral(":/icon/icon/Lumen.png")).scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_frame.setDragArea(ui->widget_top);
    // A frameless window has no title bar to close it from the keyboard: Escape does what its close button does,
    // though not while a copy runs, when a stray key would leave the import unwatched.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        // The form is disabled while the import question is open, and Escape is ignored then too.
        if (ui->BackgroundWidget->isEnabled() && !m_copying)
            ui->toolButton->click();
    });
    // Modal for the whole application: other windows take no input while this one is shown.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAttribute(Qt::WA_TranslucentBackground, true);

    connect(ProtocolManager::instance(), &ProtocolManager::GetDeviceSettingsFinished, this,
            &RecordImport::slot_GetDeviceSettingsFinished);
    // Fills the bit widths, the counts and the table header at once from whatever device
    // information is already held, rather than waiting for the next settings signal.
    slot_GetDeviceSettingsFinished();

    m_singleChannel = ConfigSetting::instance()->GetInit(ConfigKey::DebugSingleChannel).toBool();
    ui->widget_single->setVisible(m_singleChannel);
    ui->widget_single->setEnabled(m_singleChannel);
    // The start time and the file size are derived, from the name and from the rows, and are never
    // typed.
    ui->lineEdit_start_time->setEnabled(false);
    ui->lineEdit_file_size->setEnabled(false);

    ui->tableWidget->setDragDropMode(QAbstractItemView::DropOnly);
    ui->tableWidget->setAcceptDrops(true);
    // The drop handler gets this window as owner and hands each drop's paths to HandleFileList,
    // the same path the file dialog takes.
    auto* drop = new SimpleDropEvent(ui->tableWidget, this, [](QObject* owner, const QStringList& paths) {
        static_cast<RecordImport*>(owner)->HandleFileList(paths);
    });
    // Drops arrive at the viewport of an item view.
    ui->tableWidget->viewport()->installEventFilter(drop);
    ui->tableWidget->installEventFilter(drop);

    LoadStyleSheet(QStringLiteral("silvery.css"));
    // Automatic naming is on from the start.
    StartNameTimer();

    connect(m_copy.get(), &RecordImportCopy::ProcessUpdate, this, &RecordImport::ProcessUpdate);
    connect(m_copy.get(), &RecordImportCopy::CopyResult, this, &RecordImport::CopyResult);
}

RecordImportCopy& RecordImport::copyJob()
{
    return *m_copy;
}

RecordImport::~RecordImport()
{
    delete ui;
}

void RecordImport::LoadStyleSheet(const QString& name)
{
    StyleSheetLoader::apply(this, name);
}

QString RecordImport::sizeText(qint64 bytes)
{
    return ImportFileCheck::sizeText(bytes);
}

// The factor depends on the configuration mode, and in isFbs mode also on the bit width. Example:
// factor 60, bit 16, 8 channels and 2 cards give 60*16*8/4 = 1920, or 960 per card; 4000 MiB is
// 2000 per card, and (2000+959)/960 = 3 seconds. No cards, or a rate of 0 (zero bit width or
// channels, or a product smaller than the card count), gives -1.
qint64 RecordImport::durationSeconds(quint64 totalMiB, int bit, int channels, int cards, const QString& configMode)
{
    int factor = 60;
    if (ConfigSetting::isLeo(configMode))
        factor = 300;
    else if (ConfigSetting::isFbs(configMode))
        factor = bit > 15 ? 150 : 300;
    if (cards <= 0)
        return -1;
    const quint64 perCard = quint64(((qint64(factor) * bit * channels) / 4)) / quint64(cards);
    if (perCard == 0 || qint64(perCard) < 0)
        return -1;
    // Data that lasts part of a second lasts a second, not none.
    const quint64 perCardMiB = totalMiB / quint64(cards);
    return qint64((perCardMiB + perCard - 1) / perCard);
}

// Runs on every settings reply and once from the constructor. When both counts are known the rows
// are dropped, because their band columns must follow the new layout. When either count is 0, the
// earlier header and rows stay.
void RecordImport::slot_GetDeviceSettingsFinished()
{
    ProtocolManager* pm = ProtocolManager::instance();
    ui->comboBox_bitwide->clear();
    for (auto it = pm->bitNames.cbegin(); it != pm->bitNames.cend(); ++it)
        ui->comboBox_bitwide->addItem(it.value(), int(it.key()));

    const DeviceInfo info = pm->deviceInfo();
    m_channels = info.ChannelNum;
    m_cards = info.BoardNum;
    if (m_channels != 0 && m_cards != 0) {
        m_bandsPerCard = m_channels / m_cards;
        // Example: 10 channels on 4 cards give 2 bands per card and 4 per file, because card 0's
        // file carries the 2 left over. The table then has 3 fixed columns and 4 band columns.
        m_bandsPerFile = m_channels / m_cards + m_channels % m_cards;
        ui->tableWidget->setRowCount(0);
        QStringList headers{tr("文件路径"), tr("文件大小"), tr("采集卡")};
        // A single band column is titled without a number.
        if (m_bandsPerFile == 1) {
            headers << tr("信号频段");
        } else {
            for (int i = 1; i <= m_bandsPerFile; ++i)
                headers << tr("信号频段%1").arg(i);
        }
        ui->tableWidget->setColumnCount(headers.size());
        ui->tableWidget->setHorizontalHeaderLabels(headers);
    }
    // The counts stay known after a drop; before the first connection the window says why it
    // cannot import rather than refusing every file for another reason.
    ui->label_8->setText(m_cards != 0 ? tr("记录数据文件列表(拖入或浏览文件)") : ImportFileCheck::cardsUnknown());
    ui->pushButton_add->setEnabled(m_cards != 0);
    ui->lineEdit_bandwidth->setText(QString::number(pm->GetBandwidth(true)));
    const bool bandwidth = pm->IsBandwidthEnable();
    ui->lineEdit_bandwidth->setVisible(bandwidth);
    ui->label_bandwidth->setVisible(bandwidth);
    // Column widths depend on m_bandsPerFile, so they are reset to follow the rebuilt header.
    setColumnWidths();
}

void RecordImport::setColumnWidths()
{
    // The path column takes a third of the window, and the band columns share another third. With
    // no band columns yet, only the path width is set.
    ui->tableWidget->setColumnWidth(PathColumn, width() / 3);
    if (m_bandsPerFile > 0) {
        for (int i = 0; i < m_bandsPerFile; ++i)
            ui->tableWidget->setColumnWidth(FirstBandColumn + i, width() / 3 / m_bandsPerFile);
    }
}

void RecordImport::fail(const QString& title, const QString& text)
{
    StandardMessageBox::ask(this, QMessageBox::Critical, title, text, {QMessageBox::Ok});
}

bool RecordImport::currentBitIsSingle() const
{
    // False when the combo is empty (index -1), or when its bit is not in singleBits.
    const int bit = ui->comboBox_bitwide->currentData().toInt();
    return ui->comboBox_bitwide->currentIndex() >= 0 && ProtocolManager::instance()->singleBits.contains(uchar(bit));
}

int RecordImport::rowCard(int row) const
{
    // Returns -1 for a row with no card combo, a value that no card number matches.
    auto* combo = qobject_cast<QComboBox*>(ui->tableWidget->cellWidget(row, CardColumn));
    return combo ? combo->currentData().toInt() : -1;
}

QComboBox* RecordImport::bandCombo(int row, int slot) const
{
    return qobject_cast<QComboBox*>(ui->tableWidget->cellWidget(row, FirstBandColumn + slot));
}

void RecordImport::switchOff(QComboBox* combo)
{
    // The -1 item is added once, at the end, so repeated calls do not stack it and switchOn can
    // find it.
    if (combo->count() == 0 || combo->itemData(combo->count() - 1).toInt() != -1)
        combo->addItem(QStringLiteral("NONE"), -1);
    combo->setCurrentIndex(combo->count() - 1);
    combo->setEnabled(false);
}

void RecordImport::switchOn(QComboBox* combo, bool selectFirstAlways)
{
    // Only a combo that was switched off loses its -1 item and goes back to the first band. An
    // enabled combo keeps its choice unless selectFirstAlways asks for the first band.
    if (combo->count() > 0 && combo->itemData(combo->count() - 1).toInt() == -1) {
        combo->removeItem(combo->count() - 1);
        combo->setCurrentIndex(0);
    } else if (selectFirstAlways) {
        combo->setCurrentIndex(0);
    }
    combo->setEnabled(true);
}

void RecordImport::HandleFileList(QStringList files)
{
    // One message for one adding, a line for each file refused.
    QStringList refused;
    // Each file is checked against the rows already in the table, including those added earlier in
    // this loop, so two equal paths in one drop are caught.
    for (const QString& f : files) {
        const QString why = AddDataFile(f);
        if (!why.isEmpty())
            refused << why;
    }
    // Totals are recomputed once, after all the files, not once per file.
    UpdateRecordInfo();
    // A size that says what is cut is read whole.
    ui->tableWidget->resizeColumnToContents(SizeColumn);
    if (!refused.isEmpty())
        fail(tr("添加数据文件失败"), ImportFileCheck::refusedText(refused));
}

QString RecordImport::AddDataFile(const QString& path)
{
    const QFileInfo info(path);
    ImportFileCheck::File file;
    file.path = path;
    file.exists = info.exists();
    // Readability is tested by opening the file, and QFile closes it when f goes out of scope. A
    // missing file keeps readable true and bytes 0, but exists is tested first.
    if (file.exists) {
        QFile f(path);
        file.readable = f.open(QIODevice::ReadOnly);
        file.bytes = info.size();
    }
    QVector<ImportFileCheck::File> listed;
    // used marks which of cards 0 to 7 are already chosen in the list; cards beyond 7 are not
    // tracked.
    bool used[kTrackedCards] = {};
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        ImportFileCheck::File other;
        other.path = ui->tableWidget->item(row, PathColumn)->text();
        other.bytes = ui->tableWidget->item(row, SizeColumn)->data(kBytesRole).toLongLong();
        listed << other;
        const int card = rowCard(row);
        if (card >= 0 && card < kTrackedCards)
            used[card] = true;
    }
    // The size test compares the exact byte counts kept under kBytesRole, not the shown text.
    const QString refusal = ImportFileCheck::refusal(file, listed, m_cards);
    if (!refusal.isEmpty())
        return refusal;
    const qint64 bytes = file.bytes;
    // The whole MiB this file gives the record; the rest of the file is cut.
    const uint mib = uint(quint64(bytes) / quint64(kMiB));

    auto* cards = new QComboBox;
    for (int i = 0; i < m_cards; ++i)
        cards->addItem(QString::number(i + 1), i);
    // Card 0 is chosen unless taken; otherwise the lowest untaken card up to the last tracked one,
    // and 0 again if all are taken. Example: 4 cards with rows on 0 and 1 gives card 2.
    int chosen = 0;
    if (used[0]) {
        for (int i = 1; i <= qMin(m_cards - 1, kTrackedCards - 1); ++i) {
            if (!used[i]) {
                chosen = i;
                break;
            }
        }
    }
    cards->setCurrentIndex(chosen);

    const int row = ui->tableWidget->rowCount();
    ui->tableWidget->insertRow(row);
    auto* pathItem = new QTableWidgetItem(path);
    // The path and size cells are not editable; the card and band cells are combo widgets.
    pathItem->setFlags(Qt::ItemIsSelectable);
    ui->tableWidget->setItem(row, PathColumn, pathItem);
    // What of the file goes into the record can be read off the list before anything is copied.
    auto* sizeItem = new QTableWidgetItem(ImportFileCheck::listedText(bytes));
    sizeItem->setToolTip(sizeItem->text());
    sizeItem->setFlags(Qt::ItemIsSelectable);
    // UserRole holds the whole MiB that the totals add up. kBytesRole holds the exact size that
    // the next refusal check reads.
    sizeItem->setData(Qt::UserRole, mib);
    sizeItem->setData(kBytesRole, bytes);
    ui->tableWidget->setItem(row, SizeColumn, sizeItem);
    ui->tableWidget->setCellWidget(row, CardColumn, cards);
    // The next file dialog opens where this file was found.
    m_lastFolder = info.absolutePath();
    // A card change re-runs the bit-width handler, so this row's band slots follow its new card
    // and the totals refresh.
    connect(cards, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { on_comboBox_bitwide_currentIndexChanged(ui->comboBox_bitwide->currentIndex()); });

    const bool single = currentBitIsSingle();
    const QMap<uint, FreqBand>& table = ProtocolManager::instance()->freqBands;
    for (int slot = 0; slot < m_bandsPerFile; ++slot) {
        auto* bands = new QComboBox;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            bands->addItem(it.value().name, it.key());
        bands->setCurrentIndex(0);
        ui->tableWidget->setCellWidget(row, FirstBandColumn + slot, bands);
        // Slots after the first are off under a single-band bit width. Slots from m_bandsPerCard
        // on are off for any card but 0, whose file alone carries the leftover bands. Example: 2
        // bands per card and 4 per file leave a card-1 row with slots 2 and 3 off.
        if ((slot != 0 && single) || (chosen != 0 && slot >= m_bandsPerCard))
            switchOff(bands);
    }
    return QString();
}

void RecordImport::evaluateBandSlots(bool selectFirstAlways)
{
    // With one band slot per file there is nothing to switch.
    if (m_bandsPerFile <= 1)
        return;
    // Slot 0 is never switched. With one band per file, every later slot is off.
    const bool onePerFile = currentBitIsSingle() || ui->checkBox_singlechannel->isChecked();
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        const int card = rowCard(row);
        for (int slot = 1; slot < m_bandsPerFile; ++slot) {
            QComboBox* combo = bandCombo(row, slot);
            if (!combo)
                continue;
            // slot + 1 > m_bandsPerCard means the slot lies past this card's share; card 0 keeps
            // all of its slots.
            if (onePerFile || (card != 0 && slot + 1 > m_bandsPerCard))
                switchOff(combo);
            else
                switchOn(combo, selectFirstAlways);
        }
    }
}

// A bit-width change keeps each re-enabled slot's choice, while the single-channel toggle below
// puts re-enabled slots on the first band.
void RecordImport::on_comboBox_bitwide_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    evaluateBandSlots(false);
    UpdateRecordInfo();
}

void RecordImport::on_checkBox_singlechannel_toggled(bool checked)
{
    Q_UNUSED(checked)
    evaluateBandSlots(true);
    UpdateRecordInfo();
}

void RecordImport::UpdateRecordInfo()
{
    // An empty list clears the derived fields rather than showing zero.
    if (ui->tableWidget->rowCount() == 0) {
        ui->lineEdit_duration_time->clear();
        ui->lineEdit_bandwidth->clear();
        ui->lineEdit_file_size->clear();
        return;
    }
    quint64 total = 0;
    // Only each row's whole MiB, read from UserRole, are counted.
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row)
        total += ui->tableWidget->item(row, SizeColumn)->data(Qt::UserRole).toUInt();
    // What the record will hold: whole MB of every file (the list says what each leaves out).
    ui->lineEdit_file_size->setText(SizeText::amount(total, SizeText::Unit::MB));
    ui->lineEdit_bandwidth->setText(QString::number(ProtocolManager::instance()->GetBandwidth(true)));
    const int bit = ui->comboBox_bitwide->currentData().toInt();
    const qint64 seconds = durationSeconds(total, bit, m_channels, m_cards, ConfigSetting::instance()->configMode);
    // No rate (no bit width, or too few channels for one): no duration to offer.
    ui->lineEdit_duration_time->setText(seconds < 0 ? QString() : QString::number(seconds));
}

void RecordImport::on_pushButton_2_clicked()
{
    UpdateRecordInfo();
}

void RecordImport::on_pushButton_clicked()
{
    const QString caption = tr("请选择数据文件");
    // The sample files are the person's: the folder of the last one added, else the home folder.
    const QString dir = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    const QStringList files = DialogSeam::openFileNames(this, caption, dir);
    // With no paths, HandleFileList only refreshes the totals.
    HandleFileList(files);
}

void RecordImport::on_pushButton_clean_clicked()
{
    ClearFileTable();
}

void RecordImport::ClearFileTable()
{
    ui->tableWidget->setRowCount(0);
    // The record's size goes back to 0 along with the rows.
    m_record.SetRecordValue(RecordKey::Size, 0);
}

void RecordImport::StartNameTimer()
{
    // At most one timer runs: a second start keeps the one already running.
    if (m_nameTimer == 0)
        m_nameTimer = startTimer(1000, Qt::CoarseTimer);
    // The name field is read-only while the name follows the clock.
    ui->lineEdit_record_name->setEnabled(false);
    // The name is there from the start rather than after the first second.
    showNameTick();
}

void RecordImport::StopNameTimer()
{
    if (m_nameTimer != 0)
        killTimer(m_nameTimer);
    m_nameTimer = 0;
    ui->lineEdit_record_name->setEnabled(true);
}

void RecordImport::showNameTick()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The name is the current time in seconds since the epoch, and the start time is the same
    // moment as text, so nameTime(name) reproduces it.
    ui->lineEdit_record_name->setText(QString::number(quint32(now.toSecsSinceEpoch())));
    ui->lineEdit_start_time->setText(now.toString(QStringLiteral("yyyyMMddhhmmss")));
}

void RecordImport::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class.
    if (event->timerId() == m_nameTimer && m_nameTimer != 0)
        showNameTick();
    else
        QWidget::timerEvent(event);
}

void RecordImport::on_radioButton_manual_toggled(bool checked)
{
    if (checked)
        StopNameTimer();
}

void RecordImport::on_radioButton_auto_toggled(bool checked)
{
    if (checked)
        StartNameTimer();
}

void RecordImport::on_lineEdit_record_name_textChanged(QString text)
{
    // While the clock sets the name, showNameTick has already set the start time, so only a typed
    // name is turned into one. Text that is not a number reads as 0, the epoch.
    if (m_nameTimer != 0)
        return;
    ui->lineEdit_start_time->setText(nameTime(text.toUInt()));
}

bool RecordImport::CheckRecordParam()
{
    // The name checked stays as shown while the import goes on; a refused one lets an automatic
    // name run on, in the mode the person chose.
    pauseAutomaticName();
    if (checkRecordParam())
        return true;
    resumeAutomaticName();
    return false;
}

void RecordImport::pauseAutomaticName()
{
    // Unlike StopNameTimer, this leaves the name field as it is, which is read-only in automatic
    // mode.
    if (m_nameTimer != 0)
        killTimer(m_nameTimer);
    m_nameTimer = 0;
}

void RecordImport::resumeAutomaticName()
{
    // Only automatic mode restarts the clock; a manual name stays as typed.
    if (ui->radioButton_auto->isChecked())
        StartNameTimer();
}

bool RecordImport::checkRecordParam()
{
    bool ok = false;
    const uint name = ui->lineEdit_record_name->text().toUInt(&ok, 10);
    // Text that is not an unsigned decimal number fails ok, and 0 is refused too.
    if (!ok || name == 0) {
        fail(tr("保存失败"), tr("记录编号仅能为纯数字，且不能为 0"));
        return false;
    }
    const QString path = LocalRecordStore::baseFolder();
    const qint64 free = freeBytes(path);
    // A volume that cannot be read counts as 0 MiB free.
    const quint64 freeMiB = free < 0 ? 0 : quint64(free) / quint64(kMiB);

    const int rows = ui->tableWidget->rowCount();
    // One file per card is needed; how files pair with cards is checked further down.
    if (rows != m_cards) {
        fail(tr("导入失败"), tr("数据文件数量需等于采集卡数量（ %1 / %2 ）").arg(rows).arg(m_cards));
        return false;
    }
    m_record.SetRecordValue(RecordKey::Name, name);
    m_record.SetRecordValue(RecordKey::Remark, ui->plainTextEdit_note->toPlainText());
    m_record.SetRecordValue(RecordKey::Bit, ui->comboBox_bitwide->currentData().toInt());
    // The name is taken as seconds since the epoch, so it also serves as the start time.
    m_record.SetRecordValue(RecordKey::StartTime, name);
    // An empty duration field stores 0.
    m_record.SetRecordValue(RecordKey::Duration, ui->lineEdit_duration_time->text().toUInt());
    uint size = 0;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row)
        size += ui->tableWidget->item(row, SizeColumn)->data(Qt::UserRole).toUInt();
    m_record.SetRecordValue(RecordKey::Size, size);
    // Sizes are counted in whole MiB per file: smaller files would make a record of empty data.
    if (size == 0) {
        fail(tr("导入失败"), tr("数据文件小于 1 MB，无法导入"));
        return false;
    }
    // The size must be strictly below the free MiB, so exactly equal space is refused.
    if (quint64(size) >= freeMiB) {
        fail(tr("导入失败"), tr("硬盘剩余空间不足"));
        return false;
    }

    // Example: 2 cards and 6 MiB give 3 MiB per card; cutting stores 4 MiB and padding stores 8.
    // Only Size is changed here.
    const uint perCard = size / uint(m_cards);
    if (perCard % 2 != 0) {
        // Cutting loses the last MB of every card: Return pads instead, which keeps every byte.
        const int answer =
            StandardMessageBox::ask(this, QMessageBox::Question, tr("调整数据大小"),
                                    tr("每块采集卡的数据大小不能为奇数（MB），需要处理成偶数，截断末尾还是末尾补零？"),
                                    {StandardMessageBox::Button(tr("截断末尾"), QMessageBox::AcceptRole),
                                     StandardMessageBox::Button(tr("末尾补零"), QMessageBox::AcceptRole),
                                     StandardMessageBox::Button(tr("取消"), QMessageBox::RejectRole)},
                                    1, 2);
        // With 1 MiB per card, cutting would leave nothing, so that choice fails the check.
        if (answer == 0 && perCard == 1) {
            fail(tr("保存失败"), tr("截断末尾后数据文件为空，请选择末尾补零"));
            return false;
        }
        // Answer 0 cuts, 1 pads, and anything else cancels.
        if (answer == 0)
            m_record.SetRecordValue(RecordKey::Size, (perCard - 1) * uint(m_cards));
        else if (answer == 1)
            m_record.SetRecordValue(RecordKey::Size, (perCard + 1) * uint(m_cards));
        else
            return false;
    }

    // One band per card under a single-band width or the single-channel box; otherwise one band
    // per channel.
    const int maxBands = (currentBitIsSingle() || ui->checkBox_singlechannel->isChecked()) ? m_cards : m_channels;
    QVector<int> entries(maxBands, 0);
    int count = 0;
    // Bands are gathered card by card from each card's first row, in slot order, so entries follow
    // card numbers rather than row order.
    for (int card = 0; card < m_cards; ++card) {
        int row = -1;
        for (int r = 0; r < rows; ++r) {
            if (rowCard(r) == card) {
                row = r;
                break;
            }
        }
        // With as many rows as cards, a card with no row means two rows share one card.
        if (row < 0) {
            fail(tr("保存失败"), tr("每个文件必须对应不同的采集卡"));
            return false;
        }
        for (int slot = 0; slot < m_bandsPerFile; ++slot) {
            QComboBox* combo = bandCombo(row, slot);
            // Switched-off slots add no band.
            if (!combo || !combo->isEnabled())
                continue;
            // More enabled slots than maxBands is an error, caught before writing past entries.
            if (count == maxBands) {
                fail(tr("保存失败"), tr("频点数大于当前支持通道数"));
                return false;
            }
            entries[count++] = combo->currentData().toInt();
        }
    }
    m_record.SetRecordValue(RecordKey::Available, true);
    // FreqNum is maxBands even when fewer slots were filled; the remaining sections keep Num 0.
    m_record.SetRecordValue(RecordKey::FreqNum, maxBands);
    for (int i = 1; i <= maxBands; ++i)
        m_record.setSectionValue(RecordKey::freqSection(i), RecordKey::Num, entries[i - 1]);
    // Band names are stored now, so the record can name its bands later without the instrument.
    RecordBands::name(m_record, ProtocolManager::instance()->freqBands);
    m_record.BuildIndex();
    return true;
}

void RecordImport::on_pushButton_add_clicked()
{
    // Ignored while a copy runs. A failed check has already shown why, and has restarted the clock
    // if naming is automatic.
    if (m_copy->isRunning() || !CheckRecordParam())
        return;
    // A number with a local record already goes to the next free one: the fields show it, and
    // the question says so before anything is copied.
    const quint32 asked = m_record.RecordValue(RecordKey::Name, 0).toUInt();
    const quint32 number = freeNumber(asked);
    if (number != asked) {
        m_record.SetRecordValue(RecordKey::Name, number);
        m_record.SetRecordValue(RecordKey::StartTime, number);
        m_record.BuildIndex();
        ui->lineEdit_record_name->setText(QString::number(number));
        ui->lineEdit_start_time->setText(nameTime(number));
    }
    RecordEx job = m_record;
    job.BuildIndex();
    const quint64 size = job.RecordValue(RecordKey::Size, 0).toULongLong();
    const quint64 bytes = size * quint64(kMiB);
    // Counters are set from the full byte size, Size in MiB times 1048576, after any odd-size
    // adjustment.
    LocalRecordStore::setImportedCounters(job, m_cards, bytes);
    // Shown or not by the instrument's capability, whether the window is on screen or not.
    if (!ui->lineEdit_bandwidth->isHidden())
        job.SetRecordValue(RecordKey::Bandwidth, ui->lineEdit_bandwidth->text().toUInt());
    else
        job.removeSectionKey(RecordKey::RecordSection, RecordKey::Bandwidth);
    job.BuildIndex();

    QStringList files;
    // One path per card index; checkRecordParam has already made sure every card has a row.
    for (int k = 0; k < m_cards; ++k)
        files << QString();
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        const int card = rowCard(row);
        if (card >= 0 && card < files.size())
            files[card] = ui->tableWidget->item(row, PathColumn)->text();
    }

    // Disabling the form while the question is open also keeps Escape from closing the window.
    ui->BackgroundWidget->setEnabled(false);
    QString question = tr("导入记录将复制数据至本地存储目录，是否在导入后删除原始文件？");
    if (number != asked)
        question = tr("记录编号 %1 已有本地记录，本次导入使用记录编号 %2（记录名 %3）。")
                       .arg(asked)
                       .arg(number)
                       .arg(RecordText::name(number))
                 + QLatin1Char('\n') + question;
    // Deleting the originals cannot be undone: Return keeps them.
    const int answer = StandardMessageBox::ask(this, QMessageBox::Question, tr("导入确认"), question,
                                               {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 1, 2);
    // Only Yes (0, delete the originals) or No (1, keep them) goes on. Anything else re-enables
    // the form and restarts automatic naming.
    if (answer != 0 && answer != 1) {
        ui->BackgroundWidget->setEnabled(true);
        resumeAutomaticName();
        return;
    }
    m_copy->setDeleteSources(answer == 0);
    m_copy->setRecord(job);
    m_copy->setFiles(files);
    m_copy->setStore(LocalRecordStore::baseFolder(), LocalRecordStore::currentDeviceFolder());
    ui->BackgroundWidget->setEnabled(true);
    // The form is locked before the thread starts, so no input lands while it begins.
    setCopying(true);
    m_copy->start(QThread::InheritPriority);
}

void RecordImport::setCopying(bool copying)
{
    m_copying = copying;
    // Only direct children are switched; the progress bar, its label and the cancel button stay
    // usable during a copy.
    for (QWidget* w : ui->BackgroundWidget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != ui->progressBar && w != ui->label_11 && w != ui->pushButton_cancel)
            w->setEnabled(!copying);
    }
    ui->pushButton_cancel->setEnabled(true);
    ui->pushButton_cancel->setToolTip(copying ? tr("停止导入：不生成记录，原始文件不受影响") : QString());
    // After a copy, the add button follows the card count rather than turning on unconditionally.
    if (!copying)
        ui->pushButton_add->setEnabled(m_cards != 0);
}

void RecordImport::stopCopy()
{
    // The thread is only asked to stop. CopyResult follows when it ends, and re-enables the cancel
    // button through setCopying.
    m_copy->requestInterruption();
    ui->pushButton_cancel->setEnabled(false);
}

void RecordImport::askToStop()
{
    const int answer =
        StandardMessageBox::ask(this, QMessageBox::Question, tr("正在导入"),
                                tr("记录正在导入，关闭窗口将停止导入：不生成记录，原始文件不受影响。是否停止导入？"),
                                {StandardMessageBox::Button(tr("停止导入"), QMessageBox::AcceptRole),
                                 StandardMessageBox::Button(tr("继续导入"), QMessageBox::RejectRole)},
                                1, 1);
    // The copy may have ended while the question was open.
    if (answer != 0 || !m_copying)
        return;
    // Remembered for CopyResult, which closes the window once the stopped copy reports.
    m_closeAfterStop = true;
    stopCopy();
}

void RecordImport::closeEvent(QCloseEvent* event)
{
    if (m_copying) {
        // Closing during a copy is refused here; the window closes only after the copy has
        // stopped, and only if the person agreed.
        event->ignore();
        askToStop();
        return;
    }
    QWidget::closeEvent(event);
}

void RecordImport::ProcessUpdate(int percent)
{
    ui->progressBar->setValue(percent);
}

void RecordImport::CopyResult(bool success)
{
    setCopying(false);
    // Read and cleared in one step, so a later result never closes the window because of an old
    // request.
    const bool close = std::exchange(m_closeAfterStop, false);
    if (success) {
        // The list goes before the result is read: deleted files are no longer in it.
        ClearFileTable();
        // The message names the number the copy stored.
        const RecordEx stored = m_copy->record();
        StandardMessageBox::ask(this, QMessageBox::Information, tr("导入完成"),
                                resultText(stored.RecordValue(RecordKey::Name, 0).toUInt(), m_copy->deleteSources(),
                                           m_copy->deletedSources(), m_copy->keptSources(), m_copy->cuts()),
                                {QMessageBox::Ok});
        ResetAndClose();
    } else if (m_copy->stopped()) {
        ui->progressBar->setValue(0);
        StandardMessageBox::ask(this, QMessageBox::Information, tr("导入已停止"),
                                tr("导入已停止，未生成记录，原始文件均已保留"), {QMessageBox::Ok});
        // A stopped copy closes the window only when the stop came from closing; 取消 keeps the
        // window and its list.
        if (close)
            ResetAndClose();
    } else {
        // A failed copy keeps the list and the window open.
        StandardMessageBox::ask(this, QMessageBox::Critical, tr("导入失败"),
                                tr("导入记录文件失败，未生成记录，原始文件均已保留"), {QMessageBox::Ok});
    }
    ui->BackgroundWidget->setEnabled(true);
    // The name paused by CheckRecordParam runs again if naming is automatic.
    resumeAutomaticName();
}

QString RecordImport::resultText(quint32 number, bool deleteAsked, const QStringList& deleted, const QStringList& kept,
                                 const QVector<ImportFileCheck::Cut>& cuts)
{
    // Lines come in order: the record, then cut or padded files, then what became of the
    // originals.
    QStringList lines{tr("已导入为本地记录：记录编号 %1，记录名 %2").arg(number).arg(RecordText::name(number))};
    lines << ImportFileCheck::cutLines(cuts);
    // Deletion was not asked for, so every original stays.
    if (!deleteAsked)
        lines << tr("原始文件已保留。");
    if (!deleted.isEmpty())
        lines << tr("已删除原始文件：") << deleted;
    if (!kept.isEmpty())
        lines << tr("以下原始文件已保留（超出记录大小未全部导入，或无法删除）：") << kept;
    return lines.join(QLatin1Char('\n'));
}

quint32 RecordImport::freeNumber(quint32 number)
{
    const QString device = LocalRecordStore::currentDeviceFolder();
    quint32 free = number;
    // Steps past numbers whose folder already exists. Example: asking for 100 with folders for 100
    // and 101 gives 102. With no device folder, the number stays as asked.
    while (!device.isEmpty() && free != 0 && QFileInfo::exists(LocalRecordStore::recordFolderPath(device, free)))
        ++free;
    // Past the last number the copy refuses it, as it refuses 0.
    return free == 0 ? number : free;
}

void RecordImport::ResetAndClose()
{
    ClearFileTable();
    close();
    ui->progressBar->setValue(0);
    // Every path that ends the import through here signals that the backup list is wanted.
    emit WindowRequests::instance()->backupListWanted();
}

void RecordImport::on_toolButton_clicked()
{
    // The window's close button: during a copy it asks before stopping.
    if (m_copying)
        askToStop();
    else
        ResetAndClose();
}

void RecordImport::on_pushButton_cancel_clicked()
{
    // During a copy 取消 stops it: nothing of it is kept, the originals are untouched.
    if (m_copying)
        stopCopy();
    else
        ResetAndClose();
}

void RecordImport::mousePressEvent(QMouseEvent* event)
{
    // Each mouse event goes first to the frameless helper, which drags the window by widget_top,
    // and then to QWidget.
    m_frame.press(event);
    QWidget::mousePressEvent(event);
}

void RecordImport::mouseMoveEvent(QMouseEvent* event)
{
    m_frame.move(event);
    QWidget::mouseMoveEvent(event);
}

void RecordImport::mouseReleaseEvent(QMouseEvent* event)
{
    m_frame.release(event);
    QWidget::mouseReleaseEvent(event);
}
