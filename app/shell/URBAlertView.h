#pragma once

#include "AlertView.h"

#include <functional>

// The app's alert: an AlertView without a cancel button that is its own delegate and answers its
// dismissal through a block (button index first, the alert second).
class URBAlertView : public AlertView, public AlertViewDelegate
{
    Q_OBJECT
public:
    using DismissBlock = std::function<void(int buttonIndex, AlertView *alert)>;

    URBAlertView(const QString &title, const QString &message, QWidget *parent = nullptr);

    void setDidDismissBlok(DismissBlock block) { m_didDismiss = std::move(block); }

    void alertViewDidDismissWithButtonIndex(AlertView *alertView, int buttonIndex) override;

private:
    DismissBlock m_didDismiss;
};
