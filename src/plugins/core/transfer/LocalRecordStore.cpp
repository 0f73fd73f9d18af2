/*
 * Keeps each record's files on the PC below base/device/RecordData/id: it builds the folder and
 * per-card data file paths, reads a record information file in the old binary layout or the text
 * layout, clamps its transfer counters to the data files on disk, and writes it back whole through
 * QSaveFile. An upload is gathered in a .upload-id folder beside the record folders.
 * replaceWithStaging moves the existing copy aside as .replaced-id, renames the staging folder
 * into place and then removes the old copy; settleLeftoverReplacement finishes a replacement that
 * was cut short. Per-card fingerprint files and roll-back mark files are also read and written
 * here.
 */
#include "LocalRecordStore.h"

#include "AppPaths.h"
#include "ConfigSetting.h"
#include "Crc32Mpeg2.h"
#include "FileLogger.h"
#include "ProtocolUnits.h"
#include "Record.h"
#include "SystemMessages.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
const QString kRecordData = QStringLiteral("RecordData");

// Control characters (below 0x20, 0x7f, 0x80 to 0x9f) and the path separators and characters
// reserved in Windows file names count as unsafe.
bool isUnsafe(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
        return true;
    switch (u) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

// Reads the little-endian fields of an old record information file one after the other. Once a
// field does not fit in what remains, it and every later field read as 0 (lists as empty).
class FieldReader
{
public:
    explicit FieldReader(const QByteArray& data)
        : m_data(data)
    {}

    // Each reader takes its bytes at m_last, where take() has just put the start of the field.
    quint32 u32() { return take(4) ? qFromLittleEndian<quint32>(at()) : 0; }
    qint32 i32() { return take(4) ? qFromLittleEndian<qint32>(at()) : 0; }
    qint64 i64() { return take(8) ? qFromLittleEndian<qint64>(at()) : 0; }
    quint8 u8() { return take(1) ? quint8(m_data.at(int(m_last))) : 0; }

    // take(n) has already checked n against what remains, so the int casts stay within the array.
    QByteArray bytes(quint64 n) { return take(n) ? m_data.mid(int(m_last), int(n)) : QByteArray(); }

    // A count followed by that many entries of entrySize bytes, checked against what remains.
    quint64 countOf(quint64 entrySize)
    {
        // The check divides instead of multiplying, so a count of 0xFFFFFFFF cannot overflow: 5
        // entries of 4 bytes need 20 bytes left, and one byte fewer fails the count and every
        // field after it.
        const quint64 n = u32();
        if (m_failed || n > remaining() / entrySize) {
            m_failed = true;
            return 0;
        }
        return n;
    }

    std::vector<qint64> i64List()
    {
        const quint64 n = countOf(8);
        std::vector<qint64> list;
        list.reserve(size_t(n));
        for (quint64 i = 0; i < n; ++i)
            list.push_back(i64());
        return list;
    }

private:
    quint64 remaining() const { return quint64(m_data.size()) - m_pos; }

    // Once a read has failed, every later one fails too, so the fields after a short one are not
    // read from the wrong offset.
    bool take(quint64 n)
    {
        if (m_failed || n > remaining()) {
            m_failed = true;
            return false;
        }
        m_last = m_pos;
        m_pos += n;
        return true;
    }

    const uchar* at() const { return reinterpret_cast<const uchar*>(m_data.constData()) + m_last; }

    // Only a reference is held: the array must outlive the reader.
    const QByteArray& m_data;
    quint64 m_pos = 0;
    quint64 m_last = 0;
    bool m_failed = false;
};

// The decoded old layout before it goes into a RecordEx.
struct OldRecordInfo
{
    quint32 startTime = 0;
    quint32 duration = 0;
    quint32 size = 0;
    bool available = false;
    int bit = 0;
    std::vector<qint32> bands;
    QString remark;
    quint32 recordId = 0;
    quint32 blockSize = 0;
    qint64 totalUploaded = 0;
    qint64 totalDownloaded = 0;
    std::vector<qint64> uploadedBytes;
    std::vector<qint64> downloadedBytes;
    std::vector<qint64> uploadedBlocks;
    std::vector<qint64> downloadedBlocks;
    quint32 cards = 0;
};

// The layout is: a u32 skipped, start time, duration, size, two u8 flags, a band count with that
// many i32, a remark length with its bytes, record id, block size, two i64 totals, four i64 lists
// and the card count; the band count sits at offset 18, the bands at 22.
OldRecordInfo decodeOld(const QByteArray& content)
{
    OldRecordInfo info;
    FieldReader in(content);
    in.u32(); // name as first stored; the format test compares it with the id
    info.startTime = in.u32();
    info.duration = in.u32();
    info.size = in.u32();
    info.available = in.u8() != 0;
    info.bit = in.u8();
    const quint64 bands = in.countOf(4);
    for (quint64 j = 0; j < bands; ++j)
        info.bands.push_back(in.i32());
    const quint64 remarkLength = in.countOf(1);
    QByteArray remark = in.bytes(remarkLength);
    // The remark ends at its first NUL byte, so the padding of a fixed-size field is not kept.
    const int nul = remark.indexOf('\0');
    if (nul >= 0)
        remark.truncate(nul);
    info.remark = QString::fromUtf8(remark);
    info.recordId = in.u32();
    info.blockSize = in.u32();
    info.totalUploaded = in.i64();
    info.totalDownloaded = in.i64();
    info.uploadedBytes = in.i64List();
    info.downloadedBytes = in.i64List();
    info.uploadedBlocks = in.i64List();
    info.downloadedBlocks = in.i64List();
    info.cards = in.u32();
    return info;
}

// An index past the end reads as 0, so a block list shorter than its byte list gives those cards a
// count of 0.
qint64 at(const std::vector<qint64>& list, size_t i)
{
    return i < list.size() ? list[i] : 0;
}

// cd into name below dir, creating it first when asked; false when it is not there afterwards.
bool enter(QDir& dir, const QString& name, bool create)
{
    // An empty name is refused outright instead of being passed to cd(); a failed mkdir is not
    // reported, cd() decides.
    if (name.isEmpty())
        return false;
    if (create && !dir.exists(name))
        dir.mkdir(name);
    return dir.cd(name);
}
} // namespace

