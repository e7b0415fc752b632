/*
 * Builds a licence plate input and runs the panel that picks its prefix. Pressing the left button
 * makes showPickerView split the button's title into province and letter and build the panel;
 * pickClick then changes m_strPro and m_strCha, and either enablePick writes them to the button or
 * removeContainerView closes the panel without doing so. Panel buttons are found by tag, and
 * m_open keeps a second panel from opening over the first. The panel is a child of the parent
 * widget, not of this view, so this view has to remove it itself.
 */
#include "pickInputView.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "ImageView.h"
#include "ProvinceAndVehicleNumModel.h"

// The insets come from the current width, so this has to run again after a change of size or
// image. The image's width is taken off the title's left inset: at width 90 with an image 12 wide,
// the title gets 18 - 12 = 6 and the image 63.
void customButton::layoutSubviews()
{
    setContentHorizontalAlignment(Qt::AlignLeft);
    const qreal imageWidth = ImageView::imageSize(currentImage()).width();
    setImageEdgeInsets({0, 0.7 * width(), 0, 0});
    setTitleEdgeInsets({0, width() / 5.0 - qMin<qreal>(imageWidth, width()), 0, 0});
}

void customButton::resizeEvent(QResizeEvent *event)
{
    Button::resizeEvent(event);
    layoutSubviews();
}

pickInputView::pickInputView(const QRect &frame, const BuildColors &colors, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setUIwithFrame(frame, colors);
    Fenwold::View::setBackgroundColor(this, colors.buttomViewColor.isValid()
                                                ? colors.buttomViewColor
                                                : Fenwold::Color::colorWithHexString(QStringLiteral("#21C0AE")));
}

pickInputView::~pickInputView()
{
    // The container belongs to the parent widget, so Qt would not delete it together with this
    // view. The QPointer is already null if the parent has destroyed it first.
    if (m_container)
        delete m_container.data();
}

void pickInputView::setUIwithFrame(const QRect &frame, const BuildColors &colors)
{
    m_textField = new customField(this);
    // The margin of 2 on each side lets this view's background show as a frame around the field.
    m_textField->setGeometry(2, 2, frame.width() - 4, frame.height() - 4);
    m_textField->setBorderStyle(TextField::BorderStyle::None);
    Fenwold::View::setBorder(m_textField, Qt::white, 0);
    if (colors.textfieldBacColor.isValid())
        Fenwold::View::setBackgroundColor(m_textField, colors.textfieldBacColor);
    m_textField->setPlaceholder(QStringLiteral(" 请输入..."));
    m_textField->setDelegate(this);

    m_leftButton = new customButton;
    // A third of the field's width: a frame 302 wide leaves 298 for the field and 99 for the
    // button.
    m_leftButton->resize(qRound((frame.width() - 4) / 3.0), frame.height() - 4);
    if (colors.leftViewBtnColor.isValid())
        m_leftButton->setBackgroundColor(colors.leftViewBtnColor);
    const QPixmap dropdown = Fenwold::Image::pixmapNamed(QStringLiteral("icon_dropdown"));
    m_leftButton->setImage(dropdown, Button::Normal);
    m_leftButton->setImage(dropdown, Button::Selected);
    m_leftButton->setTitle(QStringLiteral("京A"));
    m_leftButton->setTitleColor(Qt::black);
    m_leftButton->layoutSubviews();
    connect(m_leftButton, &QAbstractButton::pressed, this, &pickInputView::showPickerView);
    m_textField->setLeftView(m_leftButton);
    m_textField->setLeftViewMode(TextField::ViewMode::Always);
    m_licenseNum = m_leftButton->titleForState(Button::Normal);
}

bool pickInputView::textFieldShouldReturn(TextField *textField)
{
    textField->resignFirstResponder();
    return true;
}

void pickInputView::setViewBorder(QWidget *view, qreal radius, qreal width)
{
    Fenwold::View::setCornerRadius(view, radius);
    Fenwold::View::setBorder(view, Fenwold::View::borderColor(view), width);
}

Button *pickInputView::creatAButtonWithFrame(const QRect &frame, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setGeometry(frame);
    return button;
}

