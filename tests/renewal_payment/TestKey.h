#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

// A throwaway 1024-bit RSA key made when the test runs: its PKCS#8 PEM text, and a check of an
// order-string signature against its public half.
struct TestKey
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_RSA_gen(1024), &EVP_PKEY_free};

    QByteArray pem() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char *data = nullptr;
        const long length = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, int(length));
    }
    bool writeTo(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(pem()) > 0;
    }
    // `encoded` as the order string carries it: percent-encoded Base64.
    bool verifies(const QString &text, const QString &encoded) const
    {
        const QByteArray signature = QByteArray::fromBase64(QUrl::fromPercentEncoding(encoded.toLatin1()).toLatin1());
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_PKEY_CTX *pctx = nullptr;
        if (EVP_DigestVerifyInit(md.get(), &pctx, EVP_sha1(), nullptr, key.get()) != 1
            || EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
            return false;
        const QByteArray data = text.toUtf8();
        return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                                size_t(data.size())) == 1;
    }
};
