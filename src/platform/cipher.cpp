/*
 * Seals and opens short texts with AES-256-GCM under a 32-byte key kept in a file in the program
 * folder. installationKey reads that key, and creates it only on the sealing path, so opening
 * never makes a new key. sealWithGcm draws a fresh 12-byte nonce for each text and returns the
 * prefix and the base64 of nonce, ciphertext and 16-byte tag; openWithGcm takes that layout apart
 * and checks the tag. SealText and OpenSealedText pass empty input straight through and give a
 * reason whenever a non-empty input yields an empty result.
 */
#include "platform/cipher.h"

#include "platform/programfolder.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// These sizes fix the sealed layout: nonce, then ciphertext as long as the UTF-8 text, then tag.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// openWithGcm refuses any text that does not start with this prefix.
const char kPrefix[] = "v1:";

// The deleter frees the cipher context on every early return.
struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Reads the installation key. A missing key file is made only when `create` (a text is being sealed);
// a file that exists but cannot be read or has the wrong size is an error and is never replaced, since
// the texts sealed with it would be lost.
QByteArray installationKey(bool create, QString *error)
{
    const QString path = Cipher::keyFilePath();
    const QByteArray native = QFile::encodeName(path);
    // Two rounds: when link() finds that another process made the key first, the second round
    // reads that key instead.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NOFOLLOW makes open fail on a symbolic link rather than follow it, and that error is
        // reported below instead of making a key.
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            struct stat st;
            const bool statted = ::fstat(fd, &st) == 0;
            // One byte more than the key is read, so a longer file shows up as 33 bytes and is
            // refused as the wrong size rather than cut to 32.
            QByteArray key(kKeyBytes + 1, '\0');
            const ssize_t got = statted ? ::read(fd, key.data(), size_t(key.size())) : -1;
            ::close(fd);
            // The checks come after close so the descriptor is released on every path; anything
            // other than a regular file is refused before its size is looked at.
            if (statted && !S_ISREG(st.st_mode)) {
                *error = QStringLiteral("密钥文件 %1 无法读取（不是文件）").arg(path);
                return {};
            }
            // Whoever can read the key can read every password sealed with it.
            if (statted && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
                *error =
                    QStringLiteral(
                        "密钥文件 %1 可被其他用户读取，拒绝使用；请将其权限改为仅所有者可读写（chmod 600）")
                        .arg(path);
                return {};
            }
            if (got < 0) {
                *error = QStringLiteral("密钥文件 %1 无法读取（%2）")
                             .arg(path, QString::fromLocal8Bit(strerror(errno)));
                return {};
            }
            if (got != kKeyBytes) {
                *error = QStringLiteral("密钥文件 %1 的大小不对（%2 字节，应为 %3 字节）")
                             .arg(path)
                             .arg(qint64(got))
                             .arg(kKeyBytes);
                return {};
            }
            key.resize(kKeyBytes);
            return key;
        }
        // Only a missing file may lead to a new key; any other open failure is reported.
        if (errno != ENOENT) {
            *error = QStringLiteral("密钥文件 %1 无法读取（%2）")
                         .arg(path, QString::fromLocal8Bit(strerror(errno)));
            return {};
        }
        // Opening never creates a key, since a new one could not open texts sealed with the lost
        // one.
        if (!create) {
            *error = QStringLiteral("密钥文件 %1 不存在").arg(path);
            return {};
        }
        QByteArray key(kKeyBytes, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1) {
            *error = QStringLiteral("无法取得随机数");
            return {};
        }
        // The key is written into a file that is owner-only from the moment it exists, and put in place
        // with link(), which never replaces a key another process or thread made meanwhile: that one is
        // read instead. The file's name is new for every attempt (mkostemp), so no other thread can write
        // into it or take it away before it is linked.
        QByteArray temp = native + ".tmpXXXXXX";
        // mkostemp replaces the XXXXXX in `temp` with the name it created, which is the name
        // linked and removed below.
        const int out = ::mkostemp(temp.data(), O_CLOEXEC);
        // Each step runs only when the previous one succeeded; fsync puts the key on disk before
        // it gets its real name.
        bool written = out >= 0 && ::fchmod(out, S_IRUSR | S_IWUSR) == 0 &&
                       ::write(out, key.constData(), size_t(kKeyBytes)) == kKeyBytes && ::fsync(out) == 0;
        if (out >= 0)
            written = ::close(out) == 0 && written;
        if (!written) {
            *error = QStringLiteral("密钥文件 %1 无法写入（%2）")
                         .arg(path, QString::fromLocal8Bit(strerror(errno)));
            if (out >= 0)
                ::unlink(temp.constData());
            return {};
        }
        const bool linked = ::link(temp.constData(), native.constData()) == 0;
        // errno is kept because the unlink below may change it.
        const int linkErrno = errno;
        ::unlink(temp.constData());
        if (linked)
            return key;
        // EEXIST means another process linked its key first; the loop goes round and reads that
        // one.
        if (linkErrno != EEXIST) {
            *error = QStringLiteral("密钥文件 %1 无法写入（%2）")
                         .arg(path, QString::fromLocal8Bit(strerror(linkErrno)));
            return {};
        }
    }
    *error = QStringLiteral("密钥文件 %1 无法读取").arg(path);
    return {};
}

} // namespace

