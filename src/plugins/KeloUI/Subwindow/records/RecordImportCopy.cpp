/*
 * Runs one import on its own thread: run() calls copyJob(), which finds or creates the store
 * folder, picks the record's number, writes the description and then one file per card through
 * copyFile() into a hidden work folder, and finally renames that folder into place. The result
 * lists (folder, kept, deleted, cuts) and the stop flag are reset at each job's start and are read
 * by the owner after CopyResult. Progress goes out as ProcessUpdate percentages over all cards
 * together. A stop is noticed between buffer-sized chunks, and the work folder is then dropped as
 * on any failure.
 */
#include "RecordImportCopy.h"

#include <FileLogger.h>
#include <LocalRecordStore.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <utility>

namespace {
const QString kRecordData = QStringLiteral("RecordData");
constexpr qint64 kMiB = 1024 * 1024;
} // namespace

RecordImportCopy::RecordImportCopy(QObject* parent)
    : QThread(parent)
{}

// The interruption makes the next stopAsked() in copyFile() return true, so the job ends as a
// failure and the temporary folder goes with it; wait() keeps the object alive until run() has
// returned.
RecordImportCopy::~RecordImportCopy()
{
    requestInterruption();
    wait();
}

void RecordImportCopy::run()
{
    // Runs on the worker thread, so CopyResult is emitted from there.
    const bool ok = copyJob();
    emit CopyResult(ok);
}

QString RecordImportCopy::findRecordData() const
{
    QDir dir(m_base);
    if (!dir.exists())
        return QString();
    // Every missing folder on the path is created; a failed mkdir shows up as a failed cd and an
    // empty result.
    if (!m_device.isEmpty()) {
        // The identifier comes from the instrument: it names one folder below the base, no more.
        const QString device = LocalRecordStore::safePathComponent(m_device);
        if (!dir.exists(device))
            dir.mkdir(device);
        if (!dir.cd(device))
            return QString();
        if (!dir.exists(kRecordData))
            dir.mkdir(kRecordData);
        return dir.cd(kRecordData) ? dir.path() : QString();
    }
    // Without a device name, the alphabetically first readable folder that holds a RecordData
    // folder wins; if there is none, the result is empty and the job fails.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& f : folders) {
        const QString candidate = dir.filePath(f + QLatin1Char('/') + kRecordData);
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

bool RecordImportCopy::copyJob()
{
    emit ProcessUpdate(0);
    // Clearing the outputs of the previous job keeps the getters from mixing two jobs, and
    // resetting m_stopped lets stopAsked() log again.
    m_recordFolder.clear();
    m_kept.clear();
    m_deleted.clear();
    m_cuts.clear();
    m_stopped = false;
    const QString recordData = findRecordData();
    if (recordData.isEmpty()) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：未找到本地记录目录"));
        return false;
    }
    const QDir store(recordData);

    const quint32 asked = m_record.RecordValue(RecordKey::Name, 0).toUInt();
    quint32 name = asked;
    // Example: asking for 100 while 100 and 101 exist gives 102. An asked value of 0, or a count
    // that wraps past the largest quint32, ends with 0, which fails.
    while (name != 0 && store.exists(QString::number(name)))
        ++name;
    if (name == 0) // ran past the last number
        return false;
    m_record.SetRecordValue(RecordKey::Name, name);
    // An import's start is its number: a record moved to a free number is not shown a second
    // apart from itself.
    if (name != asked && m_record.RecordValue(RecordKey::StartTime, 0).toUInt() == asked)
        m_record.SetRecordValue(RecordKey::StartTime, name);

    // Built out of sight of the list (the name is not a number) and removed again on failure.
    QTemporaryDir work(store.filePath(QStringLiteral(".import-%1-XXXXXX").arg(name)));
    if (!work.isValid()) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：无法创建目录 %1"),
                               recordData);
        return false;
    }

    // QSaveFile only shows the file under its name at commit(), so a failed write leaves no
    // half-written description.
    QSaveFile info(work.filePath(QStringLiteral("%1.wdi").arg(name)));
    const QByteArray text = m_record.toByteArray();
    if (!info.open(QIODevice::WriteOnly) || info.write(text) != text.size() || !info.commit()) {
        FileLogger::LogMessage(FileLogger::Error,
                               QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：无法写入记录信息文件"));
        return false;
    }

    const int count = m_files.size();
    if (count == 0)
        return false;
    // Example: Size 1000 MiB over 3 files gives 1000 / 3 = 333 MiB, that is 349175808 bytes per
    // card; the leftover 1 MiB is dropped by the integer division.
    const qint64 perCard = (m_record.RecordValue(RecordKey::Size, 0).toLongLong() / count) * kMiB;
    // A record without data would be listed as complete while holding none of the samples.
    if (perCard <= 0) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：记录大小为 0"));
        return false;
    }
    // One buffer serves every chunk of every file, so memory stays at kBufferBytes however large
    // the files are.
    QByteArray buffer(int(kBufferBytes), Qt::Uninitialized);
    for (int k = 0; k < count; ++k) {
        const QString target = work.filePath(QStringLiteral("%1_%2.wdd").arg(name).arg(k));
        if (!copyFile(m_files.at(k), target, perCard, k, count, buffer))
            return false;
        emit ProcessUpdate(int(100LL * (k + 1) / count));
    }

    const QString final = store.filePath(QString::number(name));
    // The work folder is private (700) while it is built; the record is as readable as the
    // folders the uploads make.
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther);
    // A single rename makes the finished record appear under its number all at once; before this
    // point the store shows nothing of the job.
    if (!QDir().rename(work.path(), final)) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：无法创建记录目录 %1"),
                               final);
        return false;
    }
    // The folder is now the record and must outlive the QTemporaryDir.
    work.setAutoRemove(false);
    m_recordFolder = final;

    if (m_deleteSources) {
        for (const QString& source : qAsConst(m_files)) {
            // A source cut at the card's share still holds bytes the record does not: it stays.
            if (QFileInfo(source).size() > perCard) {
                m_kept << source;
                FileLogger::LogMessage(FileLogger::Warning,
                                       QT_TRANSLATE_NOOP("FileLogger", "原始文件超出记录大小，未删除：%1"), source);
                continue;
            }
            if (QFile::remove(source)) {
                m_deleted << source;
                continue;
            }
            m_kept << source;
            FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "删除原始文件失败：%1"),
                                   source);
        }
    }
    emit ProcessUpdate(100);
    return true;
}

