/*
 * Drives an FTP session over one control socket: commands go out as CRLF lines, and ReadReply
 * pulls whole replies out of a reply buffer within one time-out. Every transfer runs PASV, the
 * command, openDataConnection and waitTransfer in that order. The data socket is handed to one
 * thread running sendLoop or receiveLoop. That thread and the caller share the ready, go, done and
 * complete flags under one mutex and condition variable, and the running flag (the caller's or the
 * built-in one) lets either side stop the other. releaseTransfer ends each store, retrieve and
 * listing path, joining any thread left and dropping the callbacks.
 */
#include "ZFtpUser.h"

#include "FileLogger.h"
#include "FtpListParser.h"
#include "NetSocket.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <set>

namespace {
using Clock = std::chrono::steady_clock;

// Time since start in microseconds, taken on the steady clock so changes to the system clock
// cannot distort it.
int64_t microsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// CWD, MKD, DELE, RMD and PWD are each taken as done on either 250 or 257.
bool isSuccess(int code, int a, int b)
{
    return code == a || code == b;
}
} // namespace

ZFtpUser::ZFtpUser()
{
    // The server stays at address 0 and port 21 until it is set, and the data address stays zero
    // until a PASV reply fills it.
    m_serverAddr = NetSocket::makeAddress(0, 21);
    m_dataAddr = NetSocket::makeAddress(0, 0);
    m_localAddr = NetSocket::makeAddress(0, 0);
}

ZFtpUser::~ZFtpUser()
{
    Close();
    freeSegments();
}

bool ZFtpUser::SetServerIp(const char* ip)
{
    in_addr a;
    // On a malformed address nothing changes and false is returned.
    if (!NetSocket::parseIPv4(ip, &a))
        return false;
    // Only the address is replaced; the port set earlier stays.
    m_serverAddr.sin_addr = a;
    return true;
}

void ZFtpUser::SetServerPort(uint16_t port)
{
    m_serverAddr.sin_port = htons(port);
}

bool ZFtpUser::SetServer(const char* ip, uint16_t port)
{
    // The port is stored before the address is checked, so a bad IP still leaves the new port in
    // place.
    SetServerPort(port);
    return SetServerIp(ip);
}

bool ZFtpUser::SetLocalAddress(const char* ip, uint16_t port)
{
    in_addr a;
    if (!NetSocket::parseIPv4(ip, &a))
        return false;
    m_localAddr = NetSocket::makeAddress(a.s_addr, port);
    return true;
}

void ZFtpUser::SetLocalAddress(uint32_t addressNetworkOrder, uint16_t port)
{
    m_localAddr = NetSocket::makeAddress(addressNetworkOrder, port);
}

void ZFtpUser::SetPassiveMode(bool passive)
{
    m_passive = passive;
}

void ZFtpUser::SetUser(const char* user)
{
    m_user.assign(user ? user : "");
    // Longer names are cut, e.g. a 40-character name keeps its first 31 characters.
    if (m_user.size() > 31)
        m_user.resize(31);
}

void ZFtpUser::SetPassword(const char* password)
{
    m_password.assign(password ? password : "");
    // Longer passwords are cut to their first 127 characters.
    if (m_password.size() > 127)
        m_password.resize(127);
}

void ZFtpUser::SetLogin(const char* user, const char* password)
{
    SetUser(user);
    SetPassword(password);
}

void ZFtpUser::SetAnonymous()
{
    // Only the user changes; the password stays, and Login sends the user name as the password
    // when none is set.
    SetUser("anonymous");
}

void ZFtpUser::ClearPassword()
{
    // The characters are overwritten with zeros before clearing, so the old password does not stay
    // in the buffer.
    m_password.assign(m_password.size(), '\0');
    m_password.clear();
}

void ZFtpUser::SetSpeedCallback(SpeedObserver observer)
{
    m_speed = std::move(observer);
}

void ZFtpUser::SetReplyTimeout(int milliseconds)
{
    // Zero or a negative value restores the 5000 ms default.
    m_replyTimeoutMs = milliseconds > 0 ? milliseconds : kDefaultReplyTimeoutMs;
}

