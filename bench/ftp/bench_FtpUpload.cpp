// Uploads one large file with our FTP client (65535-byte chunks read from disk, as the firmware
// upload does) and with curl -T, to the same pyftpdlib server on loopback, and prints MiB/s of
// each. Both copies are checked for their size.
#include <FtpTestServer.h>
#include <TestAppDir.h>
#include <ZFtpUser.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const qint64 size = mib << 20;
    TestAppDir dir;
    const QString source = dir.root() + "/package.bin";
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (qint64 i = 0; i < mib; ++i) {
            gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block);
        }
    }
    FtpTestServer server(dir.root() + "/ftp");
    if (!server.isRunning()) {
        std::fprintf(stderr, "FTP server did not start\n");
        return 1;
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 1;
    std::unique_ptr<char[]> chunk(new char[65535]);
    ZFtpUser ftp;
    ftp.SetServer("127.0.0.1", server.port());
    ftp.SetLogin("root", "secret");
    QElapsedTimer clock;
    clock.start();
    bool ok = ftp.Connect() && ftp.Stor("/ours.bin", [&](int64_t, char** b, uint32_t* n) {
        const qint64 got = in.read(chunk.get(), 65535);
        *b = got > 0 ? chunk.get() : nullptr;
        *n = got > 0 ? uint32_t(got) : 0;
    });
    const double oursSeconds = clock.nsecsElapsed() / 1e9;
    ftp.Close();
    ok = ok && QFileInfo(server.root() + "/ours.bin").size() == size;

    QProcess curl;
    clock.restart();
    curl.start("curl", {"-s", "-S", "-T", source,
                        QStringLiteral("ftp://root:secret@127.0.0.1:%1/curl.bin").arg(server.port())});
    const bool curlOk =
        curl.waitForFinished(600000) && curl.exitCode() == 0 && QFileInfo(server.root() + "/curl.bin").size() == size;
    const double curlSeconds = clock.nsecsElapsed() / 1e9;

    std::printf("upload of %lld MiB to pyftpdlib on 127.0.0.1\n", static_cast<long long>(mib));
    std::printf("  ZFtpUser   %s %8.1f MiB/s (%.2f s)\n", ok ? "ok    " : "FAILED", mib / oursSeconds, oursSeconds);
    std::printf("  curl -T    %s %8.1f MiB/s (%.2f s)\n", curlOk ? "ok    " : "FAILED", mib / curlSeconds, curlSeconds);
    return ok && curlOk ? 0 : 1;
}