// Looks among the panel's direct children. Tag 0 stands for "nothing selected" in the two
// last-selected fields, so it matches no button, and without a panel the answer is null.
Button *pickInputView::panelButton(int tag) const
{
    if (!m_pickView)
        return nullptr;
    for (Button *b : m_pickView->findChildren<Button *>(Qt::FindDirectChildrenOnly))
        if (b->tag() == tag && tag != 0)
            return b;
    return nullptr;
}

void pickInputView::showPickerView()
{
    if (m_open)
        return;
    m_leftButton->setSelected(true);
    m_open = true;
    // Each opening starts from the title on the button, which drops picks left from a cancelled
    // panel: "京A" splits into "京" and "A".
    const QString title = m_leftButton->titleForState(Button::Normal);
    m_strPro = title.left(1);
    m_strCha = title.mid(1);
    ProvinceAndVehicleNumModel tables;
    m_arrayPorvince = tables.arrayPorvince();
    m_arrayCharacter = tables.arrayOriginCha();
    // Kept as a member because pickClick asks it for the letters of another province while the
    // panel is open.
    m_PVNmodal = std::make_unique<ProvinceAndVehicleNumModel>();
    m_arrayCharacter = m_PVNmodal->seleteNeedVehicle(m_strPro);
    creatPickView();
}

void pickInputView::setBtn(Button *button, const QColor &color, const QString &name, const QColor &titleColor)
{
    button->setBackgroundColor(color.isValid() ? color : QColor(Qt::transparent));
    button->setTitleColor(titleColor, Button::Normal);
    button->setTitle(name, Button::Normal);
}

void pickInputView::highlight(Button *button, bool on)
{
    button->setSelected(on);
    button->setBackgroundColor(on ? m_seletedColor : m_normalColor);
}

Button *pickInputView::addPanelButton(const QString &title, int tag, const QRectF &frame)
{
    Button *button = creatAButtonWithFrame(frame.toRect(), m_pickView);
    // A delegate that answers true must have set the title too, since pickClick reads the choice
    // from the button's title.
    if (!(m_delegate && m_delegate->setPickButtonWithTitle(button, title)))
        setBtn(button, m_normalColor, title, Qt::black);
    button->setTag(tag);
    connect(button, &QAbstractButton::pressed, this, [this, button]() { pickClick(button); });
    button->show();
    return button;
}

void pickInputView::addLine(qreal y)
{
    auto *line = new QWidget(m_pickView);
    line->setGeometry(0, qRound(y), m_pickView->width(), 1);
    Fenwold::View::setBackgroundColor(line, Qt::white);
    line->show();
}

// Lays the panel out in units of the window's size. For a 360 x 720 window the row pitch m_u is
// 480 / 9 = 53.3, a button is 36 wide (m_w) and 32 high (m_h), and nine columns at a pitch of 39
// end at 353, inside the window.
void pickInputView::creatPickView()
{
    QWidget *superview = parentWidget();
    const QWidget *win = window();
    // A view that is its own window says nothing about the screen, so the device size is used for
    // it.
    const QSize windowSize = (win && win != this) ? win->size() : Geometry::deviceSize();
    const qreal ww = windowSize.width();
    const qreal hw = windowSize.height();
    m_u = (2.0 / 3.0 * hw) / 9;
    m_h = (2.0 / 3.0 * hw) / 15;
    m_w = ww / 10;

    // Covers the whole parent, because a child of this small view would be clipped to its frame.
    // The panel takes the lower two thirds.
    m_container = new QWidget(superview);
    m_container->setGeometry(superview ? superview->rect() : QRect(QPoint(), windowSize));
    m_container->raise();
    m_container->show();
    const qreal hb = m_container->height();
    m_pickView = new QWidget(m_container);
    m_pickView->setGeometry(0, qRound(hb / 3), qRound(ww), qRound(2.0 / 3.0 * hb));
    Fenwold::View::setBackgroundColor(m_pickView, m_pickViewColor.isValid() ? m_pickViewColor : QColor(Fenwold::Color::gray()));
    m_pickView->show();

    const QColor orange = Fenwold::Color::colorWithHexString(QStringLiteral("#FA9632"));
    m_cancel = creatAButtonWithFrame(QRectF(0, 0, ww / 6, m_u).toRect(), m_pickView);
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleColor(orange);
    connect(m_cancel, &QAbstractButton::pressed, this, &pickInputView::removeContainerView);
    m_confirm = creatAButtonWithFrame(QRectF(5.0 / 6.0 * ww, 0, ww / 6, m_u).toRect(), m_pickView);
    m_confirm->setTitle(QStringLiteral("确定"));
    m_confirm->setTitleColor(orange);
    connect(m_confirm, &QAbstractButton::pressed, this, &pickInputView::enablePick);
    m_cancel->show();
    m_confirm->show();
    addLine(m_u);

    m_lastProvinceSelectedTag = 0;
    for (int i = 0; i < m_arrayPorvince.size(); ++i) {
        const int r = i / 9;
        const int c = i % 9;
        // Rows start one pitch down, below the cancel and confirm buttons. The line at 10 + 5 *
        // m_u leaves room for four rows, or 36 provinces.
        const QRectF frame(5 + c * (m_w + 3), 10 + (r + 1) * m_u, m_w, m_h);
        Button *button = addPanelButton(m_arrayPorvince.at(i), kProvinceTagBase + i, frame);
        if (m_arrayPorvince.at(i) == m_strPro) {
            highlight(button, true);
            m_lastProvinceSelectedTag = button->tag();
        }
    }
    addLine(10 + 5 * m_u);
    addChaButton();
    addLine(20 + 8 * m_u);
}

