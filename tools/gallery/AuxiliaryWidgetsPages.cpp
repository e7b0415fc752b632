/*
 * Builds gallery screens that put small widgets into fixed example states. auxiliaryWidgetsPages()
 * pairs names with factories, and a screen is created only when its factory is called. Three of
 * the factories wrap a build function in a Page, which runs that function once its view has
 * loaded. The tab bar entry needs no Page, because its controller is a screen already. The build
 * functions hang their widgets on the view they are given and keep no pointers afterwards.
 */
#include "AuxiliaryWidgetsPages.h"

#include "CarTransmissionSelectTableViewCell.h"
#include "ConnectionIndicator.h"
#include "FenwoldImage.h"
#include "FlowStepBar.h"
#include "IndicatorTab.h"
#include "KZTabBarController.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "WQLStarView.h"
#include "pickInputView.h"

namespace {

class Page : public ViewController
{
public:
    Page(const QString &title, std::function<void(QWidget *)> build)
        : m_build(std::move(build))
    {
        setTitle(title);
    }
    // The builder runs here and not in the constructor, because it needs the view as the parent of
    // its widgets.
    void viewDidLoad() override
    {
        QWidget *v = view();
        // A child QWidget paints its palette's Window colour only when auto-fill is on, so the
        // grey set below depends on this.
        v->setAutoFillBackground(true);
        QPalette pal = v->palette();
        pal.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf4));
        v->setPalette(pal);
        m_build(v);
    }

private:
    std::function<void(QWidget *)> m_build;
};

Label *caption(const QString &text, int y, QWidget *parent)
{
    auto *label = new Label(text, parent);
    label->setGeometry(10, y, 300, 20);
    label->setTextColor(QColor(0x66, 0x66, 0x66));
    return label;
}

ViewController *makeTabBar()
{
    auto *tabBar = new KZTabBarController(Fenwold::Image::pixmapNamed("bsk_chat_tabbg-d"), Fenwold::Image::pixmapNamed("bsk_chat_tabbg-a"));
    QList<ViewController *> pages;
    // The name counts from zero and the visible title from one: i = 0 gives Page0 with 第1页.
    for (int i = 0; i < 3; ++i)
        pages << new PlaceholderViewController(QStringLiteral("Page%1").arg(i),
                                               {{QStringLiteral("title"), QStringLiteral("第%1页").arg(i + 1)}});
    tabBar->setViewControllers(pages);
    tabBar->setBarHeight(40);
    tabBar->setIcons({QStringLiteral("bsk_chat_tab-nearby"), QStringLiteral("bsk_chat_tab-chat"),
                      QStringLiteral("bsk_chat_tab-friend")});
    tabBar->setTitle(QStringLiteral("KZTabBarController"));
    return tabBar;
}

void buildIndicators(QWidget *v)
{
    caption(QStringLiteral("ConnectionIndicator：连接中 / 未连接"), 10, v);
    auto *connecting = new ConnectionIndicator(QRect(20, 36, 0, 0), v);
    connecting->startConnect();
    auto *failed = new ConnectionIndicator(QRect(160, 36, 0, 0), v);
    failed->connectFailed();

    caption(QStringLiteral("IndicatorTab（带分隔线）"), 80, v);
    auto *strip = new IndicatorTab(QRect(10, 106, 300, 40),
                                   {QStringLiteral("全部"), QStringLiteral("未读"), QStringLiteral("已读")}, true, v);
    strip->setSelctedIndex(1);

    caption(QStringLiteral("FlowStepBar：第 2 步"), 170, v);
    auto *steps = new FlowStepBar(QRect(10, 196, 300, 50),
                                  {QStringLiteral("starBackImage"), QStringLiteral("starImage"),
                                   QStringLiteral("starBackImage"), QStringLiteral("starImage"),
                                   QStringLiteral("starBackImage"), QStringLiteral("starImage")},
                                  0, v);
    steps->setStepIndex(2);
}

void buildStars(QWidget *v)
{
    caption(QStringLiteral("WQLStarView：70 / 100"), 10, v);
    // The 100 is the full score named in the caption, so 70 is the same share as 3.5 out of 5.
    auto *stars = new WQLStarView(QRect(10, 36, 120, 30), 5, 100, 4, v);
    stars->setCommentPoint(70);
    caption(QStringLiteral("居中：3.2 / 5"), 80, v);
    auto *centred = new WQLStarView(QRect(10, 106, 300, 24), 5, 5, 6, v);
    centred->setStarAliment(1);
    centred->setCommentPoint(3.2);
    caption(QStringLiteral("CarTransmissionSelectTableViewCell"), 150, v);
    // Created without a parent, so setParent() must follow to place the cell in the page and tie
    // its lifetime to the view.
    auto *cell = new CarTransmissionSelectTableViewCell;
    cell->setParent(v);
    cell->setGeometry(0, 176, 320, 64);
}

void buildPlate(QWidget *v)
{
    caption(QStringLiteral("pickInputView：点左侧选择省份和字母"), 10, v);
    new pickInputView(QRect(10, 40, 300, 44), {}, v);
}

} // namespace

QList<GalleryPage> auxiliaryWidgetsPages()
{
    // The trailing empty braces leave prepareScreenshot empty. Calling an empty std::function
    // throws, so code that walks this list has to test the member first.
    return {
        {QStringLiteral("KZTabBarController"), makeTabBar, {}},
        {QStringLiteral("ConnectionIndicator, IndicatorTab, FlowStepBar"),
         [] { return new Page(QStringLiteral("指示器"), buildIndicators); }, {}},
        {QStringLiteral("WQLStarView, gearbox cell"), [] { return new Page(QStringLiteral("星级"), buildStars); }, {}},
        {QStringLiteral("pickInputView"), [] { return new Page(QStringLiteral("车牌输入"), buildPlate); }, {}},
    };
}
