/*
 * Builds two gallery screens: a photo pager with generated pictures, and a tab bar whose tabs show
 * rich text, badges and phone links. Both are made from Page, which hands itself and its loaded
 * view to a build function. The tab screen creates three more Pages inside a tab bar controller
 * and embeds that controller's view in its own. Pictures are painted in code, so the screens need
 * no photo files.
 */
#include "SharedWidgetsPagesB.h"

#include "BadgeView.h"
#include "CircularProgressView.h"
#include "FenwoldColor.h"
#include "Geometry.h"
#include "KZPageView.h"
#include "Label.h"
#include "PhoneLink.h"
#include "RichTextLabel.h"
#include "TabBarController.h"
#include "Toast.h"
#include "ZoomablePhotoView.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor brand(0x00, 0x5b, 0xac);

QImage landscape(int index)
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 600);
    // Each index moves both hues by 50: the top goes 200, 250, 300. The remainder keeps larger
    // indexes inside the hue range that fromHsv() accepts, for instance 400 becomes 40 at index 4.
    sky.setColorAt(0, QColor::fromHsv((200 + index * 50) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((120 + index * 50) % 360, 140, 140));
    p.fillRect(image.rect(), sky);
    p.setPen(QPen(Qt::white, 6));
    // Eight ellipses around the centre give the eye something to judge zoom by. Their half-axes
    // grow from 40 x 30 to 285 x 205, which still fits the 800 x 600 picture.
    for (int i = 0; i < 8; ++i)
        p.drawEllipse(QPointF(400, 300), 40.0 + i * 35, 30.0 + i * 25);
    QFont f = p.font();
    f.setPixelSize(96);
    p.setFont(f);
    // The total of 3 is fixed text and has to match PhotoPages::pagesOfPageView().
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1 / 3").arg(index + 1));
    return image;
}

QImage tabPicture(int shape)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    // A new QImage is uninitialised, so it is cleared first and the area around the shape keeps an
    // alpha of zero.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.setPen(Qt::NoPen);
    // 0 draws a circle, 1 a rounded square and any other value a triangle.
    if (shape == 0)
        p.drawEllipse(QRectF(8, 8, 44, 44));
    else if (shape == 1)
        p.drawRoundedRect(QRectF(8, 8, 44, 44), 8, 8);
    else
        p.drawPolygon(QPolygonF({QPointF(30, 6), QPointF(54, 52), QPointF(6, 52)}));
    return image;
}

// A screen whose view is built by a function.
class Page : public ViewController
{
public:
    // The builder receives the page as well as the view, because buildTabs() needs a controller to
    // own its nested tab bar.
    Page(const QString &title, std::function<void(Page *, QWidget *)> build)
        : m_build(std::move(build))
    {
        setTitle(title);
    }
    void viewDidLoad() override
    {
        QWidget *v = view();
        v->setAutoFillBackground(true);
        QPalette pal = v->palette();
        pal.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf4));
        v->setPalette(pal);
        m_build(this, v);
    }

private:
    std::function<void(Page *, QWidget *)> m_build;
};

// Supplies the pager with photo views. Being a QObject lets the screen's view own it, so it needs
// no separate clean-up.
class PhotoPages : public QObject, public PageViewDatasource
{
public:
    using QObject::QObject;
    int pagesOfPageView() override { return 3; }
    QWidget *pageViewPageAtIndex(KZPageView *pager, int index) override
    {
        // The pager may have no spare page and return null. The downcast is valid as long as this
        // source hands out nothing but ZoomablePhotoView.
        auto *photo = static_cast<ZoomablePhotoView *>(pager->dequeueReusablePage());
        if (!photo) {
            photo = new ZoomablePhotoView;
            // Connected only when a view is created. A reused view still has its connection, and
            // connecting again would show one more toast per tap after each reuse.
            QObject::connect(photo, &ZoomablePhotoView::tapped, photo,
                             [] { Toast::showText(QStringLiteral("单击：关闭相册")); });
        }
        // Set for new and reused views alike, since a reused one may still hold the picture of
        // another index.
        photo->setImage(landscape(index));
        return photo;
    }
};