// Each unsafe character becomes '_', so the length is kept: "a/b:c" gives "a_b_c". An empty name
// stays empty.
QString LocalRecordStore::safePathComponent(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        if (isUnsafe(c))
            c = QLatin1Char('_');
    }
    // Left as they are, "." and ".." would name the folder itself or its parent.
    if (out == QLatin1String("."))
        return QStringLiteral("_");
    if (out == QLatin1String(".."))
        return QStringLiteral("__");
    return out;
}

QString LocalRecordStore::deviceFolderName(const QByteArray& identifier)
{
    // The identifier is a fixed-size field: only the bytes before the first NUL are kept, as
    // Latin-1.
    const int nul = identifier.indexOf('\0');
    return QString::fromLatin1(identifier.constData(), nul < 0 ? identifier.size() : nul);
}

QString LocalRecordStore::deviceFolderName(const DeviceInfo& info)
{
    return deviceFolderName(QByteArray(info.DeviceId, int(sizeof info.DeviceId)));
}

QString LocalRecordStore::currentDeviceFolder()
{
    return deviceFolderName(ProtocolUnits::instance().system.deviceInfo());
}

QString LocalRecordStore::baseFolder()
{
    const QString path = ConfigSetting::instance()->GetInit(ConfigKey::DataSavePath).toString();
    // An empty data save path setting falls back to the application folder.
    return path.isEmpty() ? AppPaths::applicationDir() : path;
}

QString LocalRecordStore::recordFolderPath(const QString& deviceId, quint32 id)
{
    QString path = baseFolder();
    const QString device = safePathComponent(deviceId);
    // With base "D:/data", device "X1" and id 7 the path is "D:/data/X1/RecordData/7"; an empty
    // device drops its level.
    if (!device.isEmpty())
        path += QLatin1Char('/') + device;
    return path + QLatin1Char('/') + kRecordData + QLatin1Char('/') + QString::number(id);
}

QString LocalRecordStore::dataFilePath(const QString& recordFolder, quint32 id, int card)
{
    // Record 7, card 1 is "7_1.wdd". Only for card 0 a single "7.wdd" is taken instead, when
    // "7_0.wdd" is absent and "7.wdd" is present.
    const QString perCard = QStringLiteral("%1/%2_%3.wdd").arg(recordFolder).arg(id).arg(card);
    if (card == 0 && !QFileInfo::exists(perCard)) {
        const QString single = QStringLiteral("%1/%2.wdd").arg(recordFolder).arg(id);
        if (QFileInfo::exists(single))
            return single;
    }
    return perCard;
}

bool LocalRecordStore::openDataFile(QFile& file, bool create)
{
    // An existing file is opened without truncation; NewOnly makes the open fail when a file of
    // that name has appeared in the meantime.
    if (file.exists())
        return file.open(QIODevice::ReadWrite);
    if (!create)
        return false;
    return file.open(QIODevice::ReadWrite | QIODevice::NewOnly);
}