int ZFtpUser::ReadReply()
{
    // Cleared first, so no earlier reply's text survives this call.
    m_replyText.clear();
    if (m_controlSocket < 0)
        return -1;
    // One deadline covers the whole reply, however many reads it takes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_replyTimeoutMs);
    for (;;) {
        int code = 0;
        // A whole reply already in the buffer is returned without a read; a negative result from
        // take ends the call as a connection error.
        const int r = m_replies.take(code, m_replyText);
        if (r == 1)
            return code;
        if (r < 0)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        // Waits only for the time left, so slow pieces cannot stretch the deadline; 0 here is
        // passed on as the time-out result, a negative value as the error.
        const int w = NetSocket::waitReadable(m_controlSocket, static_cast<int>(left));
        if (w <= 0)
            return w;
        char buf[4096];
        const long n = NetSocket::recvSome(m_controlSocket, buf, sizeof buf);
        // A closed connection (0 bytes) counts as an error, the same as a failed read.
        if (n <= 0)
            return -1;
        m_replies.append(buf, static_cast<size_t>(n));
    }
}

bool ZFtpUser::sendCommand(const std::string& line)
{
    // A name holding a line break would smuggle a second command onto the connection.
    if (m_controlSocket < 0 || line.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::string wire = line + "\r\n";
    return NetSocket::sendAll(m_controlSocket, wire.data(), wire.size());
}

int ZFtpUser::command(const std::string& line)
{
    // A failed send is reported as -1, the same result as a connection error in ReadReply.
    if (!sendCommand(line))
        return -1;
    return ReadReply();
}

bool ZFtpUser::Connect()
{
    // Any earlier session and any running transfer are ended first.
    Close();
    m_controlSocket = NetSocket::openTcp();
    if (m_controlSocket < 0 || !NetSocket::connectTo(m_controlSocket, m_serverAddr, m_replyTimeoutMs)) {
        NetSocket::closeSocket(m_controlSocket);
        m_loginState = NotLoggedIn;
        return false;
    }
    const int greeting = ReadReply();
    // Besides 220 and 200, greetings that ask for a login or an account are accepted and left to
    // Login to answer; anything else, a time-out included, drops the connection.
    if (greeting != 220 && greeting != 200 && greeting != 332 && greeting != 530 && greeting != 532) {
        NetSocket::closeSocket(m_controlSocket);
        m_replies.clear();
        m_loginState = NotLoggedIn;
        return false;
    }
    const int r = Login();
    Syst();
    // 1 gives LoggedIn, -2 gives LoginRefused, and any other result gives NotLoggedIn and closes
    // the socket.
    m_loginState = r == 1 ? LoggedIn : (r == -2 ? LoginRefused : NotLoggedIn);
    if (r != 1) {
        NetSocket::closeSocket(m_controlSocket);
        m_replies.clear();
    }
    return r == 1;
}

int ZFtpUser::Login()
{
    if (!sendCommand("USER " + m_user))
        return -1;
    // Replies after USER are read in turn: 331 sends PASS and reads on, 230 ends logged in, and
    // other codes below 400 are passed over.
    for (;;) {
        const int code = ReadReply();
        switch (code) {
        case 331:
            // With no password set, the user name is sent as the password, e.g. user anonymous
            // gives PASS anonymous.
            if (!sendCommand("PASS " + (m_password.empty() ? m_user : m_password)))
                return -1;
            continue;
        case 230:
            return 1;
        case 430:
        case 530:
            // A wrong user or password is a definite answer; waiting for more would only time out.
            return -2;
        case 0:
        case -1:
            return 0;
        default:
            // Any other failure code gives 0, not a refusal of the login.
            if (code >= 400)
                return 0;
            continue;
        }
    }
}

bool ZFtpUser::Syst()
{
    return command("SYST") == 215;
}

bool ZFtpUser::OptsUtf8(bool on)
{
    if (!sendCommand(std::string("OPTS UTF8 ") + (on ? "ON" : "OFF")))
        return false;
    // When the server refuses, m_utf8 records the opposite of what was asked, e.g. a refused OPTS
    // UTF8 ON leaves IsUtf8 false.
    const bool ok = ReadReply() == 200;
    m_utf8 = ok ? on : !on;
    return ok;
}

bool ZFtpUser::Type(bool ascii)
{
    return command(ascii ? "TYPE A" : "TYPE I") == 200;
}

bool ZFtpUser::Pasv()
{
    // Cleared first, so a failed PASV leaves no address from an earlier reply.
    m_dataAddr = NetSocket::makeAddress(0, 0);
    if (command("PASV") != 227)
        return false;
    uint8_t bytes[6];
    if (!FtpReplyParser::passiveNumbers(m_replyText, bytes))
        return false;
    std::memcpy(&m_dataAddr.sin_addr.s_addr, bytes, 4);
    std::memcpy(&m_dataAddr.sin_port, bytes + 4, 2);
    // A zero address or port is refused, because no data connection can be made to it.
    return m_dataAddr.sin_addr.s_addr != 0 && m_dataAddr.sin_port != 0;
}

bool ZFtpUser::Cwd(std::string& path)
{
    // E.g. "/opt" becomes "/opt/"; relative names and "/" stay as they are.
    if (!path.empty() && path[0] == '/' && path.back() != '/')
        path += '/';
    const int code = command("CWD " + path);
    return isSuccess(code, 250, 257);
}

std::string ZFtpUser::Pwd()
{
    if (!isSuccess(command("PWD"), 250, 257))
        return std::string();
    // An apostrophe is part of the name: only double quotes quote.
    return FtpReplyParser::quotedPath(m_replyText);
}

bool ZFtpUser::walk(const std::string& path, bool create)
{
    // An absolute path starts from the root; a relative one starts from the current folder.
    if (!path.empty() && path[0] == '/') {
        std::string root = "/";
        if (!Cwd(root))
            return false;
    }
    size_t i = 0;
    while (i < path.size()) {
        // Runs of slashes are skipped, e.g. "/a//b/" enters the root, then a, then b.
        while (i < path.size() && path[i] == '/')
            ++i;
        if (i >= path.size())
            break;
        const size_t end = path.find('/', i);
        const std::string component = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? path.size() : end;
        std::string target = component;
        // A component never holds '/', so Cwd leaves target unchanged.
        if (Cwd(target))
            continue;
        if (!create)
            return false;
        // With create set, a missing component is made and then entered; when MKD or the second
        // CWD fails, the walk stops in the last folder reached.
        if (!isSuccess(command("MKD " + component), 250, 257))
            return false;
        target = component;
        if (!Cwd(target))
            return false;
    }
    return true;
}

bool ZFtpUser::Mkd(const std::string& path)
{
    return walk(path, true);
}

bool ZFtpUser::Dele(const std::string& path)
{
    // A path is split at its last slash: "a/b.txt" walks into "a/" without creating it and deletes
    // b.txt there, leaving the server in that folder; "a/" has an empty name and fails.
    std::string name = path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        if (!walk(path.substr(0, slash + 1), false))
            return false;
        name = path.substr(slash + 1);
    }
    if (name.empty())
        return false;
    return isSuccess(command("DELE " + name), 250, 257);
}

