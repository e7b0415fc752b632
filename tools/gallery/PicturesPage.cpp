// Gallery page: stretchable pictures, frame animation, turning pictures and segmented styles.
#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"
#include "SegmentedControl.h"
#include "TableViewCell.h"
#include "ViewController.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <numbers>

namespace {

// A transparent picture of that size painted by `paint`.
QPixmap drawn(int width, int height, const std::function<void(QPainter &)> &paint)
{
    QPixmap p(width, height);
    // A new QPixmap has undefined contents, so it is cleared before painting. What `paint` leaves
    // untouched stays see-through.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return p;
}

// A 21 x 21 rounded panel with a border: stretched with 10-point caps.
QPixmap panel(const QColor &fill, const QColor &border)
{
    // The 2-wide pen is centred on its path, so insetting the rectangle by 1 puts the outer edge
    // exactly at 0 and 21. With caps of 10 on both sides, 21 - 20 leaves one middle pixel to
    // stretch, and the radius-6 corners stay inside the caps.
    return drawn(21, 21, [&](QPainter &painter) {
        painter.setPen(QPen(border, 2));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(1, 1, 19, 19), 6, 6);
    });
}

// A voice-level frame: `level` of four bars lit.
QPixmap levelFrame(int level)
{
    // Capturing `level` by reference is fine because drawn() calls the painter function before it
    // returns.
    return drawn(48, 48, [&](QPainter &painter) {
        for (int i = 0; i < 4; ++i) {
            // The heights are 10, 18, 26 and 34. Subtracting h from 44 puts all the bars on one
            // baseline, and their left edges are 11 apart, so the last one ends at 37 + 8 = 45 of
            // 48. With level 2, bars 0 and 1 are blue and the others grey.
            const qreal h = 10 + i * 8;
            painter.setPen(Qt::NoPen);
            painter.setBrush(i < level ? QColor(0x00, 0x5b, 0xac) : QColor(0xcc, 0xcc, 0xcc));
            painter.drawRoundedRect(QRectF(4 + i * 11, 44 - h, 8, h), 2, 2);
        }
    });
}

