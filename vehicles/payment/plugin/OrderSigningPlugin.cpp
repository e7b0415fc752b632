// velmor_signing: RSA signatures of payment orders with the crypto library. Links Qt only besides it.
#include "OrderSigningBackend.h"

#include <QObject>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

class OrderSigningPlugin : public QObject, public OrderSigningBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmorOrderSigningBackend_iid)
    Q_INTERFACES(OrderSigningBackend)
public:
    // Signs `data` with SHA-1 and PKCS#1 v1.5 padding. An empty array means failure, with the
    // reason in *error when `error` is not null; on success *error is left as it was.
    QByteArray signSha1Rsa(const QByteArray &privateKeyPem, const QByteArray &data, QString *error) const override
    {
        const auto fail = [error](const char *reason) {
            if (error)
                *error = QString::fromLatin1(reason);
            return QByteArray();
        };
        // The BIO reads the PEM bytes in place without copying them, so privateKeyPem has to
        // outlive it.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())),
                                                      &BIO_free);
        if (!bio)
            return fail("cannot read the key");
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
            PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
        if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
            return fail("the key is not an RSA private key in PEM form");
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                          &EVP_PKEY_CTX_free);
        // A key can parse and still hold numbers that do not belong together; signing with such a
        // key would give a signature that does not verify.
        if (!check || EVP_PKEY_check(check.get()) != 1)
            return fail("the key fails its consistency check");

        const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // Set by EVP_DigestSignInit and owned by `md`, so it must not be freed here.
        EVP_PKEY_CTX *pctx = nullptr;
        size_t length = 0;
        // With a null output the last call signs nothing and just reports the room needed, 256
        // bytes for a 2048-bit key.
        if (!md || EVP_DigestSignInit(md.get(), &pctx, EVP_sha1(), nullptr, key.get()) != 1
            || EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1
            || EVP_DigestSign(md.get(), nullptr, &length, in, size_t(data.size())) != 1)
            return fail("signing failed");
        QByteArray signature(qsizetype(length), Qt::Uninitialized);
        if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, in,
                           size_t(data.size())) != 1)
            return fail("signing failed");
        // The second call has put the length really written into `length`, so the array is cut to
        // it.
        signature.truncate(qsizetype(length));
        return signature;
    }
};

#include "OrderSigningPlugin.moc"