bool ZFtpUser::Stor(const std::string& path, ChunkSupplier supplier, AbortFlag* abort)
{
    // An empty supplier fails before anything is sent.
    if (!supplier)
        return false;
    // Kept in a member so the data thread can call it; releaseTransfer drops it when the transfer
    // ends.
    m_chunkSupplier = std::move(supplier);
    return storeWith(path, SendChunks, abort);
}

bool ZFtpUser::StorBuffer(const std::string& path, BufferSupplier supplier, AbortFlag* abort)
{
    if (!supplier)
        return false;
    m_bufferSupplier = std::move(supplier);
    return storeWith(path, SendOneBuffer, abort);
}

bool ZFtpUser::storeWith(const std::string& path, int mode, AbortFlag* abort)
{
    bool ok = false;
    std::string name = path;
    const size_t slash = path.rfind('/');
    // A transfer needs a connection, no data thread still running, and passive mode; otherwise ok
    // stays false and nothing is sent.
    if (m_controlSocket >= 0 && !m_dataThread.joinable() && m_passive) {
        ok = true;
        if (slash != std::string::npos) {
            // The folder part is walked and made where missing, leaving the server inside it so
            // STOR gets the bare name.
            ok = Mkd(path.substr(0, slash + 1));
            name = path.substr(slash + 1);
        }
        ok = ok && !name.empty();
    }
    if (ok) {
        // Binary type is asked for, but its reply is not checked.
        Type(false);
        // STOR is sent before the data connection is opened; its first reply is read only in
        // waitTransfer, after the data thread is ready.
        ok = Pasv() && sendCommand("STOR " + name);
    }
    if (ok) {
        m_sendMode = mode;
        m_recvMode = -1;
        // Without a caller's flag the built-in one is used, so flagSet always has a flag to read.
        m_runningFlag = abort ? abort : &m_running;
        ok = openDataConnection() && waitTransfer();
    }
    // Runs on every path, so neither the callback nor the data socket outlives this call.
    releaseTransfer();
    return ok;
}