namespace Cipher {
QString keyFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("Secu.key"));
}
} // namespace Cipher

namespace {

QString sealWithGcm(const QString &plain, QString *error)
{
    // Sealing is the only path that may create the key file.
    const QByteArray key = installationKey(true, error);
    if (key.isEmpty())
        return {};
    const QByteArray data = plain.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    // Random or context failures return empty without a reason; SealText then supplies a general
    // one.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return {};
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return {};
    // GCM output is as long as the input, so the buffer holds the ciphertext and the tag after it;
    // e.g. "ab" gives 2 + 16 bytes, 30 with the nonce, 40 base64 characters after the prefix.
    QByteArray out(data.size() + kTagBytes, '\0');
    int len = 0;
    int total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // The cipher is chosen first and the nonce length set before key and nonce are given, as the
    // length must be known when the nonce is.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(data.constData()),
                          data.size()) != 1)
        return {};
    total = len;
    // Final adds no bytes in GCM but completes the tag, which is read only after it.
    if (EVP_EncryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return {};
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, o + total) != 1)
        return {};
    out.resize(total + kTagBytes);
    // The nonce goes in front so that opening can take it back off.
    return QString::fromLatin1(kPrefix) + QString::fromLatin1((nonce + out).toBase64());
}

QString openWithGcm(const QString &sealed, QString *error)
{
    // A wrong prefix returns empty with no reason; OpenSealedText then names the text as
    // undecipherable.
    if (!sealed.startsWith(QLatin1String(kPrefix)))
        return {};
    // sizeof(kPrefix) counts the terminating NUL, hence the minus one; a bad base64 character
    // makes the decode empty, which the size check below catches.
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(int(sizeof(kPrefix)) - 1).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // Anything shorter than nonce plus tag (28 bytes) is refused before the key file is read.
    if (raw.size() < kNonceBytes + kTagBytes)
        return {};
    const QByteArray key = installationKey(false, error);
    if (key.isEmpty())
        return {};
    const QByteArray nonce = raw.left(kNonceBytes);
    const QByteArray body = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    QByteArray tag = raw.right(kTagBytes);
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return {};
    // Room beyond the body is spare; the buffer is cut to what was decrypted.
    QByteArray out(body.size() + 16, '\0');
    int len = 0;
    int total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(body.constData()),
                          body.size()) != 1)
        return {};
    total = len;
    // The expected tag is set before Final, which verifies it; a changed byte or another
    // installation's key fails there.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        return {};
    if (EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return {};
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

} // namespace

QString SealText(const QString &plain, QString *error)
{
    QString reason;
    // An empty text is never sealed, so it needs no key file.
    const QString sealed = plain.isEmpty() ? QString() : sealWithGcm(plain, &reason);
    if (!plain.isEmpty() && sealed.isEmpty() && reason.isEmpty())
        reason = QStringLiteral("加密失败");
    // `error` is always written, emptied on success, so a stale reason never survives.
    if (error)
        *error = reason;
    return sealed;
}

QString OpenSealedText(const QString &sealed, QString *error)
{
    QString reason;
    const QString plain = sealed.isEmpty() ? QString() : openWithGcm(sealed, &reason);
    if (!sealed.isEmpty() && plain.isEmpty() && reason.isEmpty())
        reason = QStringLiteral("口令文本无法解密（已损坏，或由另一台机器的密钥加密）");
    if (error)
        *error = reason;
    return plain;
}
