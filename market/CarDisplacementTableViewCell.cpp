/*
 * Lays out a set of option buttons and keeps at most one of them selected. Setting new titles goes
 * through rebuild(), which replaces the buttons, drops the selection and places them with
 * layoutButtons(); a resize only places them again. Clicks arrive in btnClick(), where m_lastBtn
 * is the single record of the selection.
 */
#include "CarDisplacementTableViewCell.h"

#include "Button.h"
#include "ButtonLook.h"
#include "FenwoldColor.h"

using namespace Qt::StringLiterals;

CarDisplacementTableViewCell::CarDisplacementTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    rebuild();
}

void CarDisplacementTableViewCell::setBtnTitleInfo(const QStringList &titles)
{
    const QStringList old = m_btnTitleInfo;
    m_btnTitleInfo = titles;
    // Setting the same titles again keeps the buttons and with them the current selection.
    if (old != titles || m_displacementBtnArr.isEmpty())
        rebuild();
}

void CarDisplacementTableViewCell::rebuild()
{
    qDeleteAll(m_displacementBtnArr);
    m_displacementBtnArr.clear();
    // The selected button was among those just deleted, so the selection starts empty.
    m_lastBtn = nullptr;
    m_btnNum = m_btnTitleInfo.isEmpty() ? 3 : int(m_btnTitleInfo.size());
    for (int i = 0; i < m_btnNum; ++i) {
        // Bordered system buttons: the chosen one draws tint-filled with a white title.
        auto *button = new Button(contentView());
        ButtonLook::setSystem(button);
        button->setTitle(m_btnTitleInfo.isEmpty() ? u"未获取"_s : m_btnTitleInfo.at(i));
        button->setTitleColor(Qt::black);
        button->setTitleColor(Qt::white, Button::Selected);
        button->setBackgroundColor(Qt::white);
        button->setBorder(0.5, Fenwold::Color::gray());
        connect(button, &Button::clicked, this, [this, button] { btnClick(button); });
        button->show();
        m_displacementBtnArr.append(button);
    }
    layoutButtons();
}

void CarDisplacementTableViewCell::layoutButtons()
{
    // Three columns with four gaps of 10: a width of 320 gives buttons about 93.3 wide and 31.1
    // high, at x 10, 113.3 and 216.7.
    const qreal w = (width() - 40) / 3.0;
    const qreal h = w / 3;
    // Two rows share the free height in three equal gaps: at height 100 the rows start at about
    // 12.6 and 56.3.
    const qreal y0 = (height() - 2 * h) / 3;
    for (int i = 0; i < m_displacementBtnArr.size(); ++i) {
        // Indexes 3 to 5 start again at the first column, so there are places for six buttons.
        const qreal x = 10 + (i < 3 ? i : i - 3) * (w + 10);
        qreal y = (height() - h) / 2;
        // Up to three buttons form a single row, centred vertically.
        if (m_displacementBtnArr.size() > 3)
            y = i < 3 ? y0 : h + 2 * y0;
        m_displacementBtnArr.at(i)->setGeometry(QRectF(x, y, w, h).toRect());
    }
}

void CarDisplacementTableViewCell::btnClick(Button *button)
{
    // Clicking the selected button clears it, so having no selection is a valid state.
    if (button == m_lastBtn) {
        button->setSelected(false);
        m_lastBtn = nullptr;
        return;
    }
    if (m_lastBtn)
        m_lastBtn->setSelected(false);
    button->setSelected(true);
    m_lastBtn = button;
}

void CarDisplacementTableViewCell::resizeEvent(QResizeEvent *event)
{
    TableViewCell::resizeEvent(event);
    layoutButtons();
}