bool ZFtpUser::Retr(const std::string& name, StreamConsumer consumer, AbortFlag* abort)
{
    if (!consumer)
        return false;
    m_streamConsumer = std::move(consumer);
    return retrieveWith(name, RecvStream, abort);
}

bool ZFtpUser::RetrSwap(const std::string& name, SwapConsumer consumer, AbortFlag* abort)
{
    if (!consumer)
        return false;
    m_swapConsumer = std::move(consumer);
    return retrieveWith(name, RecvSwap, abort);
}

bool ZFtpUser::retrieveWith(const std::string& name, int mode, AbortFlag* abort)
{
    // The name is sent as given, with no folder walking.
    bool ok = m_controlSocket >= 0 && !m_dataThread.joinable() && m_passive && !name.empty();
    if (ok) {
        Type(false);
        ok = Pasv() && sendCommand("RETR " + name);
    }
    if (ok) {
        m_recvMode = mode;
        m_sendMode = -1;
        m_runningFlag = abort ? abort : &m_running;
        ok = openDataConnection() && waitTransfer();
    }
    releaseTransfer();
    return ok;
}

bool ZFtpUser::List()
{
    return listWith("LIST");
}

bool ZFtpUser::listWith(const std::string& line)
{
    // Old entries and collected segments go first, so a listing that fails before parsing leaves
    // Entries empty.
    m_entries.clear();
    freeSegments();
    if (m_controlSocket < 0 || m_dataThread.joinable() || !m_passive)
        return false;
    // ASCII type for the listing text; the reply is not checked.
    Type(true);
    if (!Pasv() || !sendCommand(line))
        return false;
    m_recvMode = RecvCollect;
    m_sendMode = -1;
    // With no collect consumer, receiveLoop leaves the received segments in m_segments for the
    // parse below.
    m_collectConsumer = nullptr;
    m_runningFlag = &m_running;
    m_listFormat = -1;
    bool ok = openDataConnection() && waitTransfer();
    releaseTransfer();

    // What arrived is read even when the transfer failed: a partial listing is still a listing.
    std::string text;
    for (const FtpSegment& s : m_segments)
        text.append(s.data, s.used);
    freeSegments();
    // The local time now is handed to the parser along with the text.
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    // A parse failure makes the whole call false, even after a successful transfer.
    if (!FtpListParser::parse(text.data(), text.size(), m_entries, m_listFormat, now))
        ok = false;
    return ok;
}

bool ZFtpUser::GetList(std::list<FtpListEntry>** entries)
{
    // The pointer is set even when the listing fails, and it points at the member list, which the
    // next listing clears.
    const bool ok = List();
    if (entries)
        *entries = &m_entries;
    return ok;
}

