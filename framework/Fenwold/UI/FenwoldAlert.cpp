/*
 * Ties a dismissal block to an alert or an action sheet through a helper object that is a QObject
 * child of the panel, so the block is destroyed along with the panel. The factories build the
 * panel with a null delegate, make the helper its delegate and store the block in it; on dismissal
 * the helper passes the panel and the button index to the block. The setters and getters reach the
 * same helper by searching the panel's children.
 */
#include "FenwoldAlert.h"

namespace {
// The block kept with an alert or a sheet; it is the panel's delegate when the panel is its own.
class DismissBlockHolder : public QObject, public AlertViewDelegate, public ActionSheetDelegate
{
public:
    using QObject::QObject;

    Fenwold::AlertView::DidDismissBlok alertBlock;
    Fenwold::ActionSheet::DidDismissBlok sheetBlock;

    void alertViewDidDismissWithButtonIndex(::AlertView *alert, int buttonIndex) override
    {
        // Calling an empty std::function throws std::bad_function_call, and a holder made for a
        // null block has nothing else to run.
        if (alertBlock)
            alertBlock(alert, buttonIndex);
    }
    void actionSheetDidDismissWithButtonIndex(::ActionSheet *sheet, int buttonIndex) override
    {
        if (sheetBlock)
            sheetBlock(sheet, buttonIndex);
    }
};

// The first child of the holder's type is the panel's holder. With `create` false nothing is added
// and the result may be null; with true a missing holder is made once, and later calls find that
// one again.
DismissBlockHolder *holderOf(const QObject *panel, bool create)
{
    if (!panel)
        return nullptr;
    DismissBlockHolder *holder = nullptr;
    for (QObject *child : panel->children()) {
        if ((holder = dynamic_cast<DismissBlockHolder *>(child)))
            break;
    }
    if (!holder && create)
        holder = new DismissBlockHolder(const_cast<QObject *>(panel));
    return holder;
}
} // namespace

namespace Fenwold::AlertView {

::AlertView *showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
    const QString &title, const QString &message, DidDismissBlok block, const QString &cancelButtonTitle,
    const QStringList &otherButtonTitles)
{
    auto *alert = new ::AlertView(title, message, nullptr, cancelButtonTitle, otherButtonTitles);
    alert->setDelegate(holderOf(alert, true));
    setDidDismissBlok(alert, std::move(block));
    alert->show();
    return alert;
}

::AlertView *showAlertViewWithTitleMessage(const QString &title, const QString &message)
{
    auto *alert = new ::AlertView(title, message, nullptr, QStringLiteral("确定"));
    alert->show();
    return alert;
}

void setDidDismissBlok(::AlertView *alert, DidDismissBlok block)
{
    // Stores the block and leaves the delegate alone: an alert from showAlertViewWithTitleMessage,
    // which has a null delegate, still needs setDelegate before the block can run.
    if (DismissBlockHolder *holder = holderOf(alert, true))
        holder->alertBlock = std::move(block);
}

DidDismissBlok didDismissBlok(const ::AlertView *alert)
{
    const DismissBlockHolder *holder = holderOf(alert, false);
    return holder ? holder->alertBlock : DidDismissBlok();
}

} // namespace Fenwold::AlertView

namespace Fenwold::ActionSheet {

::ActionSheet *actionSheetWithTitleBlockCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
    const QString &title, DidDismissBlok block, const QString &cancelButtonTitle,
    const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
{
    auto *sheet = new ::ActionSheet(title, nullptr, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
    sheet->setDelegate(holderOf(sheet, true));
    setActionSheetDidDismissBlok(sheet, std::move(block));
    return sheet;
}

void setActionSheetDidDismissBlok(::ActionSheet *sheet, DidDismissBlok block)
{
    if (DismissBlockHolder *holder = holderOf(sheet, true))
        holder->sheetBlock = std::move(block);
}

DidDismissBlok didDismissBlok(const ::ActionSheet *sheet)
{
    const DismissBlockHolder *holder = holderOf(sheet, false);
    return holder ? holder->sheetBlock : DidDismissBlok();
}

} // namespace Fenwold::ActionSheet