bool LocalRecordStore::IsOldFormatRecordInfoFile(quint32 id, const QByteArray& content)
{
    const auto* p = reinterpret_cast<const uchar*>(content.constData());
    const quint64 size = quint64(content.size());
    // First test: the stored name, the first u32, equals the id.
    if (size > 3 && qFromLittleEndian<quint32>(p) == id)
        return true;
    // Second test: a text header marks the text layout.
    if (content.contains("[Record]"))
        return false;
    if (size <= 70)
        return false;
    // Neither the first name nor a text header: the record id field decides, found by the same
    // layout the reader decodes, so a file taken as old here is one the reader reads consistently.
    const quint64 n = qFromLittleEndian<quint32>(p + 18);
    // Third test: with 2 bands the remark length is read at 22 + 8 = 30; a length of 5 puts the id
    // at 30 + 4 + 5 = 39, so the file needs at least 43 bytes.
    const quint64 lengthAt = 22 + 4 * n;
    if (lengthAt + 4 > size)
        return false;
    const quint64 l = qFromLittleEndian<quint32>(p + lengthAt);
    const quint64 idAt = lengthAt + 4 + l;
    if (idAt + 4 > size)
        return false;
    return qFromLittleEndian<quint32>(p + idAt) == id;
}

void LocalRecordStore::ParseOldFormatRecordInfoFile(const QByteArray& content, RecordEx& record)
{
    // Fields the content is too short for come back as 0 or empty.
    const OldRecordInfo info = decodeOld(content);

    record.beginSection(RecordKey::LocalSection);
    record.setValue(RecordKey::SingleTransSize, info.blockSize);
    record.setValue(RecordKey::TotalUploadedSize, quint64(info.totalUploaded));
    record.setValue(RecordKey::TotalDownloadedSize, quint64(info.totalDownloaded));
    record.setValue(RecordKey::NumOfBoards, info.cards);
    record.endSection();

    // Card i takes its byte counters from the list entries at index i; a list shorter than the
    // other leaves those counters unset or 0.
    for (size_t i = 0; i < info.uploadedBytes.size(); ++i) {
        record.setSectionValue(RecordKey::cardSection(int(i)), RecordKey::UploadSize, quint64(info.uploadedBytes[i]));
        record.setSectionValue(RecordKey::cardSection(int(i)), RecordKey::UploadNum,
                               quint64(at(info.uploadedBlocks, i)));
    }
    for (size_t i = 0; i < info.downloadedBytes.size(); ++i) {
        record.setSectionValue(RecordKey::cardSection(int(i)), RecordKey::DownloadSize,
                               quint64(info.downloadedBytes[i]));
        record.setSectionValue(RecordKey::cardSection(int(i)), RecordKey::DownloadNum,
                               quint64(at(info.downloadedBlocks, i)));
    }

    record.beginSection(RecordKey::RecordSection);
    record.setValue(RecordKey::Name, info.recordId);
    record.setValue(RecordKey::StartTime, info.startTime);
    record.setValue(RecordKey::Duration, info.duration);
    record.setValue(RecordKey::Size, info.size);
    record.setValue(RecordKey::Available, info.available);
    record.setValue(RecordKey::Type, 0);
    record.setValue(RecordKey::Bit, info.bit);
    // The bands actually present: a count that overruns the file brings no band sections.
    record.setValue(RecordKey::FreqNum, int(info.bands.size()));
    record.setValue(RecordKey::Remark, info.remark);
    record.endSection();

    // Band sections are numbered from 1.
    for (size_t j = 0; j < info.bands.size(); ++j)
        record.setSectionValue(RecordKey::freqSection(j + 1), RecordKey::Num, quint32(info.bands[j]));
    record.BuildIndex();
}

