/*
 * Receives the alert's dismissal as its own delegate and passes it to the stored block, if one is
 * set.
 */
#include "URBAlertView.h"

URBAlertView::URBAlertView(const QString &title, const QString &message, QWidget *parent)
    : AlertView(title, message, nullptr, QString(), {}, parent)
{
    setDelegate(this);
}

void URBAlertView::alertViewDidDismissWithButtonIndex(AlertView *alertView, int buttonIndex)
{
    if (m_didDismiss)
        m_didDismiss(buttonIndex, alertView);
}
