#pragma once

#include "core_global.h"

#include <QByteArray>
#include <QString>

// A configuration file on an FTP server. Stored as Base64 text of its AES-128 ciphertext when
// encrypted (ECB, zero padding, under `key()`), as the plain text otherwise; a fetch always
// decodes the body as Base64. "a=1" encrypted is stored as the Base64 of one 16-byte block,
// AES-128-ECB of 61 3d 31 and 13 zero bytes.
//
// Each call holds the calling thread in a local event loop for at most kTimeoutMs and returns
// true when the transfer finished without a network error. The port is 21 but for tests.
class CORE_EXPORT FtpIniFile
{
public:
    static constexpr int kTimeoutMs = 3000;

    static bool get(const QString& host, const QString& user, const QString& password, const QString& path,
                    QString& content, bool encrypted, quint16 port = 21);
    static bool put(const QString& host, const QString& user, const QString& password, const QString& path,
                    const QString& content, bool encrypted, quint16 port = 21);
    // The AES-128 key of those files: MD5 of the program's passphrase.
    static QByteArray key();
};