bool LocalRecordStore::ParseRecordInformationFromFile(const QString& deviceId, quint32 id, RecordEx& record)
{
    // The device and id folders must already exist; only RecordData is created when it is missing.
    QDir dir(baseFolder());
    if (!dir.exists() || !enter(dir, safePathComponent(deviceId), false) || !enter(dir, kRecordData, true)
        || !enter(dir, QString::number(id), false))
        return false;

    QFile file(dir.filePath(QStringLiteral("%1.wdi").arg(id)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    file.close();

    // An old file is decoded straight into record; the band width lives in a side ini file, read
    // only when it exists.
    if (IsOldFormatRecordInfoFile(id, content)) {
        ParseOldFormatRecordInfoFile(content, record);
        const QString ini = dir.filePath(QStringLiteral("%1.ini").arg(id));
        if (QFileInfo::exists(ini)) {
            QSettings side(ini, QSettings::IniFormat);
            record.SetRecordValue(RecordKey::Bandwidth, side.value(QStringLiteral("Extend/Bandwidth"), 0).toUInt());
        }
    } else {
        // The text layout is parsed into a separate record, which replaces record only when its
        // name is the id asked for; otherwise record stays as passed in.
        RecordEx parsed;
        parsed.parseBufferContent(content);
        parsed.renameSectionKey(RecordKey::RecordSection, QStringLiteral("SerialPort"), RecordKey::Type);
        parsed.BuildIndex();
        if (parsed.RecordValue(RecordKey::Name).toUInt() == id)
            record = parsed;
    }
    record.BuildIndex();

    // Name 0 counts as no record; a block size other than kBlockMiB is refused.
    if (record.RecordValue(RecordKey::Name).toUInt() == 0)
        return false;
    if (record.LocalValue(RecordKey::SingleTransSize, 0).toInt() != kBlockMiB)
        return false;

    // A negative card count runs no card through the loop below.
    const int cards = record.LocalValue(RecordKey::NumOfBoards, 0).toInt();
    if (cards > kMaxCards) {
        FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "记录%1的采集卡数量%2无效"),
                               Record::logName(id), cards);
        return false;
    }
    quint64 uploaded = 0;
    quint64 downloaded = 0;
    for (int i = 0; i < cards; ++i) {
        const QString section = RecordKey::cardSection(i);
        const QFileInfo data(dataFilePath(dir.path(), id, i));
        // Counters from a damaged file must not point before the start or past the data on disk:
        // a resumed transfer seeks to them.
        qint64 up = 0;
        qint64 down = 0;
        // A missing data file zeroes both counters. Otherwise a stored upload size of 5 GiB on a 3
        // GiB file becomes 3 GiB; the download size is only kept from going negative.
        if (data.exists()) {
            const qint64 stored = record.getSectionValue(section, RecordKey::UploadSize, 0).toLongLong();
            up = qBound<qint64>(0, stored, data.size());
            down = qMax<qint64>(0, record.getSectionValue(section, RecordKey::DownloadSize, 0).toLongLong());
        }
        record.setSectionValue(section, RecordKey::UploadSize, up);
        record.setSectionValue(section, RecordKey::DownloadSize, down);
        // Block counts round down to whole blocks: a file of 2.5 blocks gives 2.
        record.setSectionValue(section, RecordKey::UploadNum, quint64(up) / quint64(kBlockBytes));
        record.setSectionValue(section, RecordKey::DownloadNum, quint64(down) / quint64(kBlockBytes));
        uploaded += quint64(up);
        downloaded += quint64(down);
    }
    // The totals are the sums of the clamped card values, whatever the file stored.
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalUploadedSize, uploaded);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalDownloadedSize, downloaded);

    qDebug().noquote() << record.toString();
    return true;
}

bool LocalRecordStore::WriteRecordInfoToFile(const QString& deviceId, const RecordEx& record)
{
    const quint32 id = record.RecordValue(RecordKey::Name).toUInt();
    QDir dir(baseFolder());
    const QString device = safePathComponent(deviceId);
    bool ok = dir.exists();
    // An empty identifier names no device folder: the record goes below the base folder itself.
    if (ok && !device.isEmpty())
        ok = enter(dir, device, true);
    // Each folder is created when missing; the chain stops at the first that cannot be entered.
    ok = ok && enter(dir, kRecordData, true) && enter(dir, QString::number(id), true);

    if (!ok) {
        qWarning() << "record folder for" << id << "cannot be made below" << dir.path();
        // The folder that could not be made.
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "更新记录信息文件失败（%1）"),
                               dir.path());
        return false;
    }
    return WriteRecordInfoToFolder(dir.path(), record);
}

bool LocalRecordStore::WriteRecordInfoToFolder(const QString& folder, const RecordEx& record)
{
    const quint32 id = record.RecordValue(RecordKey::Name).toUInt();
    // QSaveFile writes a temporary file and puts it in place only on commit, so a failed open,
    // short write or commit leaves the previous file as it was.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("%1.wdi").arg(id)));
    const QByteArray bytes = record.toByteArray();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning() << "record information file" << file.fileName() << file.errorString();
        // The system's reason: a full disk says so.
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "更新记录信息文件失败（%1）"),
                               file.errorString());
        return false;
    }
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "更新记录信息文件成功"));
    return true;
}

QString LocalRecordStore::stagingFolderPath(const QString& deviceId, quint32 id)
{
    // Dropping the last path component puts the staging folder beside the record folders:
    // ".../RecordData/7" gives ".../RecordData/.upload-7".
    const QString records = recordFolderPath(deviceId, id).section(QLatin1Char('/'), 0, -2);
    return records + QStringLiteral("/.upload-%1").arg(id);
}