bool RecordImportCopy::stopAsked()
{
    if (!isInterruptionRequested())
        return false;
    // std::exchange returns the old flag, so only the first call of a job logs the stop.
    if (!std::exchange(m_stopped, true))
        FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "导入记录已停止，未生成记录"));
    return true;
}

bool RecordImportCopy::copyFile(const QString& source, const QString& target, qint64 perCard, int k, int count,
                                QByteArray& buffer)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：无法打开文件 %1"),
                               source);
        return false;
    }
    // n is the part of the source that is copied; any remainder of perCard is filled with zeros
    // below.
    const qint64 n = qMin(perCard, in.size());
    if (in.size() != perCard)
        m_cuts.append({source, in.size(), perCard});
    qint64 copied = 0;
    while (copied < n) {
        if (stopAsked())
            return false;
        const qint64 chunk = qMin(kBufferBytes, n - copied);
        const qint64 got = in.read(buffer.data(), chunk);
        // A file that ends early (it shrank since it was chosen) is no more complete than one
        // that cannot be read.
        if (got <= 0 || out.write(buffer.constData(), got) != got) {
            FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：读写文件出错 %1"),
                                   source);
            return false;
        }
        copied += got;
        // Example: card k = 1 of 3, half of its n copied: (50 + 100) / 3 = 50 %.
        emit ProcessUpdate(int(((copied * 100) / n + 100LL * k) / count));
    }
    if (copied < perCard) {
        // Zeros overwrite the leftover sample bytes so the padding holds no stale data.
        buffer.fill('\0');
        while (copied < perCard) {
            if (stopAsked())
                return false;
            const qint64 chunk = qMin(kBufferBytes, perCard - copied);
            if (out.write(buffer.constData(), chunk) != chunk) {
                FileLogger::LogMessage(FileLogger::Error,
                                       QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：写入文件出错 %1"), target);
                return false;
            }
            copied += chunk;
        }
    }
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        FileLogger::LogMessage(FileLogger::Error, QT_TRANSLATE_NOOP("FileLogger", "导入记录失败：写入文件出错 %1"),
                               target);
        return false;
    }
    // close() can still fail while writing out the remaining data, so the error is checked once
    // more after it.
    out.close();
    return out.error() == QFileDevice::NoError;
}
