/*
 * Hashes passwords with OpenSSL's PBKDF2-HMAC-SHA256 and checks them against the self-describing
 * text that make produces. parse is the single gate for stored texts: isHash only runs it. verify
 * reruns the derivation with the stored salt, iteration count and hash length, then compares in
 * constant time.
 */
#include "platform/passwordhash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 210000;
// Texts claiming more work than this are refused rather than run: a stored row must not stall a login.
constexpr int kMaxIterations = 10000000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Returns an empty array when OpenSSL fails; make and verify both treat empty as failure.
QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), length,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, Parsed *p)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != Scheme)
        return false;
    bool ok = false;
    p->iterations = parts.at(1).toInt(&ok);
    if (!ok || p->iterations < 1 || p->iterations > kMaxIterations)
        return false;
    // Decoding is strict, and an empty salt or hash is refused too. Characters outside Latin-1
    // become '?', which fails decoding.
    const auto decode = [](const QString &text, QByteArray *out) {
        const auto r =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *out = r.decoded;
        return bool(r) && !out->isEmpty();
    };
    return decode(parts.at(2), &p->salt) && decode(parts.at(3), &p->hash) && p->hash.size() <= 64;
}

} // namespace

namespace PasswordHash {

QString problem(const QString &plain)
{
    // Only an all-blank password counts as empty; any other keeps its leading and trailing blanks,
    // and they are hashed.
    if (plain.trimmed().isEmpty())
        return QStringLiteral("用户口令不能为空，请输入!");
    // size counts UTF-16 code units, so a character outside the BMP counts as two toward
    // MaxLength.
    if (plain.size() > MaxLength)
        return QStringLiteral("口令不能超过%1个字符！").arg(MaxLength);
    for (const QChar c : plain)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("口令不能含有换行等控制字符！");
    return {};
}

QString make(const QString &plain, QString *error)
{
    if (const QString why = problem(plain); !why.isEmpty()) {
        if (error)
            *error = why;
        return {};
    }
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1) {
        if (error)
            *error = QStringLiteral("无法取得随机数，口令未保存");
        return {};
    }
    const QByteArray hash = derive(plain.toUtf8(), salt, kIterations, kHashBytes);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("口令散列失败，口令未保存");
        return {};
    }
    // With 16 salt bytes and 32 hash bytes, the text is pbkdf2-sha256$210000$ followed by 24 and
    // then 44 base64 characters, joined by $.
    return Scheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool isHash(const QString &stored)
{
    Parsed p;
    return parse(stored, &p);
}

bool verify(const QString &stored, const QString &typed)
{
    Parsed p;
    if (!parse(stored, &p))
        return false;
    // Deriving at the stored hash's length lets texts made with another hash size, up to 64 bytes,
    // still verify.
    const QByteArray got = derive(typed.toUtf8(), p.salt, p.iterations, int(p.hash.size()));
    return got.size() == p.hash.size() &&
           CRYPTO_memcmp(got.constData(), p.hash.constData(), size_t(got.size())) == 0;
}

} // namespace PasswordHash
