/*
 * Builds a group's buttons, places them in cells and turns their clicks into radio or check
 * states. initializes makes one Button per title and tags it, and radioAction later works out the
 * index from that tag. setOrientation, setColumn and setSpan store their value and call resetView,
 * which computes the cells in floats and hands them to placeButton for rounding. In radio mode
 * m_selectedIndex follows the choice; in check mode the state lives in each button's selected flag
 * and clicks leave m_selectedIndex alone.
 */
#include "KZButtonGroup.h"

#include "Button.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"

#include <QPointer>
#include <QResizeEvent>
#include <cmath>

namespace {

const char *const frameProperty = "kzFrame";

} // namespace

KZButtonGroup::KZButtonGroup(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    m_radios.reserve(4);
    m_font.setPixelSize(14);
    setGeometry(frame);
}

QColor KZButtonGroup::defaultTitleColor()
{
    return QColor(0x55, 0x55, 0x55);
}

KZButtonGroup *KZButtonGroup::createRadioGroup(const QRect &frame, const QStringList &titles, QWidget *parent,
                                               const QColor &titleColor)
{
    auto *group = new KZButtonGroup(frame, parent);
    group->initializes(false, titles, titleColor);
    return group;
}

KZButtonGroup *KZButtonGroup::createCheckGroup(const QRect &frame, const QStringList &titles, QWidget *parent,
                                               const QColor &titleColor)
{
    auto *group = new KZButtonGroup(frame, parent);
    group->initializes(true, titles, titleColor);
    return group;
}

void KZButtonGroup::initializes(bool multiSelectable, const QStringList &titles, const QColor &titleColor)
{
    // The mode must be stored before the loop below, because createRadioButtonWithFrame picks its
    // pictures by it.
    m_multiSelectable = multiSelectable;
    // With no titles only the mode changes; existing buttons stay and keep the pictures they were
    // made with.
    if (titles.isEmpty())
        return;
    m_radios.clear();
    const float w = float(width());
    const float h = float(height());
    const float n = float(titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        // Grid, the default orientation and so the one both factories run with, matches neither
        // branch: the button keeps this empty rectangle until resetView places it.
        QRectF frame;
        if (m_orientation == Row)
            frame = QRectF(float(i) * w / n, 0, w / n, h);
        else if (m_orientation == Column)
            frame = QRectF(0, float(i) * h / n, w, h / n);
        Button *button = createRadioButtonWithFrame(frame, titles.at(i), titleColor);
        button->setTag(tagBase + i);
        m_radios.append(button);
    }
}

// Leaves the tag to the caller, which must set it to tagBase plus the index before a click can
// report the right index. The pictures follow the mode at this moment; a later setMultiSelectable
// changes how clicks act, not how the button looks.
Button *KZButtonGroup::createRadioButtonWithFrame(const QRectF &frame, const QString &title, const QColor &titleColor)
{
    auto *button = new Button(this);
    button->setAdjustsImageWhenHighlighted(false);
    const QString kind = m_multiSelectable ? QStringLiteral("CheckButton") : QStringLiteral("RadioButton");
    button->setImage(QPixmap::fromImage(Fenwold::Image::kzImageNamed(kind + QStringLiteral("-Unselected"))),
                     Button::Normal);
    button->setImage(QPixmap::fromImage(Fenwold::Image::kzImageNamed(kind + QStringLiteral("-Selected"))),
                     Button::Selected);
    button->setTitle(title, Button::Normal);
    button->setTitleColor(titleColor, Button::Normal);
    button->setTitleFont(m_font);
    placeButton(button, frame);
    Fenwold::Button::setImageDirectionWithSpan(button, 1, 10);
    button->setContentHorizontalAlignment(Qt::AlignLeft);
    QPointer<Button> guard(button);
    connect(button, &Button::clicked, this, [this, guard]() {
        if (guard)
            radioAction(guard);
    });
    button->show();
    return button;
}

void KZButtonGroup::placeButton(Button *button, const QRectF &frame)
{
    // The exact float frame is kept as a dynamic property, since the integer geometry set below
    // loses the fractions that buttonFrame has to return.
    button->setProperty(frameProperty, frame);
    // Whole points, with neighbouring cells sharing their edges.
    const int left = int(std::lround(frame.left()));
    const int top = int(std::lround(frame.top()));
    // The far edges are rounded, not the sizes, so that one cell ends where the next begins. Three
    // cells across a width of 100 have edges 0, 33.3, 66.7 and 100, which become 0, 33, 67 and
    // 100: widths 33, 34 and 33 with no gap or overlap.
    const int right = int(std::lround(frame.left() + frame.width()));
    const int bottom = int(std::lround(frame.top() + frame.height()));
    button->setGeometry(left, top, right - left, bottom - top);
}

QRectF KZButtonGroup::buttonFrame(const Button *button)
{
    // A null button, or one that placeButton never handled, gives an empty rectangle.
    return button ? button->property(frameProperty).toRectF() : QRectF();
}

