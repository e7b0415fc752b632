#pragma once

#include "ActionSheet.h"
#include "AlertView.h"

#include <functional>

// Alerts that report the pressed button to a block. Button indexes: with a cancel title the
// cancel button is 0 and the other titles 1, 2, ...; without one the others count from 0.
namespace Fenwold::AlertView {

using DidDismissBlok = std::function<void(::AlertView *alert, int buttonIndex)>;

// Shows an alert that is its own delegate and runs `block` (may be empty) when it is dismissed.
// A null cancel title means no cancel button.
::AlertView *showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
    const QString &title, const QString &message, DidDismissBlok block, const QString &cancelButtonTitle,
    const QStringList &otherButtonTitles = {});
// Shows an alert with one button "确定", no delegate and no block.
::AlertView *showAlertViewWithTitleMessage(const QString &title, const QString &message);

// The block runs when the alert is dismissed, while the alert is its own delegate.
void setDidDismissBlok(::AlertView *alert, DidDismissBlok block);
DidDismissBlok didDismissBlok(const ::AlertView *alert);

} // namespace Fenwold::AlertView

// Action sheets that report the pressed button to a block. Button indexes: the destructive one
// (if given), the other titles in order, the cancel one last (if given).
namespace Fenwold::ActionSheet {

using DidDismissBlok = std::function<void(::ActionSheet *sheet, int buttonIndex)>;

// A sheet that is its own delegate and runs `block` when dismissed; null titles mean no such
// button. Not shown yet (showInView).
::ActionSheet *actionSheetWithTitleBlockCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
    const QString &title, DidDismissBlok block, const QString &cancelButtonTitle,
    const QString &destructiveButtonTitle, const QStringList &otherButtonTitles = {});

void setActionSheetDidDismissBlok(::ActionSheet *sheet, DidDismissBlok block);
DidDismissBlok didDismissBlok(const ::ActionSheet *sheet);

} // namespace Fenwold::ActionSheet