// A refresh arrow: three quarters of a ring with a head.
QPixmap arrow()
{
    return drawn(48, 48, [](QPainter &painter) {
        painter.setPen(QPen(QColor(0x27, 0xae, 0x60), 5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc therefore starts at the top and runs 270 degrees through the left and bottom to
        // the right-hand side.
        painter.drawArc(QRectF(8, 8, 32, 32), 90 * 16, 270 * 16);
        QPainterPath head;
        // The ring's top is at (24, 8), which is the middle of the head's back edge. The tip at
        // (34, 8) points right, so the arrow reads as clockwise.
        head.moveTo(24, 0);
        head.lineTo(34, 8);
        head.lineTo(24, 16);
        painter.fillPath(head, QColor(0x27, 0xae, 0x60));
    });
}

// A gauge needle pointing up from the centre of a 60 x 60 picture.
QPixmap needle()
{
    return drawn(60, 60, [](QPainter &painter) {
        QPainterPath path;
        // The tip is 26 above the base, and the middle of the base is (30, 30), the centre of the
        // picture. A turn about that centre leaves the hub where it is, so keep the two together
        // when changing the size.
        path.moveTo(30, 4);
        path.lineTo(34, 30);
        path.lineTo(26, 30);
        painter.fillPath(path, QColor(0xe7, 0x4c, 0x3c));
        // The hub is painted after the needle to cover its base: a radius of 5 reaches from 25 to
        // 35, past the base's 26 to 34.
        painter.setBrush(QColor(0x33, 0x33, 0x33));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(30, 30), 5, 5);
    });
}

Label *caption(const QString &text, QWidget *parent, int y)
{
    auto *label = new Label(text, parent);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setTextColor(QColor(0x66, 0x66, 0x66));
    label->setGeometry(15, y, 290, 16);
    return label;
}

// Three captioned bands at fixed heights: stretched backgrounds from 10, animated pictures from
// 150 and segmented controls from 250. Starting states are set in code, so both variants of a row
// or control can be compared without touching them.
class PicturesPage : public ViewController
{
public:
    explicit PicturesPage(const QString &title) { setTitle(title); }

    void viewDidLoad() override
    {
        QWidget *v = view();
        Fenwold::View::setBackgroundColor(v, QColor(0xf4, 0xf4, 0xf4));
        const Geometry::EdgeInsets caps{10, 10, 10, 10};

        caption(QStringLiteral("拉伸的按钮与行背景"), v, 10);
        auto *button = new Button(v);
        button->setTitle(QStringLiteral("按下看高亮背景"));
        button->setBackgroundImage(Fenwold::Image::stretchable(panel(QColor(0x00, 0x5b, 0xac), QColor(0x00, 0x3a, 0x70)), caps));
        // The pressed fill is the border colour of the normal state, so the button darkens as a
        // whole while it is held.
        button->setBackgroundImage(Fenwold::Image::stretchable(panel(QColor(0x00, 0x3a, 0x70), Qt::black), caps),
                                   Button::Highlighted);
        button->setGeometry(15, 30, 290, 44);
        // This row stays unselected and shows its normal background. Its neighbour is selected in
        // code, so the two backgrounds can be seen side by side.
        auto *row = new TableViewCell(TableViewCell::Style::Default, {}, v);
        row->setBackgroundImage(Fenwold::Image::stretchable(panel(Qt::white, QColor(0xc8, 0xc7, 0xcc)), 10, 10));
        row->setSelectedBackgroundImage(Fenwold::Image::stretchable(panel(QColor(0xd9, 0xd9, 0xd9), QColor(0xc8, 0xc7, 0xcc)), 10, 10));
        row->textLabel()->setText(QStringLiteral("行背景"));
        row->setGeometry(15, 84, 140, 50);
        auto *selected = new TableViewCell(TableViewCell::Style::Default, {}, v);
        selected->setSelectedBackgroundImage(Fenwold::Image::stretchable(panel(QColor(0xd9, 0xd9, 0xd9), QColor(0xc8, 0xc7, 0xcc)), 10, 10));
        selected->setBackgroundColor(QColor(0xf4, 0xf4, 0xf4));
        selected->textLabel()->setText(QStringLiteral("选中"));
        selected->setSelected(true);
        selected->setGeometry(165, 84, 140, 50);

        caption(QStringLiteral("逐帧动画、旋转与转动到角度"), v, 150);
        // The still picture has no bar lit and is not one of the animation frames, which go from
        // one lit bar to four.
        auto *level = new ImageView(levelFrame(0), v);
        level->setAnimationImages({levelFrame(1), levelFrame(2), levelFrame(3), levelFrame(4)});
        level->setAnimationDuration(800);
        level->move(15, 175);
        level->startAnimating();
        auto *spinner = new ImageView(arrow(), v);
        spinner->move(95, 175);
        spinner->startSpinning(1000);
        auto *gauge = new ImageView(needle(), v);
        gauge->move(175, 169);
        // Starts a quarter turn away from the upright drawing, at one of the two angles the button
        // below switches between.
        gauge->setRotation(-std::numbers::pi / 2);
        auto *turn = new Button(v);
        turn->setTitle(QStringLiteral("转动"));
        turn->setBackgroundImage(Fenwold::Image::stretchable(panel(QColor(0xe7, 0x4c, 0x3c), QColor(0xa0, 0x30, 0x25)), caps));
        turn->setGeometry(245, 180, 60, 36);
        // With gauge as the context object, Qt drops the connection when the gauge is destroyed,
        // so the captured pointer is not used after that.
        QObject::connect(turn, &Button::clicked, gauge, [gauge] {
            const qreal quarter = std::numbers::pi / 2;
            // The test is against half a quarter turn, about 0.785, and not for equality, so
            // rounding in the stored angle does not matter. At -1.57 the test fails and +1.57 is
            // passed; at +1.57 it holds and -1.57 is passed.
            gauge->rotate(gauge->rotation() >= quarter / 2 ? -quarter : quarter, 600, QEasingCurve::InOutQuad);
        });

        caption(QStringLiteral("分段控件：下划线与滑块"), v, 250);
        // Both controls share these titles but start on different segments, 0 and 1, so the
        // indicator is seen in two positions.
        const QStringList titles{QStringLiteral("车况"), QStringLiteral("轨迹"), QStringLiteral("违章")};
        auto *stripe = new SegmentedControl(titles, v);
        stripe->setIndicatorStyle(SegmentedControl::IndicatorStyle::Stripe);
        stripe->setTintColor(QColor(0x66, 0x66, 0x66));
        stripe->setIndicatorColor(QColor(0x00, 0x5b, 0xac));
        stripe->setStripeHeight(3);
        stripe->setSelectedSegmentIndex(0);
        stripe->setGeometry(15, 272, 290, 36);
        auto *thumb = new SegmentedControl(titles, v);
        thumb->setIndicatorStyle(SegmentedControl::IndicatorStyle::Thumb);
        thumb->setTintColor(QColor(0x00, 0x5b, 0xac));
        thumb->setThumbAnimationDuration(300);
        thumb->setSelectedSegmentIndex(1);
        thumb->setGeometry(15, 320, 290, 29);
    }
};

} // namespace

// The class is local to this translation unit, so this function is the way for other code to
// create the page.
ViewController *createPicturesPage(const QString &title)
{
    return new PicturesPage(title);
}