bool ZFtpUser::RemoveDir(const std::string& path)
{
    // The caller only learns false; the log keeps why the folder stayed whole.
    const auto refuse = [&path](const LogText& why) {
        FileLogger::LogMessage(FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "FTP 目录 %1 未删除：%2"),
                               QString::fromStdString(path), why);
        return false;
    };
    // broke is for failures after deleting has begun, so it also logs the server's last reply
    // text.
    const auto broke = [&path, this](const std::string& what) {
        FileLogger::LogMessage(
            FileLogger::Warning, QT_TRANSLATE_NOOP("FileLogger", "FTP 目录 %1 删除中途失败：%2（%3）"),
            QString::fromStdString(path), QString::fromStdString(what), QString::fromStdString(m_replyText));
        return false;
    };
    // The path is walked without creating anything, then PWD gives its absolute form, so every
    // folder below can be reached by an absolute CWD.
    if (!walk(path, false))
        return refuse(LogText(QT_TRANSLATE_NOOP("FileLogger", "无法进入")));
    const std::string start = Pwd();
    if (start.empty())
        return refuse(LogText(QT_TRANSLATE_NOOP("FileLogger", "服务器未给出当前目录")));

    // The whole tree is listed before anything goes, so a removal that cannot finish (a folder
    // that cannot be entered or listed, a name that cannot be sent) fails with nothing deleted.
    std::vector<std::string> dirs{start};              // each folder after the one it lies in
    std::vector<std::pair<size_t, std::string>> files; // folder index, name
    // Whether each listing held "." and "..". A server that shows them for one folder shows them
    // for every folder it can read, so a listing without them (vsftpd sends an empty one with
    // 226 for a folder it cannot open) is a listing that failed.
    std::vector<bool> dotted;
    // dirs grows while it is read: each listing appends its subfolders, which are listed in later
    // turns, breadth first.
    for (size_t k = 0; k < dirs.size(); ++k) {
        std::string target = dirs[k];
        const QString folder = QString::fromStdString(dirs[k]);
        // Hidden entries are asked for where the server offers it: a bare LIST of some servers
        // leaves out dotfiles, which would then keep their folder from going.
        if (!Cwd(target) || (!listWith("LIST -a") && !listWith("LIST")))
            return refuse(LogText(QT_TRANSLATE_NOOP("FileLogger", "无法列出 %1")).arg(folder));
        bool dot = false;
        bool dotdot = false;
        std::set<std::string> names;
        for (const FtpListEntry& e : m_entries) {
            // A symbolic link is removed by its own name; a link to a folder is not followed.
            const std::string name = e.linkName();
            const QString shown = QString::fromStdString(e.name);
            // Some servers list them; following them never ends.
            if (name == "." || name == "..") {
                (name == "." ? dot : dotdot) = true;
                continue;
            }
            // A name with a line break or a slash cannot be sent as one CWD, DELE or RMD argument,
            // so the whole removal is refused.
            if (name.empty() || name.find_first_of("\r\n/") != std::string::npos)
                return refuse(
                    LogText(QT_TRANSLATE_NOOP("FileLogger", "%1 中的名称 \"%2\" 无法发送")).arg(folder).arg(shown));
            // "a -> b -> c" may be the link "a" or the link "a -> b": the name is not known.
            if (e.link && e.name.find(" -> ", name.size() + 4) != std::string::npos)
                return refuse(
                    LogText(QT_TRANSLATE_NOOP("FileLogger", "%1 中的链接 \"%2\" 名称不明确")).arg(folder).arg(shown));
            // Two entries under one name could not each be addressed by it, so this also refuses.
            if (!names.insert(name).second)
                return refuse(LogText(QT_TRANSLATE_NOOP("FileLogger", "%1 中有两个条目同名 \"%2\""))
                                  .arg(folder)
                                  .arg(QString::fromStdString(name)));
            // An entry of size -1 that is not a link is taken as a folder and queued by full path,
            // e.g. "/opt/" and "x" give "/opt/x"; links and all other entries are deleted as
            // files.
            if (e.size == -1 && !e.link)
                dirs.push_back(joinPath(dirs[k], name));
            else
                files.emplace_back(k, name);
        }
        // One flag for each listed folder, in the order of dirs.
        dotted.push_back(dot && dotdot);
    }
    // The check only applies when some listing held both; a server that never lists them is
    // accepted throughout.
    if (std::find(dotted.begin(), dotted.end(), true) != dotted.end()) {
        for (size_t k = 0; k < dirs.size(); ++k) {
            if (!dotted[k])
                return refuse(LogText(QT_TRANSLATE_NOOP("FileLogger", "%1 的列表不完整（没有 . 和 ..），无法读取"))
                                  .arg(QString::fromStdString(dirs[k])));
        }
    }

    // dirs.size() is no valid index, so the first file always causes a CWD; files were recorded
    // folder by folder, so each folder is entered once.
    size_t current = dirs.size();
    for (const auto& file : files) {
        if (file.first != current) {
            std::string target = dirs[file.first];
            if (!Cwd(target))
                return broke("CWD " + dirs[file.first]);
            current = file.first;
        }
        // DELE takes the bare name, since the server is in that file's folder.
        if (!isSuccess(command("DELE " + file.second), 250, 257))
            return broke("DELE " + file.second);
    }
    // Deepest first: every folder was found after its parent.
    for (size_t k = dirs.size(); k-- > 0;) {
        std::string trimmed = dirs[k];
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        if (trimmed == "/")
            continue; // the root is emptied, never removed
        const size_t slash = trimmed.rfind('/');
        // Trailing slashes were trimmed, so "/opt/x/" gives parent "/opt" and name "x", while "/x"
        // gives parent "/".
        std::string parent = slash == std::string::npos || slash == 0 ? std::string("/") : trimmed.substr(0, slash);
        const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
        // Each RMD runs from the parent folder, entered by its absolute path.
        if (!Cwd(parent) || !isSuccess(command("RMD " + name), 250, 257))
            return broke("RMD " + trimmed);
    }
    return true;
}

