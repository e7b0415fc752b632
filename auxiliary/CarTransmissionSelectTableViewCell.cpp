/*
 * Builds two toggle buttons in the cell's content view and keeps them exclusive. Both clicks run
 * through onClick, which uses the button last switched on, held in m_lastBtn, to find the one to
 * switch off.
 */
#include "CarTransmissionSelectTableViewCell.h"

#include "Button.h"
#include "ButtonLook.h"
#include "FenwoldColor.h"

CarTransmissionSelectTableViewCell::CarTransmissionSelectTableViewCell(Style style, const QString &reuseIdentifier,
                                                                       QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    auto make = [this](const QString &title, const QRect &frame) {
        // Bordered system buttons: the chosen one draws tint-filled with a white title.
        auto *button = new Button(contentView());
        ButtonLook::setSystem(button);
        button->setGeometry(frame);
        button->setTitle(title);
        button->setTitleColor(Qt::black);
        button->setBackgroundColor(Qt::white);
        button->setBorder(0.5, Fenwold::Color::lightGray());
        connect(button, &QAbstractButton::clicked, this, [this, button]() { onClick(button); });
        return button;
    };
    m_manual = make(QStringLiteral("手动档"), QRect(10, 17, 60, 30));
    m_automatic = make(QStringLiteral("自动档"), QRect(80, 17, 60, 30));
}

void CarTransmissionSelectTableViewCell::onClick(Button *button)
{
    // Clearing leaves m_lastBtn on the cleared button; the next tap on the other one just
    // unselects it again.
    if (button->isSelected()) {
        button->setSelected(false);
        return;
    }
    button->setSelected(true);
    // After select, clear and select on one button, m_lastBtn equals button; without the
    // comparison it would be switched off again at once.
    if (m_lastBtn && m_lastBtn != button)
        m_lastBtn->setSelected(false);
    m_lastBtn = button;
}