// Adds the letters of m_arrayCharacter below the province line and highlights the one equal to
// m_strCha. Also runs after a province change, so the last tag goes back to 0 first and stays 0
// when no letter matches.
void pickInputView::addChaButton()
{
    m_lastCharacterSeletedTag = 0;
    for (int i = 0; i < m_arrayCharacter.size(); ++i) {
        const int r = i / 9;
        const int c = i % 9;
        const QRectF frame(5 + c * (m_w + 3), 20 + (5 + r) * m_u, m_w, m_h);
        Button *button = addPanelButton(m_arrayCharacter.at(i), kCharacterTagBase + i, frame);
        if (m_arrayCharacter.at(i) == m_strCha) {
            highlight(button, true);
            m_lastCharacterSeletedTag = button->tag();
        }
    }
}

void pickInputView::pickClick(Button *button)
{
    // The closed panel is deleted later, so its buttons can outlive m_open for a moment.
    if (!button || !m_open)
        return;
    const QString title = button->titleForState(Button::Normal);
    // Province tags start at 100 and letter tags at 200, so 199 divides the two groups.
    if (button->tag() <= 199) {
        if (button->isSelected()) {
            highlight(button, false);
            return;
        }
        Button *previous = panelButton(m_lastProvinceSelectedTag);
        if (previous)
            highlight(previous, false);
        // Pressing the same province again after its highlight was dropped keeps the existing
        // letter buttons.
        if (!previous || previous->titleForState(Button::Normal) != title) {
            // Must run before m_arrayCharacter is replaced, as the old list's size tells which
            // tags exist. Deleting at once frees these tags for the new buttons.
            for (int i = 0; i < m_arrayCharacter.size(); ++i)
                delete panelButton(kCharacterTagBase + i);
            m_arrayCharacter = m_PVNmodal->seleteNeedVehicle(title);
            addChaButton();
        }
        highlight(button, true);
        m_lastProvinceSelectedTag = button->tag();
        m_strPro = title;
        return;
    }
    if (button->isSelected()) {
        highlight(button, false);
        return;
    }
    if (Button *previous = panelButton(m_lastCharacterSeletedTag))
        highlight(previous, false);
    highlight(button, true);
    m_lastCharacterSeletedTag = button->tag();
    m_strCha = title;
}

void pickInputView::enablePick()
{
    m_licenseNum = m_strPro + m_strCha;
    m_leftButton->setTitle(m_licenseNum, Button::Normal);
    m_leftButton->layoutSubviews();
    m_leftButton->setSelected(false);
    m_open = false;
    // This runs inside the pressed signal of a button in the container, so deleting the container
    // at once would destroy the sender during its own signal. Clearing the pointers makes the
    // panel count as gone right away.
    if (m_container)
        m_container->deleteLater();
    m_container = nullptr;
    m_pickView = nullptr;
}

// Closes the panel as enablePick does, but leaves m_licenseNum and the button's title as they
// were.
void pickInputView::removeContainerView()
{
    m_leftButton->setSelected(false);
    m_open = false;
    if (m_container)
        m_container->deleteLater();
    m_container = nullptr;
    m_pickView = nullptr;
}