std::string ZFtpUser::joinPath(const std::string& dir, const std::string& name)
{
    // Adds a slash only when dir lacks one: "/a/" or "/a" with "b" both give "/a/b".
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

void ZFtpUser::Close()
{
    // A running transfer is stopped and its thread joined before the sockets are closed.
    if (m_dataThread.joinable())
        stopTransfer();
    NetSocket::closeSocket(m_dataSocket);
    NetSocket::closeSocket(m_controlSocket);
    m_replies.clear();
    m_loginState = NotLoggedIn;
}

// Connects to the PASV address, starts the one data thread that matches the modes set by the
// caller, and waits until that thread is ready or already done.
bool ZFtpUser::openDataConnection()
{
    m_dataSocket = NetSocket::openTcp();
    if (m_dataSocket < 0 || !NetSocket::connectTo(m_dataSocket, m_dataAddr, m_replyTimeoutMs)) {
        NetSocket::closeSocket(m_dataSocket);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Reset before the thread starts, so nothing from an earlier transfer is read as this
        // one's state.
        m_dataReady = m_dataGo = m_dataDone = m_dataComplete = false;
    }
    // Exactly one of the two modes must be set; with both or neither, the socket is closed and
    // false returned.
    if (m_sendMode > 0 && m_recvMode < 0) {
        m_dataThread = std::thread(&ZFtpUser::sendLoop, this);
    } else if (m_recvMode > 0 && m_sendMode < 0) {
        m_dataThread = std::thread(&ZFtpUser::receiveLoop, this);
    } else {
        NetSocket::closeSocket(m_dataSocket);
        return false;
    }
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // This wait has no time-out: it ends when the thread calls waitForGo or markDone, and a send
    // thread calls waitForGo only after the supplier has handed out the first chunk.
    m_stateChanged.wait(lock, [this] { return m_dataReady || m_dataDone; });
    return true;
}

bool ZFtpUser::dataDone()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_dataDone;
}

