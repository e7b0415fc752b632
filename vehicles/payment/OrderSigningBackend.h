#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

// The boundary to the signing plugin, which holds the crypto library: payment orders are signed
// with it, opened on the first signature.
class OrderSigningBackend
{
public:
    virtual ~OrderSigningBackend() = default;
    // The raw SHA-1 RSASSA-PKCS1-v1_5 signature of `data` under the PEM private key. Empty with
    // the reason in `error` when the key is not a usable RSA private key (also when it fails its
    // consistency check) or signing fails.
    virtual QByteArray signSha1Rsa(const QByteArray &privateKeyPem, const QByteArray &data, QString *error) const = 0;
};

#define VelmorOrderSigningBackend_iid "org.velmor.OrderSigningBackend/1.0"
Q_DECLARE_INTERFACE(OrderSigningBackend, VelmorOrderSigningBackend_iid)
