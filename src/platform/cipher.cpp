#include "platform/cipher.h"

#include "platform/programfolder.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const char kPrefix[] = "v1:";

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Reads the installation key. A missing key file is made only when `create` (a text is being sealed);
// a file that exists but cannot be read or has the wrong size is an error and is never replaced, since
// the texts sealed with it would be lost.
QByteArray installationKey(bool create, QString *error)
{
    const QString path = Cipher::keyFilePath();
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("密钥文件 %1 无法读取（%2）").arg(path, file.errorString());
            return {};
        }
        const QByteArray key = file.readAll();
        if (key.size() != kKeyBytes) {
            *error = QStringLiteral("密钥文件 %1 的大小不对（%2 字节，应为 %3 字节）")
                         .arg(path)
                         .arg(key.size())
                         .arg(kKeyBytes);
            return {};
        }
        return key;
    }
    if (!create) {
        *error = QStringLiteral("密钥文件 %1 不存在").arg(path);
        return {};
    }
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1) {
        *error = QStringLiteral("无法取得随机数");
        return {};
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(key) != kKeyBytes || !out.commit()) {
        *error = QStringLiteral("密钥文件 %1 无法写入（%2）").arg(path, out.errorString());
        return {};
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace

namespace Cipher {
QString keyFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("Secu.key"));
}
} // namespace Cipher

namespace {

QString sealText(const QString &plain, QString *error)
{
    const QByteArray key = installationKey(true, error);
    if (key.isEmpty())
        return {};
    const QByteArray data = plain.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return {};
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return {};
    QByteArray out(data.size() + kTagBytes, '\0');
    int len = 0;
    int total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
               != 1
        || EVP_EncryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(data.constData()),
                             data.size())
               != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return {};
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, o + total) != 1)
        return {};
    out.resize(total + kTagBytes);
    return QString::fromLatin1(kPrefix) + QString::fromLatin1((nonce + out).toBase64());
}

QString openText(const QString &sealed, QString *error)
{
    if (!sealed.startsWith(QLatin1String(kPrefix)))
        return {};
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(int(sizeof(kPrefix)) - 1).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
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
    QByteArray out(body.size() + 16, '\0');
    int len = 0;
    int total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
               != 1
        || EVP_DecryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(body.constData()),
                             body.size())
               != 1)
        return {};
    total = len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        return {};
    if (EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return {};
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

} // namespace

QString EncryStrDES(const QString &plain, QString *error)
{
    QString reason;
    const QString sealed = plain.isEmpty() ? QString() : sealText(plain, &reason);
    if (!plain.isEmpty() && sealed.isEmpty() && reason.isEmpty())
        reason = QStringLiteral("加密失败");
    if (error)
        *error = reason;
    return sealed;
}

QString DecryStrDES(const QString &sealed, QString *error)
{
    QString reason;
    const QString plain = sealed.isEmpty() ? QString() : openText(sealed, &reason);
    if (!sealed.isEmpty() && plain.isEmpty() && reason.isEmpty())
        reason = QStringLiteral("口令文本无法解密（已损坏，或由另一台机器的密钥加密）");
    if (error)
        *error = reason;
    return plain;
}
