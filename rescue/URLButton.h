#pragma once

#include "Button.h"

// A button that carries one address.
class URLButton : public Button
{
    Q_OBJECT
public:
    using Button::Button;

    QString URL() const { return m_url; }
    void setURL(const QString &url) { m_url = url; }

private:
    QString m_url;
};