// Recomputes every cell from the current size, so frames given by setButtonFrame last only until
// the next call. The span is used between cells and along the outer edges alike, hence n + 1 spans
// for n cells.
void KZButtonGroup::resetView()
{
    const int count = int(m_radios.size());
    if (count == 0)
        return;
    const float n = float(count);
    const float w = float(width());
    const float h = float(height());
    const float s = m_span;
    // Shared by Column and by a Grid without a column count. With height 130, three buttons and
    // span 10, a cell is (130 - 40) / 3 = 30 high; the last starts at 60 + 30 = 90 and ends at
    // 120, leaving one span below.
    auto column = [&]() {
        const float cellW = w - 2 * s;
        const float cellH = (h - (n + 1) * s) / n;
        for (int i = 0; i < count; ++i)
            placeButton(m_radios.at(i), QRectF(s, float(i) * cellH + float(i + 1) * s, cellW, cellH));
    };
    switch (m_orientation) {
    case Row: {
        const float cellW = (w - (n + 1) * s) / n;
        const float cellH = h - 2 * s;
        for (int i = 0; i < count; ++i)
            placeButton(m_radios.at(i), QRectF(float(i) * cellW + float(i + 1) * s, s, cellW, cellH));
        break;
    }
    case Column:
        column();
        break;
    case Grid: {
        // The column count is a divisor below, so zero (the default) or a negative count has to
        // leave here; it is laid out as one column.
        if (m_column <= 0) {
            column();
            break;
        }
        const int c = m_column;
        // Division rounded up, so a partly filled last row still gets its height: 5 buttons in 2
        // columns need (5 + 1) / 2 = 3 rows. Button 3 then lands in row 1, column 1; at width 320
        // and span 10 its cell is (320 - 30) / 2 = 145 wide and starts at x = 145 + 20 = 165.
        const int rows = (count + c - 1) / c;
        const float cellW = (w - float(c + 1) * s) / float(c);
        const float cellH = (h - float(rows + 1) * s) / float(rows);
        for (int i = 0; i < count; ++i) {
            const int row = i / c;
            const int col = i % c;
            placeButton(m_radios.at(i), QRectF(float(col) * cellW + float(col + 1) * s,
                                               float(row) * cellH + float(row + 1) * s, cellW, cellH));
        }
        break;
    }
    default:
        break;
    }
}

void KZButtonGroup::setFrame(const QRect &frame)
{
    setGeometry(frame);
    // Needed besides resizeEvent, because Qt sends no resize event when the size is unchanged and
    // delays it while the widget is hidden.
    resetView();
}

void KZButtonGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resetView();
}

void KZButtonGroup::setOrientation(int orientation)
{
    m_orientation = orientation;
    resetView();
}

void KZButtonGroup::setColumn(int column)
{
    m_column = column;
    resetView();
}

void KZButtonGroup::setSpan(float span)
{
    m_span = span;
    resetView();
}

// Gives all buttons the same frame, one on top of the other if there are several.
void KZButtonGroup::setButtonFrame(const QRectF &frame)
{
    for (Button *button : std::as_const(m_radios))
        placeButton(button, frame);
}

void KZButtonGroup::setBtnImageNormal(const QPixmap &normal, const QPixmap &selected)
{
    for (Button *button : std::as_const(m_radios)) {
        button->setImage(normal, Button::Normal);
        button->setImage(selected, Button::Selected);
    }
}

void KZButtonGroup::setBtnImageNormalName(const QString &normal, const QString &selected)
{
    setBtnImageNormal(Fenwold::Image::pixmapNamed(normal),
                      Fenwold::Image::pixmapNamed(selected));
}

void KZButtonGroup::setBtnImageDirection(int direction, int span)
{
    for (Button *button : std::as_const(m_radios)) {
        Fenwold::Button::setImageDirectionWithSpan(button, direction, span);
        button->setContentHorizontalAlignment(direction == 4 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
}

void KZButtonGroup::radioAction(Button *button)
{
    if (!button)
        return;
    // The index comes from the tag, not from a search in m_radios: tag 100002 is index 2.
    const int index = button->tag() - tagBase;
    if (m_multiSelectable) {
        button->setSelected(!button->isSelected());
        if (KZButtonGroupDelegate *d = m_delegate.get())
            d->buttonGroupButtonCheckChangedAtIndex(this, index);
        return;
    }
    // A click on the chosen radio button neither switches it off nor reaches the delegate.
    if (index == m_selectedIndex)
        return;
    // The range is checked because setRadios can swap the list without touching m_selectedIndex.
    if (m_selectedIndex >= 0 && m_selectedIndex < m_radios.size())
        m_radios.at(m_selectedIndex)->setSelected(false);
    button->setSelected(true);
    // The buttons already show the new choice here, while selectedIndex() still answers the former
    // one until the delegate returns.
    if (KZButtonGroupDelegate *d = m_delegate.get())
        d->buttonGroupButtonCheckedAtIndex(this, index);
    m_selectedIndex = index;
}

void KZButtonGroup::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_radios.size())
        return;
    // Check boxes are independent: the others stay on, and m_selectedIndex is not updated.
    if (m_multiSelectable) {
        m_radios.at(index)->setSelected(true);
        return;
    }
    if (index == m_selectedIndex)
        return;
    if (m_selectedIndex >= 0 && m_selectedIndex < m_radios.size())
        m_radios.at(m_selectedIndex)->setSelected(false);
    m_radios.at(index)->setSelected(true);
    m_selectedIndex = index;
}

void KZButtonGroup::unSelectedIndex(int index)
{
    if (index < 0 || index >= m_radios.size())
        return;
    Button *button = m_radios.at(index);
    // Must be read before the button is switched off. Passing the index of a button that is
    // already off leaves the radio choice elsewhere intact.
    if (button->isSelected())
        m_selectedIndex = -1;
    button->setSelected(false);
}

void KZButtonGroup::setButtonFont(const QFont &font)
{
    // Kept as well as applied, so that buttons created later get the same font.
    m_font = font;
    for (Button *button : std::as_const(m_radios))
        button->setTitleFont(font);
}
