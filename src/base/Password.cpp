#include "base/Password.h"

#include "base/RowReader.h"
#include "base/WholeResults.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vorda {

namespace {

// --- MD5 (RFC 1321) block function ---

constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 64> kShift = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

using Block = std::array<std::uint8_t, 64>;

std::uint32_t rotl(std::uint32_t x, int c)
{
    return (x << c) | (x >> (32 - c));
}

void md5Block(std::array<std::uint32_t, 4> &state, const std::uint8_t *block)
{
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
               (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = b + rotl(a + f + kSine[i] + w[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void putLength(Block &block, std::uint64_t bits)
{
    for (int i = 0; i < 8; ++i)
        block[56 + i] = std::uint8_t(bits >> (8 * i));
}

// --- libsodium ---

void initSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}

bool isArgon2(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) ||
           stored.startsWith(QLatin1String("$argon2i$"));
}

bool isLegacyDigest(const QString &stored)
{
    if (stored.size() != 32)
        return false;
    for (const QChar ch : stored) {
        // Hexadecimal digits only: another script's digit never matches a digest.
        const QChar lower = ch.toLower();
        if (!(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) &&
            !(lower >= QLatin1Char('a') && lower <= QLatin1Char('f')))
            return false;
    }
    return true;
}

} // namespace

QString PasswordDigest(const QString &password)
{
    // The message is as long in bytes as the text is in UTF-16 units, taken from the UTF-16LE
    // bytes block by block with every other 64-byte run skipped. The old program digested
    // exactly this, and the stored rows depend on it.
    const qsizetype n = password.size();
    QByteArray utf16(2 * n, '\0');
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = password.at(i).unicode();
        utf16[2 * i] = char(u & 0xff);
        utf16[2 * i + 1] = char(u >> 8);
    }
    QByteArray message(n, '\0');
    for (qsizetype j = 0; j < n; ++j)
        message[j] = utf16[j + 64 * (j / 64)];

    std::array<std::uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(message.constData());
    const qsizetype fullBlocks = n / 64;
    for (qsizetype b = 0; b < fullBlocks; ++b)
        md5Block(state, bytes + 64 * b);

    const int r = int(n % 64);
    Block last{};
    std::memcpy(last.data(), bytes + 64 * fullBlocks, std::size_t(r));
    last[std::size_t(r)] = 0x80;
    const std::uint64_t bits = std::uint64_t(n) * 8;
    if (r < 56) {
        putLength(last, bits);
        md5Block(state, last.data());
    } else {
        md5Block(state, last.data());
        Block extra{};
        // The old program's padding block was not cleared: for these four remainders it still
        // held the tail of the UTF-16 text "0123" in front of the length field.
        if (r <= 59) {
            static const char16_t kTail[] = u"0123";
            for (int c = 0; c < 60 - r; ++c) {
                extra[std::size_t(2 * r - 64 + 2 * c)] = std::uint8_t(kTail[c] & 0xff);
                extra[std::size_t(2 * r - 64 + 2 * c + 1)] = std::uint8_t(kTail[c] >> 8);
            }
        }
        putLength(extra, bits);
        md5Block(state, extra.data());
    }

    static const char kHex[] = "0123456789abcdef";
    QString out;
    out.reserve(32);
    for (const std::uint32_t word : state) {
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = std::uint8_t(word >> (8 * i));
            out += QLatin1Char(kHex[byte >> 4]);
            out += QLatin1Char(kHex[byte & 0x0f]);
        }
    }
    return out;
}

QString HashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), std::size_t(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash a password");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &stored, const QString &password)
{
    if (isArgon2(stored)) {
        initSodium();
        const QByteArray hash = stored.toLatin1();
        const QByteArray utf8 = password.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                        std::size_t(utf8.size())) == 0;
    }
    if (!isLegacyDigest(stored))
        return false;
    // The old database compared the digest as text without regard to case.
    const QByteArray expected = stored.toLower().toLatin1();
    const QByteArray actual = PasswordDigest(password).toLatin1();
    return sodium_memcmp(expected.constData(), actual.constData(), 32) == 0;
}

bool PasswordUsable(const QString &stored)
{
    if (isLegacyDigest(stored))
        return true;
    if (!isArgon2(stored))
        return false;
    initSodium();
    // The check of the cost limits reads the whole string as a verification would, and
    // refuses one it cannot read.
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

bool PasswordNeedsRehash(const QString &stored)
{
    if (!isArgon2(stored))
        return true;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

namespace {

// An Argon2id hash of a password nobody types, made once with the same cost limits as every
// stored hash.
const QString &timingDummyHash()
{
    static const QString hash = HashPassword(QStringLiteral("\x01vorda-no-such-user\x01"));
    return hash;
}

// Replaces a verified user's legacy digest or outdated hash. The hash is made before the
// transaction, so the write lock is held only for the update. A user whose password was just
// verified is let in even when the row cannot be written now (database busy or read-only): the
// new form is then written at a later login.
void rehash(Db &db, qint64 userId, const QString &stored, const QString &password)
{
    try {
        const QString fresh = HashPassword(password);
        // Only this user's row, and only if nobody changed the password meanwhile.
        Db::Transaction t(db);
        db.exec(QStringLiteral("update cq_user set FPassword=? where FUserID=? and FPassword=?"),
                {fresh, userId, stored});
        t.commit();
    } catch (const std::exception &e) {
        qWarning("the password of user %lld stays in its old form for now: %s", userId, e.what());
    }
}

} // namespace

std::optional<LoginUser> CheckLogin(Db &db, const QString &userName, const QString &password)
{
    const QString name = userName.trimmed();
    // User names are unique without regard to case; should old data hold several spellings,
    // each is tried in key order, as the old program accepted any matching row.
    struct Candidate {
        qint64 id;
        QString ifAdmin;
        QString stored;
    };
    std::vector<Candidate> candidates;
    {
        // With its value beside it: one round trip to a distant server, not a prepared
        // statement's two.
        const WholeResultScope whole;
        EachRow(db,
                QStringLiteral("select FUserID,FIfAdmin,FPassword from cq_user "
                               "where FValid=1 and upper(FUserName)=upper(?) order by FUserID"),
                {name}, [&](const RowView &row) {
                    candidates.push_back({row.integer(0), row.text(1), row.text(2)});
                });
    }
    bool hashed = false;
    for (const Candidate &c : candidates) {
        hashed = hashed || isArgon2(c.stored);
        if (!VerifyPassword(c.stored, password))
            continue;
        if (PasswordNeedsRehash(c.stored))
            rehash(db, c.id, c.stored, password);
        return LoginUser{QString::number(c.id), c.ifAdmin, name};
    }
    // A name that does not exist (or whose stored form is cheap to check) must cost as much as
    // a wrong password, or the time of the answer tells which names exist.
    if (!hashed)
        VerifyPassword(timingDummyHash(), password);
    return std::nullopt;
}

} // namespace vorda