bool LocalRecordStore::prepareStaging(const QString& deviceId, const RecordEx& record)
{
    // A replacement cut short is settled first, so a copy moved aside is back in place before a
    // new upload begins.
    settleLeftoverReplacement(deviceId, record.RecordValue(RecordKey::Name).toUInt());
    const QString folder = stagingFolderPath(deviceId, record.RecordValue(RecordKey::Name).toUInt());
    // What an earlier attempt left there is not this upload's.
    QDir(folder).removeRecursively();
    // mkpath also creates the device and RecordData folders when missing.
    if (!QDir().mkpath(folder)) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "更新记录信息文件失败（%1）"),
                               folder);
        return false;
    }
    // The staging folder starts with the information file alone.
    return WriteRecordInfoToFolder(folder, record);
}

namespace {
QString replacedFolderPath(const QString& deviceId, quint32 id)
{
    return LocalRecordStore::recordFolderPath(deviceId, id).section(QLatin1Char('/'), 0, -2)
         + QStringLiteral("/.replaced-%1").arg(id);
}
// Fingerprint file: four-byte magic, then id, card, block bytes and entry count as u32 LE (20
// bytes), one u64 LE per block, and a CRC-32/MPEG-2 of all that before it.
constexpr char kFingerprintMagic[4] = {'K', 'W', 'D', 'F'};
constexpr int kFingerprintHead = 20;
} // namespace

LocalLeftover::Settled LocalRecordStore::settleLeftoverReplacement(const QString& deviceId, quint32 id)
{
    const QString old = replacedFolderPath(deviceId, id);
    const QFileInfo leftover(old);
    // A dangling link does not exist by itself but is still a link, so it is named below instead
    // of passed over.
    if (!leftover.exists() && !leftover.isSymLink())
        return LocalLeftover::Settled::None;
    // Only a plain folder is what a replacement leaves. A link (to the record's own folder, say)
    // would be followed and its target emptied: anything else is left as it is, and named.
    const QString plainPath = QDir(leftover.absolutePath()).canonicalPath() + QLatin1Char('/') + leftover.fileName();
    if (leftover.isSymLink() || !leftover.isDir() || leftover.canonicalFilePath() != plainPath) {
        FileLogger::LogMessage(FileLogger::Warning,
                               QT_TRANSLATE_NOOP("FileLogger", "记录%1：%2 不是普通文件夹，不是本程序留下的，未处理"),
                               Record::logName(id), QDir::toNativeSeparators(old));
        return LocalLeftover::Settled::None;
    }
    const QString target = recordFolderPath(deviceId, id);
    // When renaming or removing fails, None is returned and the leftover stays for a later call.
    if (!QFileInfo::exists(target)) {
        // Cut after the copy was moved aside and before the new data took its place: the copy,
        // complete when it was moved, goes back.
        if (!QDir().rename(old, target))
            return LocalLeftover::Settled::None;
        FileLogger::LogMessage(FileLogger::Warning,
                               QT_TRANSLATE_NOOP("FileLogger", "记录%1上次替换本地副本时中断，已恢复原来的完整副本"),
                               Record::logName(id));
        return LocalLeftover::Settled::CopyRestored;
    }
    // Cut after the new data took the copy's place: the new data is complete, the old copy goes.
    if (!QDir(old).removeRecursively())
        return LocalLeftover::Settled::None;
    FileLogger::LogMessage(
        FileLogger::Warning,
        QT_TRANSLATE_NOOP("FileLogger", "记录%1上次替换本地副本时中断，新数据已完整，已删除留下的旧副本"),
        Record::logName(id));
    return LocalLeftover::Settled::OldCopyRemoved;
}

QVector<LocalLeftover> LocalRecordStore::settleLeftoverReplacements(const QString& deviceId)
{
    QVector<LocalLeftover> settled;
    const QString prefix = QStringLiteral(".replaced-");
    // Id 0 only gives a path whose last component is dropped, leaving the RecordData folder.
    const QDir records(recordFolderPath(deviceId, 0).section(QLatin1Char('/'), 0, -2));
    // Every entry of that name, so that one that is not a folder is named too.
    for (const QString& name :
         records.entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name)) {
        bool ok = false;
        // The number must be written plainly: ".replaced-07" parses as 7 but differs from
        // ".replaced-7" and is skipped; ".replaced-x" does not parse.
        const quint32 id = name.mid(prefix.size()).toUInt(&ok, 10);
        // Only the name a replacement gives: another folder of that look is not one.
        if (!ok || name != prefix + QString::number(id))
            continue;
        // Only leftovers actually settled are reported; one refused or left as it is is not.
        const LocalLeftover::Settled what = settleLeftoverReplacement(deviceId, id);
        if (what != LocalLeftover::Settled::None)
            settled.append({id, what});
    }
    return settled;
}