bool ZFtpUser::waitTransfer()
{
    // The first reply must accept the transfer (150 or 125); anything else, a time-out included,
    // stops the data thread.
    const int first = ReadReply();
    if (first != 150 && first != 125) {
        stopTransfer();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Go lets the waiting data thread start moving bytes.
        m_dataGo = true;
    }
    m_stateChanged.notify_all();
    bool graceUsed = false;
    for (;;) {
        const int code = ReadReply();
        if (code == 226)
            return finishTransfer();
        if (code == 0 && flagSet()) {
            // While data still moves the server has nothing to say; once our side has ended it
            // gets one more reply time-out to confirm.
            if (!dataDone())
                continue;
            if (!graceUsed) {
                graceUsed = true;
                continue;
            }
        }
        // Any other code, an error, a second time-out after the data has ended, or a cleared flag
        // ends the transfer as failed.
        stopTransfer();
        return false;
    }
}

bool ZFtpUser::finishTransfer()
{
    bool done;
    {
        // 226 may arrive before the data thread has finished; the thread gets one reply time-out
        // to finish, else it is stopped and the transfer fails.
        std::unique_lock<std::mutex> lock(m_stateMutex);
        done =
            m_stateChanged.wait_for(lock, std::chrono::milliseconds(m_replyTimeoutMs), [this] { return m_dataDone; });
    }
    if (!done) {
        stopTransfer();
        return false;
    }
    if (m_dataThread.joinable())
        m_dataThread.join();
    bool complete;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Success needs the data thread to have moved everything, not just the server's 226.
        complete = m_dataComplete;
    }
    releaseTransfer();
    return complete;
}

void ZFtpUser::stopTransfer()
{
    // Both the caller's flag and the built-in one are cleared; then the socket is woken so a
    // blocked send or receive returns and the thread can be joined.
    m_runningFlag->store(false);
    m_running.store(false);
    NetSocket::wake(m_dataSocket);
    m_stateChanged.notify_all();
    if (m_dataThread.joinable())
        m_dataThread.join();
    releaseTransfer();
}

void ZFtpUser::releaseTransfer()
{
    if (m_dataThread.joinable()) {
        // Only reached when a transfer was left half-set-up; never leave a thread behind.
        m_runningFlag->store(false);
        NetSocket::wake(m_dataSocket);
        m_stateChanged.notify_all();
        m_dataThread.join();
    }
    m_running.store(false);
    // The built-in flag becomes the current one again, so no pointer to a caller's flag is kept
    // after the transfer.
    m_runningFlag = &m_running;
    NetSocket::closeSocket(m_dataSocket);
    m_sendMode = m_recvMode = -1;
    // The callbacks are dropped, so whatever they hold is released after every transfer.
    m_chunkSupplier = nullptr;
    m_bufferSupplier = nullptr;
    m_streamConsumer = nullptr;
    m_swapConsumer = nullptr;
    m_collectConsumer = nullptr;
}

bool ZFtpUser::waitForGo()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // Ready wakes openDataConnection; the thread then waits here for go from waitTransfer.
    m_dataReady = true;
    m_stateChanged.notify_all();
    // The caller's own abort flag is cleared without a notification, so it is polled.
    while (!m_dataGo && flagSet())
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(10));
    // False when the flag was cleared first; the loop then moves nothing and the transfer counts
    // as incomplete.
    return m_dataGo && flagSet();
}

void ZFtpUser::markDone(bool complete)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Done and complete are set together under the lock, so finishTransfer never reads one
        // without the other.
        m_dataDone = true;
        m_dataComplete = complete;
        m_dataReady = true;
    }
    m_stateChanged.notify_all();
}

