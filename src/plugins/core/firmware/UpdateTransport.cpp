/*
 * instance keeps one transport for the program. SetUpdateFile lists the ZIP entries to set
 * fileType and haveShell and keeps an unopened QFile. UploadUpdateFile opens that file, copies
 * what the worker needs into a Job and starts a thread running uploadBody. uploadBody calls
 * uploadTo once per target address, and each store pulls the package in kChunkSize pieces through
 * UploadFileBuffer. m_busy stays set from the start of an upload until just before
 * ftpTransportResult, and both SetUpdateFile and UploadUpdateFile refuse to run while it is set.
 * transportResult sends the device-update commands once it is given a true result.
 */
#include "UpdateTransport.h"

#include "ConfigSetting.h"
#include "ControlLink.h"
#include "FileLogger.h"
#include "ProtocolUnits.h"
#include "SystemMessages.h"
#include "ZipReader.h"

#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <list>

UpdateTransport::UpdateTransport(QObject* parent)
    : QObject(parent)
{}

UpdateTransport::~UpdateTransport()
{
    // Waits for a running upload before deleting file, because the worker reads it.
    if (thread) {
        thread->wait();
        delete thread;
    }
    delete file;
}

UpdateTransport* UpdateTransport::instance()
{
    // Created on the first call under C++ static initialisation rules and never deleted here.
    static UpdateTransport* const self = new UpdateTransport;
    return self;
}

QString UpdateTransport::pathOfKind(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("/opt/update/SrvUpdate.zip");
    case 2:
        return QStringLiteral("/opt/update/KeloUpdate.zip");
    case 3:
        return QStringLiteral("/opt/update/ZynqUpdate.zip");
    default:
        return QString();
    }
}

int UpdateTransport::boardCount()
{
    return ProtocolUnits::instance().system.deviceInfo().Boards.size();
}

QString UpdateTransport::boardAddress(const QString& base, int offset)
{
    // KeepEmptyParts turns "1..2.3" into four parts, one of them empty, and the empty part then
    // fails toInt.
    const QStringList parts = base.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return QString();
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 255)
            return QString();
    }
    const int last = values[3] + offset;
    if (last > 255)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(last);
}

bool UpdateTransport::SetUpdateFile(QString path)
{
    if (m_busy.load())
        return false; // the running upload reads the held package
    if (file) {
        file->close();
        file->deleteLater();
        file = nullptr;
    }
    // Reset before reading, so a package that fails to list or classify leaves no kind and no
    // file.
    fileType = 0;
    haveShell = false;

    ZipReader reader(path.toLocal8Bit().toStdString());
    std::list<ZipEntry> entries;
    if (!reader.ListEntries(entries)) {
        FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "升级包读取失败：%1"),
                               QString::fromStdString(reader.ErrorText()));
        return false;
    }
    for (const ZipEntry& e : entries) {
        if (e.isDirectory)
            continue;
        // The first of the three names decides the kind and is not tested for ".sh". Names must
        // match exactly, so an entry such as "dir/control" does not count.
        if (fileType == 0) {
            if (e.name == "control") {
                fileType = 1;
                continue;
            }
            if (e.name == "frontpanel") {
                fileType = 2;
                continue;
            }
            if (e.name == "zynq") {
                fileType = 3;
                continue;
            }
        }
        // haveShell becomes true when any other file entry ends in ".sh".
        if (!haveShell && e.name.size() >= 3 && e.name.compare(e.name.size() - 3, 3, ".sh") == 0)
            haveShell = true;
    }
    if (fileType == 0)
        return false;
    // The QFile is only created here; UploadUpdateFile opens it.
    file = new QFile(path);
    return true;
}

bool UpdateTransport::UploadUpdateFile()
{
    if (!file || m_busy.load())
        return false;
    const QString path = pathOfKind(fileType);
    if (path.isEmpty())
        return false;
    // A file left open by an earlier upload stays open; uploadTo rewinds it for each board.
    if (!file->isOpen() && !file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "升级包无法打开：%1"),
                               file->fileName());
        return false;
    }
    remotePath = path;

    // What the worker needs of the GUI thread's objects is read here, on their own thread.
    Job job;
    job.address = ProtocolUnits::instance().link.instrumentAddress();
    job.configMode = ConfigSetting::instance()->configMode;
    // Only kind 3 is sent board by board, so only kind 3 needs the board count.
    job.boards = fileType == 3 ? boardCount() : 0;

    // Set before the thread exists, so a second call made in the meantime is refused.
    m_busy.store(true);
    // The thread runs the body and ends with it: no event loop follows.
    QThread* t = QThread::create([this, job] { uploadBody(job); });
    thread = t;
    // finished is handled on this object's thread. thread is cleared only if no newer upload has
    // replaced it, which can happen because m_busy drops before the worker ends.
    connect(t, &QThread::finished, this, [this, t] {
        t->wait();
        t->deleteLater();
        if (thread == t)
            thread = nullptr;
    });
    t->start(QThread::InheritPriority);
    return true;
}