bool LocalRecordStore::replaceWithStaging(const QString& deviceId, quint32 id, QString* why)
{
    const QString target = recordFolderPath(deviceId, id);
    const QString staged = stagingFolderPath(deviceId, id);
    const QString old = replacedFolderPath(deviceId, id);
    // What a replacement cut short left: the complete copy back in place, or the replaced one gone.
    settleLeftoverReplacement(deviceId, id);
    QDir root;
    const bool hadTarget = QFileInfo::exists(target);
    // Each step is a rename, so the record folder is at any moment the old copy, absent, or the
    // new data, which is what settleLeftoverReplacement tells apart.
    if (hadTarget && !root.rename(target, old)) {
        if (why)
            *why = target;
        return false;
    }
    // Whether the old copy gets back is not checked; if it does not, it stays as .replaced-id and
    // the next settle renames it back.
    if (!root.rename(staged, target)) {
        // The copy goes back where it was: the person is told it is unchanged.
        if (hadTarget)
            root.rename(old, target);
        if (why)
            *why = staged;
        return false;
    }
    // A failed removal leaves .replaced-id beside a complete target, which the next settle
    // removes.
    if (hadTarget)
        QDir(old).removeRecursively();
    return true;
}

void LocalRecordStore::discardStaging(const QString& deviceId, quint32 id)
{
    QDir(stagingFolderPath(deviceId, id)).removeRecursively();
}

bool LocalRecordStore::removeIfEmpty(const QString& deviceId, quint32 id)
{
    // The folder goes only when each entry is an empty .wdd file, a .wdf file or the id's .wdi
    // file; an empty folder goes too, and any other entry keeps it.
    QDir dir(recordFolderPath(deviceId, id));
    if (!dir.exists())
        return false;
    const QString info = QStringLiteral("%1.wdi").arg(id);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        const bool data = e.isFile() && e.suffix() == QLatin1String("wdd") && e.size() == 0;
        // Fingerprints of blocks describe the data beside them: with none, they keep nothing.
        const bool fingerprints = e.isFile() && e.suffix() == QLatin1String("wdf");
        if (!data && !fingerprints && !(e.isFile() && e.fileName() == info))
            return false;
    }
    return dir.removeRecursively();
}

QVector<LocalRecordStore::DataShortfall> LocalRecordStore::dataShortfalls(const QString& deviceId,
                                                                          const RecordEx& record)
{
    QVector<DataShortfall> shortfalls;
    const quint32 id = record.RecordValue(RecordKey::Name, 0).toUInt();
    const int cards = record.LocalValue(RecordKey::NumOfBoards, 0).toInt();
    // A card count out of range reports nothing rather than a shortfall for each card.
    if (cards <= 0 || cards > kMaxCards)
        return shortfalls;
    const QString folder = recordFolderPath(deviceId, id);
    // The channel's share of the record, by the same division.
    const quint64 needed = record.RecordValue(RecordKey::Size, 0).toULongLong() * quint64(1024 * 1024) / quint64(cards);
    for (int i = 0; i < cards; ++i) {
        const QFileInfo data(dataFilePath(folder, id, i));
        // A missing file is reported as held -1, apart from an empty one.
        const qint64 held = data.exists() ? data.size() : -1;
        if (held < 0 || quint64(held) < needed)
            shortfalls.append({i, held, qint64(needed)});
    }
    return shortfalls;
}

void LocalRecordStore::resetTransferCounters(RecordEx& record, int cards)
{
    // Removing the sections first drops every stale key; sections of cards at or above cards are
    // left as they are.
    record.removeSection(RecordKey::LocalSection);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::NumOfBoards, cards);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::SingleTransSize, kBlockMiB);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalUploadedSize, 0);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalDownloadedSize, 0);
    for (int k = 0; k < cards; ++k) {
        record.removeSection(RecordKey::cardSection(k));
        for (const QString& key :
             {RecordKey::UploadSize, RecordKey::UploadNum, RecordKey::DownloadSize, RecordKey::DownloadNum})
            record.setSectionValue(RecordKey::cardSection(k), key, 0);
    }
    record.BuildIndex();
}

