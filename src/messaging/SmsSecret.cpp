/*
 * Seals and opens the SMS password with libsodium secretbox under a key kept in a file of the
 * program folder. The stored text is a prefix followed by base64 copies, each laid out as a nonce
 * and then the ciphertext with its MAC. Sealing reads or makes the key, drops the copy that key
 * opens, adds a fresh copy and keeps only the newest kSmsPasswordCopies. Opening only reads the
 * key, never makes it, and tries the copies newest first. Key and password bytes are wiped with
 * sodium_memzero once used.
 */
#include "messaging/SmsSecret.h"

#include "base/DurableFiles.h"
#include "base/ProgramFolder.h"

#include <QFile>
#include <QStringList>

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace vorda {

namespace {

// One sealed copy (an earlier release), or the copies of several workstations separated by ",".
const QLatin1String kOneCopy("sodium1:");
const QLatin1String kCopies("sodium2:");

void initSodium()
{
    // sodium_init returns 0 on the first call and 1 when already initialised, so calling it before
    // every use is fine; only a negative value means failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

std::optional<QByteArray> readKey()
{
    QFile f(SmsKeyFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte past the key size catches a file that is too long: only a file of exactly
    // crypto_secretbox_KEYBYTES bytes counts as a key.
    QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

QByteArray readOrMakeKey()
{
    if (auto key = readKey())
        return *key;
    // A key file that exists but is unreadable or the wrong size throws instead of being replaced,
    // because a new key could no longer open this workstation's existing copy.
    if (QFile::exists(SmsKeyFilePath()))
        throw std::runtime_error("短信密钥文件无法读取：" + SmsKeyFilePath().toStdString());
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    // Made readable by its owner only from the start, then put in place in one step; a key
    // file that another start made meanwhile wins.
    const QString temp = SmsKeyFilePath() + QStringLiteral(".new");
    // A temp file left by an earlier attempt is removed first, because NewOnly refuses to open a
    // file that already exists.
    QFile::remove(temp);
    QFile f(temp);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         f.write(key) == key.size() && f.flush() && SyncPath(temp, false);
    f.close();
    // When the rename fails because another start put its key in place first, that key is read and
    // returned and this one is dropped.
    if (!written || !RenameWithoutReplacing(temp, SmsKeyFilePath())) {
        QFile::remove(temp);
        if (auto other = readKey())
            return *other;
        throw std::runtime_error("短信密钥文件无法写入：" + SmsKeyFilePath().toStdString());
    }
    SyncPath(ProgramFolder(), true);
    return key;
}

// A copy must hold at least a nonce and a MAC. copiesOf enforces this, so the plaintext size in
// openCopy is never negative.
const auto kOverhead =
    static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);

// The sealed copies of a stored text, oldest first; damaged ones are left out.
std::vector<QByteArray> copiesOf(const QString &stored)
{
    QStringList encoded;
    if (stored.startsWith(kOneCopy))
        encoded << stored.mid(kOneCopy.size());
    else if (stored.startsWith(kCopies))
        encoded = stored.mid(kCopies.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<QByteArray> copies;
    for (const QString &e : encoded) {
        const auto decoded =
            QByteArray::fromBase64Encoding(e.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Invalid base64 and copies shorter than the overhead are dropped quietly, as damaged.
        if (decoded && decoded.decoded.size() >= kOverhead)
            copies.push_back(decoded.decoded);
    }
    return copies;
}

// The password bytes of a copy sealed with key; nothing when the key does not open it.
std::optional<QByteArray> openCopy(const QByteArray &sealed, const QByteArray &key)
{
    // The nonce is the head of the copy. The ciphertext length passed counts everything after the
    // nonce, MAC included.
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - kOverhead, '\0');
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
            reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return plain;
}

QByteArray sealCopy(const QString &password, const QByteArray &key)
{
    QByteArray plain = password.toUtf8();
    QByteArray sealed(kOverhead + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // Each copy gets its own random nonce, so two seals of the same password never give the same
    // bytes.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    return sealed;
}

void forget(QByteArray &secret)
{
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
}

} // namespace

QString SmsKeyFilePath()
{
    return ProgramFolder() + QStringLiteral("sms.key");
}

QString SealSmsPassword(const QString &password, const QString &stored)
{
    initSodium();
    QByteArray key = readOrMakeKey();
    std::vector<QByteArray> copies = copiesOf(stored);
    // This workstation's earlier copy is the one its key opens.
    std::erase_if(copies, [&key](const QByteArray &c) {
        auto plain = openCopy(c, key);
        if (!plain)
            return false;
        forget(*plain);
        return true;
    });
    copies.push_back(sealCopy(password, key));
    forget(key);
    // With 32 copies kept, the 33rd copy after the push makes the first and oldest one go, leaving
    // the newest 32 with this workstation's copy last.
    if (copies.size() > static_cast<size_t>(kSmsPasswordCopies))
        copies.erase(copies.begin(), copies.end() - kSmsPasswordCopies);
    QStringList encoded;
    for (const QByteArray &c : copies)
        encoded << QString::fromLatin1(c.toBase64());
    // The text is always written in the "sodium2:" form. A clear password gives copiesOf nothing
    // to keep, so it is dropped here.
    return kCopies + encoded.join(QLatin1Char(','));
}

bool IsSealedSmsPassword(const QString &stored)
{
    return stored.startsWith(kOneCopy) || stored.startsWith(kCopies);
}

std::optional<QString> OpenSmsPassword(const QString &stored)
{
    // Text without a sealed prefix, empty text included, is taken as a clear password and returned
    // unchanged.
    if (!IsSealedSmsPassword(stored))
        return stored;
    initSodium();
    const std::vector<QByteArray> copies = copiesOf(stored);
    if (copies.empty())
        return std::nullopt;
    auto key = readKey();
    if (!key)
        return std::nullopt;
    std::optional<QString> password;
    // The loop walks from the newest copy and stops at the first one the key opens.
    for (auto c = copies.rbegin(); c != copies.rend() && !password; ++c)
        if (auto plain = openCopy(*c, *key)) {
            password = QString::fromUtf8(*plain);
            forget(*plain);
        }
    forget(*key);
    return password;
}

} // namespace vorda
