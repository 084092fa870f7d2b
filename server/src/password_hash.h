#pragma once
// Salted PBKDF2-HMAC-SHA256 for the stored user and role passwords.

#include <QByteArray>
#include <QString>

namespace romaneio::server::detail {

struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// A fresh random salt and the hash of `password` under it.
PasswordHash hashPassword(const QString &password);
// Compares in constant time, so the check leaks nothing through its timing.
bool verifyPassword(const QString &password, const PasswordHash &stored);

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

} // namespace romaneio::server::detail
