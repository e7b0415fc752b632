/*
 * Lays out a bottom sheet of buttons and passes its events to an optional delegate. The
 * constructor registers titles and so fixes the button indexes; buildPanel() later turns them into
 * widgets, and resizeEvent() keeps the sheet at the bottom edge. Screen order may differ from
 * index order, but every button is made with its own index, so reports stay correct.
 */
#include "ActionSheet.h"

#include "Label.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// %1 takes the text colour and %2 any extra declarations; both must be filled, if only with an
// empty string.
const char *sheetButtonStyle = "QPushButton { background: white; color: %1; border: none; border-top: 1px solid #dbdbdf;"
                               " font-size: 18px; min-height: 44px; %2 } QPushButton:pressed { background: #e6e6e6; }";
}

ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles, QWidget *parent)
    : ButtonPanel(parent)
    , m_delegate(delegate)
{
    m_title = title;
    // The test is for null, not empty, so an empty but non-null title still gets a button. With a
    // destructive title, two others and a cancel title the indexes are 0, 1 and 2, and 3; without
    // the destructive one, cancel is 2.
    if (!destructiveButtonTitle.isNull())
        m_destructiveIndex = addButtonWithTitle(destructiveButtonTitle);
    for (const QString &t : otherButtonTitles)
        addButtonWithTitle(t);
    if (!cancelButtonTitle.isNull())
        m_cancelIndex = addButtonWithTitle(cancelButtonTitle);
}

void ActionSheet::showInView(QWidget *view)
{
    showIn(view ? view->window() : nullptr);
}

void ActionSheet::buildPanel()
{
    m_sheet = new QWidget(this);
    m_sheet->setObjectName(QStringLiteral("actionSheet"));
    m_sheet->setAttribute(Qt::WA_StyledBackground, true);
    m_sheet->setStyleSheet(QStringLiteral("#actionSheet { background: #e5e5ea; }"));
    auto *layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    if (!m_title.isEmpty()) {
        auto *l = new Label(m_title, m_sheet);
        QFont f = l->font();
        f.setPixelSize(13);
        l->setFont(f);
        l->setTextColor(QColor(0x8f, 0x8e, 0x94));
        l->setTextAlignment(Qt::AlignHCenter);
        l->setBackgroundColor(Qt::white);
        l->setNumberOfLines(0);
        // The text is measured 32 pixels narrower than the panel, then given 16 pixels of extra
        // height with a floor of 44: a text 40 high gives 56, one 16 high gives 44.
        l->setFixedHeight(qMax(44, l->sizeThatFits(QSize(width() - 32, 0)).height() + 16));
        layout->addWidget(l);
    }
    for (int i = 0; i < m_titles.size(); ++i) {
        // Cancel is left out here and added below the gap, so it comes last on screen even when
        // buttons added later have higher indexes.
        if (i == m_cancelIndex)
            continue;
        QPushButton *b = makeButton(i, m_sheet);
        b->setStyleSheet(QString::fromLatin1(sheetButtonStyle)
                             .arg(i == m_destructiveIndex ? QStringLiteral("#ff3b30") : QStringLiteral("#007aff"),
                                  QString()));
        layout->addWidget(b);
    }
    if (m_cancelIndex >= 0) {
        layout->addSpacing(8);
        QPushButton *b = makeButton(m_cancelIndex, m_sheet);
        b->setStyleSheet(QString::fromLatin1(sheetButtonStyle).arg(QStringLiteral("#007aff"), QStringLiteral("font-weight: bold;")));
        layout->addWidget(b);
    }
    m_sheet->show();
    // Called directly to place the new sheet without waiting for the panel to be resized; the
    // event argument is unused, so null is fine.
    resizeEvent(nullptr);
}

void ActionSheet::resizeEvent(QResizeEvent *)
{
    if (!m_sheet)
        return;
    // The width must be fixed before adjustSize() works out the height, and the height must be
    // known before the move. In a panel 640 high, a sheet 200 high lands at y = 440.
    m_sheet->setFixedWidth(width());
    m_sheet->adjustSize();
    m_sheet->move(0, height() - m_sheet->height());
}

void ActionSheet::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_sheet && !m_sheet->geometry().contains(event->position().toPoint()) && m_cancelIndex >= 0)
        clickButtonAtIndex(m_cancelIndex);
}

void ActionSheet::reportClicked(int index)
{
    if (ActionSheetDelegate *d = m_delegate.get())
        d->actionSheetClickedButtonAtIndex(this, index);
}

void ActionSheet::reportWillDismiss(int index)
{
    if (ActionSheetDelegate *d = m_delegate.get())
        d->actionSheetWillDismissWithButtonIndex(this, index);
}

void ActionSheet::reportDidDismiss(int index)
{
    if (ActionSheetDelegate *d = m_delegate.get())
        d->actionSheetDidDismissWithButtonIndex(this, index);
}

void ActionSheet::reportDidPresent()
{
    if (ActionSheetDelegate *d = m_delegate.get())
        d->didPresentActionSheet(this);
}
