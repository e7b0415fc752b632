/*
 * Builds the child views of a table row once, in the constructor, and refills them through
 * setItemDetailInfo() when the row gets another item. The item is shared with whoever supplied it,
 * so a press on the switch changes that same object and then calls the handler, if one is set.
 * placeSwitch() settles the switch's place and visibility, and runs both on layout and on a change
 * of mode.
 */
#include "MessageTableCell.h"

#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"

using namespace Qt::StringLiterals;

MessageTableCell::MessageTableCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setUP();
}

void MessageTableCell::setUP()
{
    QWidget *content = contentView();
    m_messageImageView = new ImageView(content);

    m_badge = new ImageView(content);
    m_badge->setBackgroundColor(Fenwold::Color::colorWithHexString(u"#005bac"_s));

    m_messageTitleLabel = new Label(content);
    m_messageTitleLabel->setBackgroundColor(Qt::transparent);
    m_messageTitleLabel->setTextColor(Fenwold::Color::darkGray());
    QFont bold16;
    bold16.setPixelSize(16);
    bold16.setBold(true);
    m_messageTitleLabel->setFont(bold16);

    // A child of the badge, so hiding the badge for a count of 0 hides the number too.
    m_messageUnreadLabel = new Label(m_badge);
    m_messageUnreadLabel->setBackgroundColor(Qt::transparent);
    QFont bold13;
    bold13.setPixelSize(13);
    bold13.setBold(true);
    m_messageUnreadLabel->setFont(bold13);
    m_messageUnreadLabel->setTextAlignment(Qt::AlignCenter);
    m_messageUnreadLabel->setTextColor(Qt::white);

    m_switchBtn = new Button(content);
    m_switchBtn->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_location_off"_s), Button::Normal);
    m_switchBtn->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_location_on"_s), Button::Selected);
    connect(m_switchBtn, &Button::clicked, this, &MessageTableCell::switchBtnAction);

    // Belongs to the cell, not to its content view, so the line can span the full width beyond the
    // content's 10-pixel side margins.
    m_bottomLineView = new ImageView(this);
    m_bottomLineView->setImage(Fenwold::Image::pixmapNamed(u"bsk_location_line"_s));
}

void MessageTableCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int w = width();
    const int h = height();
    contentView()->setGeometry(10, 5, w - 20, h - 10);
    const int cw = contentView()->width();
    m_messageImageView->setGeometry(20, 8, 20, 20);
    m_badge->setGeometry(cw - 80, 8, 30, 15);
    // Half of the badge's height of 15, which makes its ends round.
    m_badge->setCornerRadius(7.5);
    m_messageUnreadLabel->setGeometry(0, 0, 30, 15);
    // QRect::right() is x + width - 1, here 39; adding 1 gives the true edge at 40, and 10 more
    // puts the title at x = 50.
    m_messageTitleLabel->setGeometry(m_messageImageView->geometry().right() + 1 + 10, 8, 200, 20);
    placeSwitch();
    m_bottomLineView->setGeometry(0, h - 1, w, 1);
    m_bottomLineView->raise();
}

void MessageTableCell::placeSwitch()
{
    // With content 300 wide the switch starts at 210 and, being 70 wide, leaves 20 free at the
    // right.
    const int x = m_showMessageSwitch ? contentView()->width() - 90 : width();
    m_switchBtn->setGeometry(x, int((contentView()->height() - 29) * 0.5), 70, 29);
    // Out of the row while the switch settings are closed: hidden, not merely past its edge.
    m_switchBtn->setVisible(m_showMessageSwitch);
    m_switchBtn->setSelected(m_item && m_item->reciveMessage);
}

void MessageTableCell::setShowMessageSwitch(bool show)
{
    m_showMessageSwitch = show;
    placeSwitch();
}

void MessageTableCell::setItemDetailInfo(MessageTableCellItemDetailPtr item)
{
    m_item = std::move(item);
    // A null item leaves the previous texts and pictures in place.
    if (!m_item)
        return;
    m_messageTitleLabel->setText(m_item->title);
    m_messageUnreadLabel->setText(QString::number(m_item->unreadMsgCount));
    m_badge->setHidden(m_item->unreadMsgCount == 0);
    m_messageImageView->setImage(Fenwold::Image::pixmapNamed(m_item->image));
    m_switchBtn->setSelected(m_item->reciveMessage);
}

QString MessageTableCell::switchPictureName() const
{
    return m_switchBtn->isSelected() ? u"bsk_location_on"_s : u"bsk_location_off"_s;
}

void MessageTableCell::switchBtnAction()
{
    // Button and item are each flipped, not copied from one another. They agree because the button
    // was last set from the item, so code that writes `reciveMessage` elsewhere must set the item
    // again or call setShowMessageSwitch(). Without an item, just the button changes.
    m_switchBtn->setSelected(!m_switchBtn->isSelected());
    if (!m_item)
        return;
    m_item->reciveMessage = !m_item->reciveMessage;
    if (m_changed)
        m_changed(m_item);
}
