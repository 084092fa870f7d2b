/*
 * Derives password hashes with PBKDF2 and checks passwords against them. A stored record carries
 * its own salt, iteration count and hash, and checking repeats the derivation with exactly those
 * values.
 */
#include "password_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace romaneio::server::detail {

namespace {
// Every open() of a connection pays for one derivation; this count keeps a
// login well under a tenth of a second while still costing a guesser dearly.
constexpr int kIterations = 10000;
constexpr int kHashLength = 32;
}

// Each block chains `iterations` HMACs and XORs them together; blocks are appended until `length`
// is reached and the surplus is cut. A length of 40 takes two 32-byte blocks.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < length; ++block) {
        // The block number goes in as four bytes, highest first, counted from 1, as PBKDF2 defines
        // it.
        QByteArray counter(4, '\0');
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        // Clears the message but keeps the key, so one object serves the whole derivation.
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(length);
}

PasswordHash hashPassword(const QString &password)
{
    PasswordHash h;
    h.salt.resize(16);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(h.salt.data()),
                                         reinterpret_cast<quint32 *>(h.salt.data() + h.salt.size()));
    // Stored with the hash so that records made under another kIterations still verify.
    h.iterations = kIterations;
    h.hash = pbkdf2Sha256(password.toUtf8(), h.salt, h.iterations, kHashLength);
    return h;
}

bool verifyPassword(const QString &password, const PasswordHash &stored)
{
    // An empty hash would give an empty probe, and the loop below would then report a match.
    if (stored.iterations <= 0 || stored.hash.isEmpty())
        return false;
    const QByteArray probe = pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations, stored.hash.size());
    unsigned char diff = 0;
    for (int i = 0; i < probe.size(); ++i)
        diff |= static_cast<unsigned char>(probe[i] ^ stored.hash[i]);
    return diff == 0;
}

} // namespace romaneio::server::detail