void LocalRecordStore::setImportedCounters(RecordEx& record, int cards, quint64 bytes)
{
    record.setSectionValue(RecordKey::LocalSection, RecordKey::NumOfBoards, cards);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::SingleTransSize, kBlockMiB);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalUploadedSize, bytes);
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalDownloadedSize, 0);
    for (int k = 0; k < cards; ++k) {
        const QString section = RecordKey::cardSection(k);
        record.removeSection(section);
        // The bytes are split evenly and round down: 10 bytes on 3 cards give 3 per card.
        record.setSectionValue(section, RecordKey::UploadSize, bytes / quint64(cards));
        // Imports have always stored this key; a reader takes UploadNum from the data files.
        record.setSectionValue(section, QStringLiteral("UploadNumWr"), 0);
        record.setSectionValue(section, RecordKey::DownloadSize, 0);
        record.setSectionValue(section, RecordKey::DownloadNum, 0);
    }
}

void LocalRecordStore::restartUpload(RecordEx& record, int cards)
{
    // Only the byte counters are zeroed; the block counts stay, and the index is not rebuilt here.
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalUploadedSize, 0);
    for (int k = 0; k < cards; ++k)
        record.setSectionValue(RecordKey::cardSection(k), RecordKey::UploadSize, 0);
}

void LocalRecordStore::setUploadResumeBlocks(RecordEx& record, int cards)
{
    constexpr quint64 kMiB = 1024 * 1024;
    // A block size of 0 gives 0 blocks rather than a division by zero.
    const quint64 block = record.LocalValue(RecordKey::SingleTransSize, kBlockMiB).toULongLong();
    for (int k = 0; k < cards; ++k) {
        const quint64 received =
            record.getSectionValue(RecordKey::cardSection(k), RecordKey::UploadSize, 0).toULongLong();
        // The size is rounded down to whole MiB before the division: 100.5 MiB with 4 MiB blocks
        // gives 100 / 4 = 25.
        record.setSectionValue(RecordKey::cardSection(k), RecordKey::UploadNum, block ? (received / kMiB) / block : 0);
    }
    record.BuildIndex();
}

void LocalRecordStore::restartDownload(RecordEx& record)
{
    // Cards beyond kMaxCards are not touched, whatever the record says.
    const int boards = record.LocalValue(RecordKey::NumOfBoards, 0).toInt();
    record.setSectionValue(RecordKey::LocalSection, RecordKey::TotalDownloadedSize, 0);
    for (int i = 0; i < boards && i < kMaxCards; ++i) {
        record.setSectionValue(RecordKey::cardSection(i), RecordKey::DownloadSize, 0);
        record.setSectionValue(RecordKey::cardSection(i), RecordKey::DownloadNum, 0);
    }
    record.BuildIndex();
}

void LocalRecordStore::sumTransferCounters(RecordEx& record, bool upload)
{
    // A card count of 0 or less stores a total of 0.
    const int n = record.LocalValue(RecordKey::NumOfBoards, 0).toInt();
    const QString key = upload ? RecordKey::UploadSize : RecordKey::DownloadSize;
    quint64 total = 0;
    for (int i = 0; i < n; ++i)
        total += record.getSectionValue(RecordKey::cardSection(i), key, 0).toULongLong();
    record.setSectionValue(RecordKey::LocalSection,
                           upload ? RecordKey::TotalUploadedSize : RecordKey::TotalDownloadedSize, total);
}

QByteArray LocalRecordStore::fingerprintFileBytes(quint32 id, int card, qint64 blockBytes,
                                                  const QVector<quint64>& entries)
{
    // Three entries make 20 + 24 + 4 = 48 bytes.
    QByteArray out(kFingerprintHead + entries.size() * 8 + 4, Qt::Uninitialized);
    char* p = out.data();
    memcpy(p, kFingerprintMagic, 4);
    qToLittleEndian<quint32>(id, p + 4);
    qToLittleEndian<quint32>(quint32(card), p + 8);
    // The block size is stored in 32 bits.
    qToLittleEndian<quint32>(quint32(blockBytes), p + 12);
    qToLittleEndian<quint32>(quint32(entries.size()), p + 16);
    for (int i = 0; i < entries.size(); ++i)
        qToLittleEndian<quint64>(entries.at(i), p + kFingerprintHead + i * 8);
    const int body = kFingerprintHead + entries.size() * 8;
    qToLittleEndian<quint32>(Crc32Mpeg2::compute(reinterpret_cast<const uchar*>(p), size_t(body)), p + body);
    return out;
}

