#pragma once

#include <QString>
#include <QVariantMap>

// An error value of the program. Its domain is the message meant for the user (not a reverse-DNS
// name); the code tells the kind (2448 reply is not JSON, 2449 network failure, 2450 the server's
// result is not 0); the user-info carries the reply's members where there is one.
class KZError
{
public:
    KZError() = default;
    KZError(QString domain, int code, QVariantMap userInfo = {})
        : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo)) {}

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    const QVariantMap &userInfo() const { return m_userInfo; }
    QString localizedDescription() const { return m_domain; }
    bool isNull() const { return m_code == 0 && m_domain.isEmpty(); }

    bool operator==(const KZError &o) const
    {
        return m_domain == o.m_domain && m_code == o.m_code && m_userInfo == o.m_userInfo;
    }

private:
    QString m_domain;
    int m_code = 0;
    QVariantMap m_userInfo;
};