void UpdateTransport::uploadBody(const Job& job)
{
    qDebug() << "启动！！！！！！！！！";
    ftp.SetUser("root");
    bool result = false;
    if (fileType == 1 || fileType == 2) {
        // Kinds 1 and 2 go to the instrument address, with the password chosen by configuration
        // mode.
        result = uploadTo(job.address, ConfigSetting::isCpci(job.configMode) ? "mint-oaf" : "wyke");
    } else if (fileType == 3) {
        if (ConfigSetting::isCpci(job.configMode)) {
            result = uploadTo(job.address, "mint-oaf");
        } else {
            // Starts true, so with zero boards the result is success without any transfer.
            result = true;
            for (int i = 0; i < job.boards; ++i) {
                const QString address = boardAddress(job.address, i + 1);
                const bool ok = !address.isEmpty() && uploadTo(address, "mint-oaf");
                result = result && ok; // a failed board doesn't stop the others
            }
        }
    }
    // Cleared before the signal, so a receiver can start the next upload at once.
    m_busy.store(false);
    emit ftpTransportResult(result);
}

bool UpdateTransport::uploadTo(const QString& address, const char* password)
{
    ftp.SetPassword(password);
    // An address the client rejects fails this target without connecting.
    if (!ftp.SetServerIp(address.toLatin1().constData()))
        return false;
    ftp.SetServerPort(m_ftpPort);
    if (!ftp.Connect())
        return false;
    const std::string remote = remotePath.toUtf8().toStdString();
    ftp.Dele(remote); // the previous package may not be there
    // Every board gets the whole package from its first byte.
    m_readFailed = !file->seek(0);
    m_packageSize = file->size();
    // A previous store may have cleared m_go after a read failure, so it is raised again for this
    // one.
    m_go.store(true);
    // Succeeds only if the rewind worked, the store succeeded and no chunk read failed during it.
    bool ok = !m_readFailed
           && ftp.Stor(
               remote, [this](int64_t sent, char** b, uint32_t* n) { UploadFileBuffer(sent, b, n); }, &m_go);
    ftp.Close();
    // The chunk buffer is freed after each target and allocated again by the next store's first
    // call.
    m_chunk.reset();
    return ok && !m_readFailed;
}

void UpdateTransport::UploadFileBuffer(qint64 sent, char** buffer, quint32* length)
{
    if (*buffer) {
        // The previous chunk is ours; it is reused for the next one.
        *buffer = nullptr;
        *length = 0;
    }
    if (!file || !file->isOpen())
        return;
    // Emitted from the FTP data thread on every call, the last one included.
    emit ftpTransportProgress(sent, m_packageSize);
    // The first sent bytes have already gone out, so remaining decides the end. A 150000-byte
    // package gives chunks of 65535, 65535 and 18930 bytes, and the call at sent 150000 returns a
    // null buffer.
    const qint64 remaining = m_packageSize - sent;
    if (remaining <= 0)
        return;
    if (!m_chunk)
        m_chunk.reset(new char[kChunkSize]);
    const qint64 n = file->read(m_chunk.get(), qMin<qint64>(kChunkSize, remaining));
    if (n <= 0) {
        // A read error, or a file that shrank under us: stop rather than store a short package.
        m_readFailed = true;
        m_go.store(false);
        return;
    }
    *buffer = m_chunk.get();
    *length = static_cast<quint32>(n);
}

void UpdateTransport::transportResult(bool ret)
{
    // A failed upload sends no command.
    if (!ret)
        return;
    if (fileType == 1 || fileType == 2) {
        remotePath = pathOfKind(fileType);
        // Kinds 1 and 2 update board 0 only.
        ProtocolUnits::instance().system.DeviceUpdate(0, remotePath);
    } else if (fileType == 3) {
        remotePath = pathOfKind(fileType);
        // The board count is read again here rather than taken from the job.
        const int boards = boardCount();
        for (int i = 0; i < boards; ++i)
            ProtocolUnits::instance().system.DeviceUpdate(i + 1, remotePath);
    }
}