void buildPhotos(Page *, QWidget *v)
{
    const QSize device = Geometry::deviceSize();
    // The height that remains on the device below the status and navigation bars.
    const int h = device.height() - Geometry::statusBarHeight - Geometry::navigationBarHeight;
    auto *pages = new PhotoPages(v);
    auto *pager = new KZPageView(QRectF(0, 0, device.width(), h), v);
    // The source has to be in place before reloadData(), which works from it.
    pager->setPageDatasource(pages);
    pager->reloadData();
    auto *hint = new Label(QStringLiteral("双击放大，滚轮缩放，左右滑动翻页"), v);
    hint->setTextColor(Qt::white);
    hint->setTextAlignment(Qt::AlignCenter);
    hint->setGeometry(0, h - 40, device.width(), 30);
    // The hint lies over the lower part of the pager, so it lets mouse events through; otherwise
    // drags and double clicks that start there would not reach the photo.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The text is set last, once font and frame are known. The label is returned so that callers can
// adjust it further.
RichTextLabel *richLabel(QWidget *parent, const QRect &frame, const QString &markup, int pixelSize)
{
    auto *label = new RichTextLabel(parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    label->setGeometry(frame);
    label->setText(markup);
    return label;
}

void buildRichText(Page *, QWidget *v)
{
    auto *caption = new Label(QStringLiteral("同类车油耗排名:"), v);
    caption->setGeometry(10, 15, 150, 20);
    auto *rank = richLabel(v, QRect(160, 15, 150, 20),
                           QStringLiteral("<font color=gray size=12>击败全国</font><font color=red size=16>85.34</font>"
                                          "<font color=gray size=12>%的车辆</font>"),
                           13);
    rank->setTextAlignment(Qt::AlignRight);
    // Created with no text so that the colours, wrapping and phone detection are in place before
    // the real text is set.
    auto *phone = richLabel(v, QRect(10, 50, 300, 25), QString(), 13);
    phone->setTextColor(QColor(0xc4, 0xc4, 0xc4));
    phone->setLinkColor(QColor(0x1b, 0xa7, 0xff));
    phone->setCharacterWrap(true);
    phone->setDetectsPhoneNumbers(true);
    // setText() takes markup, so plain text goes through escaped() first. The sample has one
    // number on its own and one with an extension after it.
    phone->setText(RichTextLabel::escaped(QStringLiteral("电话：0755-12345678，转分机：0755-12345678转123")));
    richLabel(v, QRect(10, 85, 300, 60),
              QStringLiteral("<b>粗体</b>与<font color='#dd1100'>红色 298元/天</font><br>"
                             "<a href='https://example.com/'>网页链接</a> · <a href='javascript:alert(1)'>不会打开的链接</a>"),
              14);
    const QString server = QStringLiteral("服务器文字 <b>原样</b> & 显示");
    // Escaping makes the tags and the ampersand in the sample appear as typed instead of being
    // read as markup.
    richLabel(v, QRect(10, 150, 300, 40), RichTextLabel::escaped(server), 13);
    auto *wrapped = richLabel(v, QRect(10, 195, 140, 0),
                              QStringLiteral("<font size=13>按字符换行：13800138000 0755-87654321</font>"), 13);
    // Wrapping is chosen before measuring, because it decides how many lines fit in 140. The label
    // was created with height 0 and would stay invisible without the resize that follows.
    wrapped->setCharacterWrap(true);
    wrapped->resize(140, int(wrapped->sizeThatFits(140).height()));
}

void buildBadges(Page *, QWidget *v)
{
    auto *holder = new QWidget(v);
    holder->setGeometry(20, 20, 280, 60);
    // The last entry is a null string, to show how a badge looks with no text.
    const QStringList counts{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("99+"), QString()};
    for (int i = 0; i < counts.size(); ++i) {
        auto *icon = new Label(QStringLiteral("消息"), holder);
        icon->setBackgroundColor(QColor(0xdd, 0xdd, 0xdd));
        icon->setTextAlignment(Qt::AlignCenter);
        icon->setGeometry(i * 70, 10, 44, 44);
        // The point lies near the icon's top right corner: icon 1 spans x 70 to 114 and its badge
        // is placed at 111. The badge is a child of the holder, not of the icon, so the icon's
        // edges do not clip it, and being created later it is stacked on top.
        auto *badge = new BadgeView(QPointF(i * 70 + 41, 12), 11, holder);
        // The second and third badges get their own colours; the first and last keep the defaults.
        if (i == 1) {
            badge->setFillColor(brand);
            badge->setOutlineColor(Qt::white);
        } else if (i == 2) {
            badge->setFillColor(Qt::white);
            badge->setOutlineColor(Qt::red);
        }
        badge->setText(counts.at(i));
    }
    auto *gauge = new CircularProgressView(v);
    gauge->setGeometry(110, 110, 100, 100);
    gauge->setThicknessRatio(0.08);
    gauge->setProgress(0.72);
    // The text is fixed and does not follow the gauge, so change it together with the 0.72 above.
    // As a child that covers the whole gauge, it centres its text in the ring.
    auto *value = new Label(QStringLiteral("72%"), gauge);
    value->setTextAlignment(Qt::AlignCenter);
    value->setGeometry(0, 0, 100, 100);
}

void buildPhones(Page *, QWidget *v)
{
    const QStringList numbers{QStringLiteral("0755 1234-5678"), QStringLiteral("+86 13812345678"),
                              QStringLiteral("(010)12345678"), QStringLiteral("12a"), QStringLiteral("1**2"),
                              QStringLiteral("0755-12345678转123")};
    for (int i = 0; i < numbers.size(); ++i) {
        auto *number = new Label(numbers.at(i), v);
        number->setGeometry(10, 15 + i * 34, 130, 30);
        const QString link = PhoneLink::link(numbers.at(i), PhoneLink::Prompt);
        // An empty link means the number is not dialled; the row then shows a grey note instead of
        // the link in the brand colour.
        auto *result = new Label(link.isEmpty() ? QStringLiteral("（不拨号）") : link, v);
        result->setTextColor(link.isEmpty() ? Fenwold::Color::gray() : brand);
        result->setGeometry(145, 15 + i * 34, 170, 30);
    }
}

void buildTabs(Page *page, QWidget *v)
{
    auto *tabs = new TabBarController(page);
    const QStringList titles{QStringLiteral("富文本"), QStringLiteral("徽标"), QStringLiteral("电话")};
    // Titles, builders and tab pictures are matched by index, so a new tab needs an entry in both
    // arrays and a higher loop limit.
    const std::function<void(Page *, QWidget *)> builders[] = {buildRichText, buildBadges, buildPhones};
    QList<ViewController *> screens;
    for (int i = 0; i < 3; ++i) {
        auto *screen = new Page(titles.at(i), builders[i]);
        screen->setTabBarItem({titles.at(i), tabPicture(i), QImage(), 100 + i});
        screens << screen;
    }
    tabs->setViewControllers(screens);
    tabs->setTitleColor(QColor(0x80, 0x80, 0x80));
    tabs->setSelectedTitleColor(brand);
    tabs->setSelectedImageTintColor(QColor(0xff, 0x80, 0x00));
    QWidget *tv = tabs->view();
    // setParent() leaves a widget hidden, so the view is shown explicitly once it has its place.
    tv->setParent(v);
    const QSize device = Geometry::deviceSize();
    tv->setGeometry(0, 0, device.width(), device.height() - Geometry::statusBarHeight - Geometry::navigationBarHeight);
    tv->show();
}

} // namespace

QList<GalleryPage> sharedWidgetsPagesB()
{
    // These entries leave out the third member, so prepareScreenshot is empty and there is nothing
    // to do before the screenshot.
    return {
        {QStringLiteral("照片缩放与翻页"),
         [] { return new Page(QStringLiteral("照片缩放与翻页"), buildPhotos); }},
        {QStringLiteral("标签栏、富文本与电话"),
         [] { return new Page(QStringLiteral("标签栏、富文本与电话"), buildTabs); }},
    };
}
