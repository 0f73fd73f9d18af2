#pragma once

// Files and programs the tests make and read back (header only).

#include "TestAppDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace TestFiles {

// The whole file, empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file whole, making its folder first; the test fails where it cannot.
inline void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// Runs a program to its end, in `dir` when given, with `input` on its standard input; its errors
// go to the test's. False when it is not there, fails or takes longer than a minute.
inline bool run(const QString& program, const QStringList& args, const QByteArray& input = QByteArray(),
                const QString& dir = QString())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What a Python run gave: whether it ended well, and its standard output and error.
struct Ran
{
    bool ok = false;
    QByteArray output;
    QByteArray errors;
};

// Runs Python (TestAppDir::python()) with `args` ("-c" and a script's text, or a script's path,
// and its arguments) and `input` on its standard input, for at most a minute.
inline Ran python(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(TestAppDir::python(), args);
    Ran ran;
    if (!p.waitForStarted(10000))
        return ran;
    p.write(input);
    p.closeWriteChannel();
    ran.ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    ran.output = p.readAllStandardOutput();
    ran.errors = p.readAllStandardError();
    return ran;
}

// Whether two files hold the same bytes, as cmp(1) finds.
inline bool sameBytes(const QString& a, const QString& b)
{
    return run(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
}

} // namespace TestFiles