bool LocalRecordStore::readFingerprintFile(const QString& path, quint32 id, int card, qint64 blockBytes, quint64 blocks,
                                           QVector<quint64>* entries, qint64 known)
{
    // Read no further than the entries the data file can have: a file of another size is not it.
    const qint64 size = qint64(kFingerprintHead) + qint64(blocks) * 8 + 4;
    QFile file(path);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() != size || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        return false;
    const char* p = bytes.constData();
    const int body = int(size - 4);
    // Every header field must match what the caller expects, and the CRC must match the bytes
    // before it.
    if (memcmp(p, kFingerprintMagic, 4) != 0 || qFromLittleEndian<quint32>(p + 4) != id
        || qFromLittleEndian<quint32>(p + 8) != quint32(card)
        || qFromLittleEndian<quint32>(p + 12) != quint32(blockBytes)
        || qFromLittleEndian<quint32>(p + 16) != quint32(blocks)
        || qFromLittleEndian<quint32>(p + body) != Crc32Mpeg2::compute(reinterpret_cast<const uchar*>(p), size_t(body)))
        return false;
    // A fingerprint is never 0: an entry of 0 was not known when the file was written.
    const quint64 mustKnow = known < 0 ? blocks : qMin(blocks, quint64(known));
    for (quint64 i = 0; i < mustKnow; ++i) {
        if (qFromLittleEndian<quint64>(p + kFingerprintHead + i * 8) == 0)
            return false;
    }
    // Entries are copied out only when asked for, and only after every check has passed.
    if (entries) {
        entries->resize(int(blocks));
        for (int i = 0; i < int(blocks); ++i)
            (*entries)[i] = qFromLittleEndian<quint64>(p + kFingerprintHead + i * 8);
    }
    return true;
}

bool LocalRecordStore::writeFingerprintFile(const QString& path, quint32 id, int card, qint64 blockBytes,
                                            const QVector<quint64>& entries)
{
    QSaveFile file(path);
    const QByteArray bytes = fingerprintFileBytes(id, card, blockBytes, entries);
    // A folder or other thing in the way goes first; a file is replaced whole.
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString LocalRecordStore::rollBackKey()
{
    return QStringLiteral("UploadRollBack");
}

namespace {
QString marksPath(const QString& deviceId, quint32 id)
{
    // The marks file sits beside the record folders, so it survives a replacement of the record
    // folder.
    return LocalRecordStore::recordFolderPath(deviceId, id).section(QLatin1Char('/'), 0, -2)
         + QStringLiteral("/.marks-%1").arg(id);
}
} // namespace

void LocalRecordStore::keepRollBackMarks(const QString& deviceId, const RecordEx& record)
{
    const quint32 id = record.RecordValue(RecordKey::Name, 0).toUInt();
    // The card count is bounded to 0..kMaxCards, whatever the record says.
    const int cards = qBound(0, record.LocalValue(RecordKey::NumOfBoards, 0).toInt(), kMaxCards);
    QByteArray lines;
    for (int i = 0; i < cards; ++i) {
        // Each non-empty mark becomes a line "card=mark": card 2 with mark "abc" gives "2=abc".
        const QString mark = record.getSectionValue(RecordKey::cardSection(i), rollBackKey()).toString();
        if (!mark.isEmpty())
            lines += QStringLiteral("%1=%2\n").arg(i).arg(mark).toUtf8();
    }
    const QString path = marksPath(deviceId, id);
    // With no marks left the file is removed, so an older one is not restored later.
    if (lines.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    // A file that cannot be written is only warned about; the record itself is not changed.
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit())
        qWarning() << "roll-back marks of" << id << "not kept:" << file.errorString();
}

void LocalRecordStore::restoreRollBackMarks(const QString& deviceId, RecordEx& record)
{
    const quint32 id = record.RecordValue(RecordKey::Name, 0).toUInt();
    QFile file(marksPath(deviceId, id));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // At most 64 KiB are read.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray& line : lines) {
        const int eq = line.indexOf('=');
        bool ok = false;
        // Without '=' the left part is empty and does not parse; eq <= 0 also refuses a line that
        // starts with '='.
        const int card = line.left(qMax(0, eq)).toInt(&ok);
        if (eq <= 0 || !ok || card < 0 || card >= kMaxCards)
            continue;
        const QString section = RecordKey::cardSection(card);
        // A mark the record already holds is kept; the file only fills in the missing ones.
        if (record.getSectionValue(section, rollBackKey()).toString().isEmpty())
            record.setSectionValue(section, rollBackKey(), QString::fromUtf8(line.mid(eq + 1)));
    }
    record.BuildIndex();
}

void LocalRecordStore::dropRollBackMarks(const QString& deviceId, quint32 id)
{
    // The record information file holds them again.
    QFile::remove(marksPath(deviceId, id));
}