void ZFtpUser::sendLoop()
{
    char* buffer = nullptr;
    uint32_t length = 0;
    // The first chunk is fetched before the thread reports ready, so the supplier is asked for
    // data before the server's first reply is read.
    if (m_sendMode == SendChunks)
        m_chunkSupplier(0, &buffer, &length);
    else if (m_sendMode == SendOneBuffer)
        m_bufferSupplier(&buffer, &length);
    // The flag is set true here, a caller's own flag included, before waitForGo polls it.
    m_runningFlag->store(true);
    bool complete = false;
    if (waitForGo()) {
        int64_t total = 0;
        uint32_t offset = 0;
        for (;;) {
            // An empty chunk ends the data with everything sent; an empty first chunk sends a file
            // of zero bytes.
            if (!buffer || length == 0) {
                complete = true;
                break;
            }
            if (!flagSet())
                break;
            const Clock::time_point t0 = Clock::now();
            // sendSome may take only part of the chunk; offset tracks it, e.g. a 1000-byte chunk
            // sent as 600 then 400 reaches offset 1000 and only then asks for the next chunk.
            const long n = NetSocket::sendSome(m_dataSocket, buffer + offset, length - offset);
            if (n <= 0) {
                // A failed send clears the flag, so waitTransfer stops at its next time-out
                // instead of waiting on.
                m_runningFlag->store(false);
                break;
            }
            if (m_speed)
                m_speed(static_cast<uint32_t>(n), microsSince(t0));
            total += n;
            offset += static_cast<uint32_t>(n);
            if (offset < length)
                continue;
            if (m_sendMode != SendChunks) {
                complete = true;
                break;
            }
            offset = 0;
            // The supplier receives the running total, e.g. 3000 after three 1000-byte chunks.
            m_chunkSupplier(total, &buffer, &length);
        }
    }
    // The end of our data stream is what tells the server the file is whole.
    NetSocket::shutdownSend(m_dataSocket);
    // A stop during the last send still counts as incomplete.
    markDone(complete && flagSet());
}

void ZFtpUser::receiveLoop()
{
    // The first segment is allocated before anything else; in swap mode it also serves as the
    // buffer for the first receive.
    m_segments.push_back(FtpSegment{new char[kSegmentSize], 0, kSegmentSize});
    char* swapBuffer = m_segments.back().data;
    uint32_t swapSize = kSegmentSize;
    m_runningFlag->store(true);
    bool complete = false;
    if (waitForGo()) {
        while (flagSet()) {
            FtpSegment& last = m_segments.back();
            char* target = last.data;
            uint32_t room = last.capacity;
            // Stream mode reuses the whole last segment each time, swap mode uses the buffer the
            // consumer gave last, and collect mode fills what is left of the last segment.
            if (m_recvMode == RecvSwap) {
                target = swapBuffer;
                room = swapSize;
            } else if (m_recvMode == RecvCollect) {
                target = last.data + last.used;
                room = last.capacity - last.used;
            }
            const Clock::time_point t0 = Clock::now();
            const long n = NetSocket::recvSome(m_dataSocket, target, room);
            // 0 is the end of the data stream, which the server sends once all is sent; it counts
            // as complete only if nobody stopped the transfer.
            if (n == 0) {
                complete = flagSet();
                break;
            }
            if (n < 0) {
                m_runningFlag->store(false);
                break;
            }
            if (m_speed)
                m_speed(static_cast<uint32_t>(n), microsSince(t0));
            const uint32_t got = static_cast<uint32_t>(n);
            if (m_recvMode == RecvStream) {
                m_streamConsumer(target, got, room);
            } else if (m_recvMode == RecvSwap) {
                uint32_t size = 0;
                char* next = m_swapConsumer(target, got, &size);
                // A null buffer or a size of 0 from the consumer stops the transfer as incomplete.
                if (!next || size == 0) {
                    m_runningFlag->store(false);
                    break;
                }
                swapBuffer = next;
                swapSize = size;
            } else if (m_recvMode == RecvCollect) {
                last.used += got;
                // A full segment gets a new one behind it, so collected data grows 65536 bytes at
                // a time.
                if (last.used == last.capacity)
                    m_segments.push_back(FtpSegment{new char[kSegmentSize], 0, kSegmentSize});
            }
        }
    }
    // A collect consumer gets a copy of the segment list, and the buffers are then freed; without
    // one, they stay for listWith; in the other modes the segment was only a receive buffer.
    if (m_recvMode == RecvCollect && m_collectConsumer) {
        m_collectConsumer(std::vector<FtpSegment>(m_segments));
        freeSegments();
    } else if (m_recvMode != RecvCollect) {
        freeSegments();
    }
    markDone(complete);
}

void ZFtpUser::freeSegments()
{
    // Each segment owns its buffer, so every one is deleted before the list is cleared.
    for (FtpSegment& s : m_segments)
        delete[] s.data;
    m_segments.clear();
}
