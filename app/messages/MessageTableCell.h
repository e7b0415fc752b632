#pragma once

#include "MessageItems.h"
#include "TableViewCell.h"

#include <functional>

class Button;

// A row of the message categories: icon, name, a round blue badge with the unread count, the
// reminder switch (in view only in the switch mode) and a thin line at the bottom. The switch
// writes the row item's `reciveMessage`.
class MessageTableCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit MessageTableCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                              QWidget *parent = nullptr);

    const MessageTableCellItemDetailPtr &itemDetailInfo() const { return m_item; }
    void setItemDetailInfo(MessageTableCellItemDetailPtr item);
    bool showMessageSwitch() const { return m_showMessageSwitch; }
    void setShowMessageSwitch(bool show);
    void setReciveMessageChangedHandler(std::function<void(const MessageTableCellItemDetailPtr &)> handler)
    {
        m_changed = std::move(handler);
    }

    ImageView *messageImageView() const { return m_messageImageView; }
    Label *messageTitleLabel() const { return m_messageTitleLabel; }
    Label *messageUnreadLabel() const { return m_messageUnreadLabel; }
    ImageView *messageUnreadBackgroundImageView() const { return m_badge; }
    Button *switchBtn() const { return m_switchBtn; }
    ImageView *bottomLineView() const { return m_bottomLineView; }
    // The picture the switch shows now: "bsk_location_on" or "bsk_location_off".
    QString switchPictureName() const;

    void switchBtnAction();

protected:
    void layoutSubviews() override;

private:
    void setUP();
    void placeSwitch();

    MessageTableCellItemDetailPtr m_item;
    ImageView *m_messageImageView = nullptr;
    Label *m_messageTitleLabel = nullptr;
    Label *m_messageUnreadLabel = nullptr;
    ImageView *m_badge = nullptr;
    Button *m_switchBtn = nullptr;
    ImageView *m_bottomLineView = nullptr;
    bool m_showMessageSwitch = false;
    std::function<void(const MessageTableCellItemDetailPtr &)> m_changed;
};
