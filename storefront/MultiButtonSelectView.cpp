/*
 * Lays out a title and a row of buttons with captions, one for each option map, and keeps one of
 * them selected. A button's tag less firstTag is its index in m_btnArr, which leads from a press
 * to the option's pictures and value. m_temporayBtn points at the selected button, the one showing
 * "image"; the others show "image2".
 */
#include "MultiButtonSelectView.h"

#include "AppWindow.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "Label.h"

using namespace Qt::StringLiterals;

namespace {
QPixmap picture(const QVariant &option, const QString &key)
{
    return Fenwold::Image::pixmapNamed(option.toMap().value(key).toString());
}

// An option without reservedType, or with one that is no number, counts as 0.
int valueOf(const QVariant &option)
{
    return option.toMap().value(u"reservedType"_s).toInt();
}
} // namespace

MultiButtonSelectView::MultiButtonSelectView(const QRect &frame, const QVariantList &buttons, const QString &title,
                                             IndexBlock created, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_btnArr(buttons)
{
    setGeometry(frame);
    Fenwold::View::setBackgroundColor(this, Qt::transparent);
    makeUI();
    // With no options there is no first button, and created is not called.
    if (created && m_temporayBtn)
        created(valueOf(m_btnArr.value(0)));
}

Button *MultiButtonSelectView::buttonAt(int index) const
{
    for (Button *button : findChildren<Button *>(Qt::FindDirectChildrenOnly))
        if (button->tag() == firstTag + index)
            return button;
    return nullptr;
}

void MultiButtonSelectView::makeUI()
{
    const qreal sw = AppWindow::sizeFor().width(); // the window's width, not the view's
    const int n = int(m_btnArr.size());
    // Button and gap take one unit each, with a gap at both ends: three buttons in a window 350
    // wide give 50, so they start at 50, 150 and 250. Each is drawn 10 wider than its unit.
    const qreal u = sw / (2 * n + 1);

    m_titleLab = new Label(this);
    m_titleLab->setGeometry(QRectF(sw * 0.4, 5, sw * 0.2 + 10, 30).toRect());
    m_titleLab->setText(m_title);
    m_titleLab->setTextAlignment(Qt::AlignCenter);
    QFont bold = m_titleLab->font();
    bold.setPixelSize(14);
    bold.setBold(true);
    m_titleLab->setFont(bold);
    m_titleLab->setTextColor(Fenwold::Color::darkGray());
    m_titleLab->setBackgroundColor(Qt::transparent);

    for (int i = 0; i < n; ++i) {
        const QVariant option = m_btnArr.at(i);
        auto *button = new Button(this);
        const QRectF frame((2 * i + 1) * u, 40, u + 10, u + 10);
        button->setGeometry(frame.toRect());
        button->setBackgroundImage(picture(option, u"image2"_s));
        // A layer radius only: the pictures are not clipped to it.
        Fenwold::View::setCornerRadius(button, u / 2 + 5);
        button->setTag(firstTag + i);
        // Selects as soon as the button goes down, not on release.
        connect(button, &Button::pressed, this, [this, button] { buttonTarget(button); });

        auto *caption = new Label(this);
        caption->setGeometry(QRectF(frame.x(), frame.bottom() + 5, u + 10, 30).toRect());
        caption->setText(option.toMap().value(u"title"_s).toString());
        caption->setTextAlignment(Qt::AlignCenter);
        QFont font = caption->font();
        font.setPixelSize(12);
        caption->setFont(font);
        caption->setBackgroundColor(Qt::transparent);
    }
    // buttonAt returns null when there are no options, so nothing is selected or reported then.
    if (Button *first = buttonAt(0)) {
        first->setBackgroundImage(picture(m_btnArr.value(0), u"image"_s));
        m_temporayBtn = first;
        if (m_buttonIndex)
            m_buttonIndex(valueOf(m_btnArr.value(0)));
    }
}

void MultiButtonSelectView::buttonTarget(Button *button)
{
    if (!button)
        return;
    const int index = button->tag() - firstTag;
    // A second press on the selected button leaves the pictures alone but still reports its value
    // below.
    if (button != m_temporayBtn) {
        if (m_temporayBtn)
            m_temporayBtn->setBackgroundImage(picture(m_btnArr.value(m_temporayBtn->tag() - firstTag), u"image2"_s));
        button->setBackgroundImage(picture(m_btnArr.value(index), u"image"_s));
        m_temporayBtn = button;
    }
    if (m_buttonIndex)
        m_buttonIndex(valueOf(m_btnArr.value(index)));
}
