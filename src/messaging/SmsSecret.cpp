#include "messaging/SmsSecret.h"

#include "base/DurableFiles.h"
#include "base/ProgramFolder.h"

#include <QFile>

#include <sodium.h>

#include <stdexcept>

namespace vorda {

namespace {

const QLatin1String kPrefix("sodium1:");

void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

std::optional<QByteArray> readKey()
{
    QFile f(SmsKeyFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

QByteArray readOrMakeKey()
{
    if (auto key = readKey())
        return *key;
    if (QFile::exists(SmsKeyFilePath()))
        throw std::runtime_error("短信密钥文件无法读取：" + SmsKeyFilePath().toStdString());
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    // Made readable by its owner only from the start, then put in place in one step; a key
    // file that another start made meanwhile wins.
    const QString temp = SmsKeyFilePath() + QStringLiteral(".new");
    QFile::remove(temp);
    QFile f(temp);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         f.write(key) == key.size() && f.flush() && SyncPath(temp, false);
    f.close();
    if (!written || !RenameWithoutReplacing(temp, SmsKeyFilePath())) {
        QFile::remove(temp);
        if (auto other = readKey())
            return *other;
        throw std::runtime_error("短信密钥文件无法写入：" + SmsKeyFilePath().toStdString());
    }
    SyncPath(ProgramFolder(), true);
    return key;
}

} // namespace

QString SmsKeyFilePath()
{
    return ProgramFolder() + QStringLiteral("sms.key");
}

QString SealSmsPassword(const QString &password)
{
    initSodium();
    QByteArray key = readOrMakeKey();
    const QByteArray plain = password.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

bool IsSealedSmsPassword(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

std::optional<QString> OpenSmsPassword(const QString &stored)
{
    if (!IsSealedSmsPassword(stored))
        return stored;
    initSodium();
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &sealed = *decoded;
    const auto overhead =
        static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (sealed.size() < overhead)
        return std::nullopt;
    auto key = readKey();
    if (!key)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, '\0');
    const int failed = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
        reinterpret_cast<const unsigned char *>(key->constData()));
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    if (failed != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace vorda
