#pragma once

#include <QString>

// Signs texts for a payment request.
class DataSigner
{
public:
    virtual ~DataSigner() = default;
    virtual QString algorithmName() const = 0;
    virtual QString signString(const QString &string) const = 0;
};

// A placeholder signer: "MD5" and an empty signature for any text. Nothing signs with it.
class MD5DataSigner : public DataSigner
{
public:
    QString algorithmName() const override { return QStringLiteral("MD5"); }
    QString signString(const QString &string) const override
    {
        Q_UNUSED(string)
        return QString();
    }
};
