/*
 * Checks the tab bar controller, the chat screens assembled on it and a set of smaller widgets by
 * building them, driving them through their public calls and comparing geometry, titles,
 * highlights and delegate logs with fixed numbers. Animations run on a fake clock that the tests
 * advance by hand, so halfway states can be checked exactly. Most expected positions follow from a
 * 320-point-wide screen. The chat controller, the screen and nib registries, the settings
 * overrides and the static face flag outlive a single test, so the tests count relative to earlier
 * values or put the state back.
 */
#include "AnimateHud.h"
#include "AppSettings.h"
#include "AppDelegateTabBar.h"
#include "AuxiliaryReplies.h"
#include "BarButtonItem.h"
#include "BaseUITabBarController.h"
#include "Button.h"
#include "ButtonLook.h"
#include "CarTransmissionSelectTableViewCell.h"
#include "ConnectionIndicator.h"
#include "FenwoldColor.h"
#include "FlowStepBar.h"
#include "ImageView.h"
#include "IndicatorTab.h"
#include "InteractionController.h"
#include "KZTabBarController.h"
#include "KZTabBarControllerChat.h"
#include "Label.h"
#include "MD5DataSigner.h"
#include "ModelRegistry.h"
#include "NoCopyTextField.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TableViewCellNib.h"
#include "TestMain.h"
#include <QDropEvent>
#include <QMimeData>
#include "WQLStarView.h"
#include "WelcomView.h"
#include "pickInputView.h"

#include <QFile>
#include <QJsonDocument>

using namespace VelmorTest;

namespace {

QList<ViewController *> plainPages(int n)
{
    QList<ViewController *> pages;
    for (int i = 0; i < n; ++i)
        pages << new PlaceholderViewController(QStringLiteral("Page%1").arg(i));
    return pages;
}

QPixmap block(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::blue);
    return p;
}

// Logs each question and each notice with the page's object name, so one list shows both which
// calls came and in what order. A refused selection leaves a "should" entry without a "did".
struct RecordingDelegate : KZTabBarControllerDelegate
{
    bool allow = true;
    QStringList log;
    bool tabBarControllerShouldSelectViewController(KZTabBarController *, ViewController *vc) override
    {
        log << QStringLiteral("should ") + vc->objectName();
        return allow;
    }
    void tabBarControllerDidSelectViewController(KZTabBarController *, ViewController *vc) override
    {
        log << QStringLiteral("did ") + vc->objectName();
    }
};

// A public-vehicles page whose face the test chooses.
class FacePage : public ViewController, public PublicVehiclesFace
{
public:
    // Static because the registered factory makes the page while the tab bar is being assembled,
    // before the test could reach the object. Set it before the code that asks for the face runs.
    static inline bool map = false;
    bool isMapView() const override { return map; }
};

// A file that cannot be opened and text that is not a JSON object both give an empty object,
// without a failure of its own.
QJsonObject readJson(const QString &name)
{
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The icon of the right navigation button of `screen`, or "" without one.
QString rightIcon(ViewController *screen)
{
    for (BarButtonItem *item : screen->rightBarButtonItems()) {
        if (item && item->customView()) {
            const auto images = item->customView()->findChildren<ImageView *>();
            // "?" marks a button that has a custom view but no picture in it, which keeps it apart
            // from the empty string for no such button.
            return images.isEmpty() ? QStringLiteral("?") : images.first()->objectName();
        }
    }
    return {};
}

} // namespace

// Qt Test calls the slots in the order declared here. A failed QVERIFY or QCOMPARE returns from
// its slot at once, so whatever stands after it, cleanup included, does not run.
class TestTabBarWidgets : public QObject
{
    Q_OBJECT

private slots:
    void tabBarLayoutAndSelection();
    void indicatorSlidesInTwoHalves();
    void barHeightAndHiddenBar();
    void chatAssembly();
    void chatAdditions();
    void connectionIndicator();
    void indicatorTabAndStepBar();
    void starView();
    void gearboxCellAndNibLoader();
    void plateInput();
    void smallPieces();
    void launchPicture_data();
    void launchPicture();
};

void TestTabBarWidgets::tabBarLayoutAndSelection()
{
    KZTabBarController tabBar;
    const QList<ViewController *> pages = plainPages(3);
    // The object names become the log entries: page 2 shows up as "should 2" and "did 2".
    for (int i = 0; i < 3; ++i)
        pages[i]->setObjectName(QString::number(i));
    tabBar.setViewControllers(pages);
    // One title for three pages: the tabs beyond the list must stay untitled, as checked for tab 1
    // below.
    tabBar.setTitles({QStringLiteral("一")});
    RecordingDelegate delegate;
    tabBar.setDelegate(&delegate);
    tabBar.view()->resize(320, 568);

    const QList<KZTab *> tabs = tabBar.tabs();
    QCOMPARE(tabs.size(), 3);
    // 320 does not divide by three, so the left edges 2, 108 and 215 lie 106 and 107 apart. The
    // positions are therefore written out instead of being multiplied from one step.
    QCOMPARE(tabs[0]->geometry(), QRect(2, 0, 104, 49));
    QCOMPARE(tabs[1]->x(), 108);
    QCOMPARE(tabs[2]->x(), 215);
    QCOMPARE(tabs[0]->titleForState(Button::Normal), QStringLiteral("一"));
    QVERIFY(tabs[1]->titleForState(Button::Normal).isEmpty());
    QCOMPARE(kzTabBarController(pages[1]), &tabBar);
    QCOMPARE(tabBar.tabBarView()->geometry(), QRect(0, 568 - 49, 320, 49));
    QCOMPARE(tabBar.selectViewController(), pages[0]);
    QVERIFY(tabs[0]->isSelected());
    QCOMPARE(tabBar.contentView(), pages[0]->view());

    tabs[0]->click(); // the shown tab: nothing
    QVERIFY(delegate.log.isEmpty());

    // Refusal comes first, while tab 0 is still selected: the delegate is asked once, hears no
    // "did", and both the index and the tab's selected state stay as they were.
    delegate.allow = false;
    tabs[2]->click();
    QCOMPARE(take(delegate.log), QStringList{QStringLiteral("should 2")});
    QCOMPARE(tabBar.getSelectViewControllerIndex(), 0);
    QVERIFY(tabs[0]->isSelected());

    delegate.allow = true;
    tabs[2]->click();
    // take() has emptied the log after the refused click, so the list holds only the calls of this
    // second click.
    QCOMPARE(take(delegate.log), (QStringList{QStringLiteral("should 2"), QStringLiteral("did 2")}));
    QCOMPARE(tabBar.getSelectViewControllerIndex(), 2);
    QCOMPARE(tabBar.selectTab(), tabs[2]);
    QVERIFY(!tabs[0]->isSelected() && tabs[2]->isSelected());
    QCOMPARE(tabBar.contentView(), pages[2]->view());
    QVERIFY(pages[0]->view()->isHidden());

    // 3 and -1 lie just outside the valid range 0 to 2. They must neither move the selection nor
    // reach the delegate.
    tabBar.setSelectViewControllerIndex(3);
    tabBar.setSelectViewControllerIndex(-1);
    QCOMPARE(tabBar.getSelectViewControllerIndex(), 2);
    QVERIFY(delegate.log.isEmpty());

    // A page in a navigation stack finds the tab bar through the stack.
    NavigationController nav(new ViewController);
    // Only the navigation controller is tied to the tab bar. The lookup below starts from its
    // page, which has no tie of its own.
    setKzTabBarController(&nav, &tabBar);
    QCOMPARE(kzTabBarController(nav.topViewController()), &tabBar);
}

// Moves the indicator from tab 0 to tab 2 and stops the clock at the end of the first half and
// again after the second, checking position and opacity at both points.
void TestTabBarWidgets::indicatorSlidesInTwoHalves()
{
    FakeClock clock;
    KZTabBarController tabBar(block(320, 40), block(40, 10));
    tabBar.setViewControllers(plainPages(3));
    tabBar.view()->resize(320, 568);
    ImageView *indicator = tabBar.tabIndicator();
    QVERIFY(indicator);
    // Tab 0 starts at 2 and is 104 wide, so its middle is 2 + 52; half of the 40-wide picture is
    // taken off, which gives x = 34.
    QCOMPARE(indicator->x(), 2 + 52 - 20); // centred on tab 0
    QCOMPARE(tabBar.tabBarImageView()->geometry(), QRect(0, 49 - 40, 320, 40));
    // The page ends where the 40-high bar picture begins, not where the 49-high bar does, so it is
    // 528 high.
    QCOMPARE(tabBar.contentView()->height(), 568 - 40);

    const int target = 215 + 52 - 20;
    const int start = indicator->x();
    tabBar.setSelectViewControllerIndex(2);
    clock.advance(KZTabBarController::kSecondHalfDelayMsec);
    QCOMPARE(indicator->alpha(), 0.6);
    // From 34 to 247 is 213, half of that is 106.5, and 140.5 rounds up to 141. The fade to 0.6
    // belongs to the same first half; the second half restores full opacity.
    QCOMPARE(indicator->x(), qRound(start + (target - start) / 2.0));
    clock.advance(200);
    QCOMPARE(indicator->x(), target);
    QCOMPARE(indicator->alpha(), 1.0);

    // Without an indicator image the selection has nothing to slide.
    KZTabBarController plain;
    plain.setViewControllers(plainPages(2));
    plain.view();
    plain.setSelectViewControllerIndex(1);
    QVERIFY(!plain.tabIndicator());
    QCOMPARE(plain.getSelectViewControllerIndex(), 1);
    // The view was never resized, so this also fixes its starting width at 320: two tabs of 157
    // each.
    QCOMPARE(plain.tabs().first()->width(), 320 / 2 - 3);
}

// Changes the bar's height and visibility after the view has been laid out, so each setter has to
// lay out again by itself.
void TestTabBarWidgets::barHeightAndHiddenBar()
{
    KZTabBarController tabBar(block(320, 30));
    tabBar.setViewControllers(plainPages(1));
    tabBar.view()->resize(320, 568);
    QCOMPARE(tabBar.tabs().first()->geometry(), QRect(2, 0, 320 - 4, 49));
    tabBar.setBarHeight(40);
    QCOMPARE(tabBar.tabBarView()->geometry(), QRect(0, 568 - 40, 320, 40));
    // The picture stays on the bar's lower edge: a 30-high picture in a 40-high bar starts at y =
    // 10.
    QCOMPARE(tabBar.tabBarImageView()->geometry(), QRect(0, 10, 320, 30));
    tabBar.setHideTabBar(true);
    QVERIFY(tabBar.tabBarView()->isHidden());
    QCOMPARE(tabBar.contentView()->geometry(), QRect(0, 0, 320, 568));
    tabBar.setHideTabBar(false);
    QVERIFY(!tabBar.tabBarView()->isHidden());
    // Showing the bar again does not shorten the page: it keeps the full 568 it got while the bar
    // was hidden, and the bar lies over its lower end.
    QCOMPARE(tabBar.contentView()->geometry(), QRect(0, 0, 320, 568));
}

// Checks what the shared chat controller puts together for its root tab bar: pages, icons,
// delegate and connection indicator, then the title and right button that follow the selected
// page, and last that nothing is kept once the tab bar is deleted.
void TestTabBarWidgets::chatAssembly()
{
    ScreenStage stage;
    InteractionController &chat = InteractionController::sharedInteractionController();
    // A QPointer turns null when the object is deleted, so the deletion at the end leaves no
    // dangling pointer here.
    QPointer<KZTabBarController> tabBar = chat.rootTabBarController();
    QVERIFY(tabBar);
    QCOMPARE(tabBar->barHeight(), 40.0);
    QCOMPARE(tabBar->tabBarView()->height(), 40);
    const QList<ViewController *> pages = tabBar->viewControllers();
    QCOMPARE(pages.size(), 3);
    QVERIFY(ScreenRegistry::isScreen(pages[0], QStringLiteral("PublicContainerViewController")));
    QVERIFY(ScreenRegistry::isScreen(pages[1], QStringLiteral("ConversationViewController")));
    QVERIFY(ScreenRegistry::isScreen(pages[2], QStringLiteral("ContactViewController")));
    QCOMPARE(tabBar->icons().first(), QStringLiteral("bsk_chat_tab-nearby"));
    // The cast gives both sides of the comparison the same type, and it adjusts the address to the
    // delegate base of the controller.
    QCOMPARE(tabBar->delegate(), static_cast<KZTabBarControllerDelegate *>(&chat));
    auto *indicator = qobject_cast<ConnectionIndicator *>(chat.indicator());
    QVERIFY(indicator);
    QCOMPARE(indicator->geometry(), QRect(200, 7, 80, 30));
    QCOMPARE(AppDelegateTabBar::tabBarController(), tabBar.data());
    QCOMPARE(tabBar->view()->y(), 64);
    QVERIFY(tabBar->leftBarButtonItem());

    // The HUD comes with a delay: it must be missing right after assembly and present 500 ms later
    // on the fake clock.
    QVERIFY(!AnimateHud::HUDForView(tabBar->view()));
    stage.clock.advance(500);
    QVERIFY(AnimateHud::HUDForView(tabBar->view())); // not authenticated

    // The pages are visited from last to first, so each step is a real change of selection. Page 1
    // has no right button, which also shows that the button of page 2 is taken away again.
    tabBar->setSelectViewControllerIndex(2);
    QCOMPARE(tabBar->title(), QStringLiteral("车友"));
    QCOMPARE(rightIcon(tabBar), QStringLiteral("bsk_chat_icon-useradd"));
    tabBar->setSelectViewControllerIndex(1);
    QCOMPARE(tabBar->title(), QStringLiteral("聊天"));
    QVERIFY(tabBar->rightBarButtonItems().isEmpty());
    tabBar->setSelectViewControllerIndex(0);
    QCOMPARE(tabBar->title(), QStringLiteral("附近"));
    // The public vehicles page opens on its map: the button offers the list.
    QCOMPARE(rightIcon(tabBar), QStringLiteral("bsk_chat_icon-list"));

    // The shared chat controller lives on after this test, so it must drop its indicator together
    // with the tab bar, and the app delegate must no longer hand out the deleted bar.
    delete tabBar.data();
    flushDeletes();
    QVERIFY(!chat.indicator());
    QVERIFY(!AppDelegateTabBar::tabBarController());
}

// Follows the tab bar through appearing, switching between map and list, leaving for another
// screen and coming back, by way of the strings it posts, its right button and the number of
// logins.
void TestTabBarWidgets::chatAdditions()
{
    ScreenStage stage;
    // Replaces the public vehicles screen for this test, so that page 0 is a FacePage whose face
    // the test sets.
    ScreenRegistry::registerScreen(QStringLiteral("PublicContainerViewController"),
                                   [](const QVariantMap &) { return new FacePage; });
    InteractionController &chat = InteractionController::sharedInteractionController();
    QStringList posted;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QString(NotificationName::nearbySliderView),
                                                    [&posted](const Notification &n) { posted << n.object.toString(); });

    FacePage::map = false;
    KZTabBarController *tabBar = chat.rootTabBarController();
    // The shared controller may already have logged in during an earlier test, so only the
    // increase is compared, never an absolute number.
    const int logins = chat.loginCount();
    QVERIFY(stage.show(tabBar));
    // Appearing with page 0 on its list posts "9" and starts one login. Coming back later with the
    // map showing starts a login too but posts nothing.
    QCOMPARE(take(posted), QStringList{QStringLiteral("9")});
    QCOMPARE(tabBar->title(), QStringLiteral("附近"));
    QCOMPARE(rightIcon(tabBar), QStringLiteral("bsk_chat_icon-map"));
    QCOMPARE(chat.loginCount(), logins + 1);

    // The face buttons post and swap.
    KZTabBarControllerChat::mapView(tabBar);
    // The button shows the face it leads to, not the current one: on the map it offers the list,
    // and on the list the map.
    QCOMPARE(rightIcon(tabBar), QStringLiteral("bsk_chat_icon-list"));
    KZTabBarControllerChat::listView(tabBar);
    QCOMPARE(rightIcon(tabBar), QStringLiteral("bsk_chat_icon-map"));
    QCOMPARE(take(posted), (QStringList{QStringLiteral("3"), QStringLiteral("2")}));

    // Leaving: "1" and the indicator leaves the view holding it.
    auto *indicator = qobject_cast<ConnectionIndicator *>(chat.indicator());
    QWidget holder;
    // Gives the indicator a parent the test owns, so that its removal on leaving can be seen as a
    // null parent.
    indicator->setParent(&holder);
    KZTabBarControllerChat::addRoster(tabBar);
    QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), QStringLiteral("AddBuddyViewController")));
    // QTRY_COMPARE evaluates its expression again and again until it matches, so the list is read
    // in place and cleared afterwards; take() would empty it at the first try.
    QTRY_COMPARE(posted, QStringList{QStringLiteral("1")});
    QVERIFY(!indicator->parentWidget());
    posted.clear();

    // Back on screen with page 0 on its map: the list button and no "9".
    FacePage::map = true;
    stage.nav->popViewController(false);
    QTRY_COMPARE(stage.nav->topViewController(), tabBar);
    QVERIFY(posted.isEmpty());
    QCOMPARE(rightIcon(tabBar), QStringLiteral("bsk_chat_icon-list"));
    QCOMPARE(chat.loginCount(), logins + 2);
    // The registry outlives this test, so the FacePage factory is replaced by an empty one to keep
    // later tests from getting this page.
    ScreenRegistry::registerScreen(QStringLiteral("PublicContainerViewController"), {});
    delete indicator;
}

// Steps the indicator through connecting, connected and failed on a fake clock, and checks its
// text, spinner and shown state at each point.
void TestTabBarWidgets::connectionIndicator()
{
    FakeClock clock;
    QWidget holder;
    ConnectionIndicator indicator(QRect(200, 7, 10, 10), &holder);
    // Only the position of the given rectangle counts: 10 x 10 is asked for, but the size is fixed
    // at 80 x 30.
    QCOMPARE(indicator.geometry(), QRect(200, 7, 80, 30));
    indicator.startConnect();
    QVERIFY(indicator.indicator()->isSpinning());
    QStringList texts{indicator.toast()->text()};
    for (int i = 0; i < 4; ++i) {
        clock.advance(ConnectionIndicator::kTickMsec);
        texts << indicator.toast()->text();
    }
    // The first text is there before any tick. Each tick adds a dot up to three, and the fourth
    // starts over without dots.
    QCOMPARE(texts, (QStringList{QStringLiteral("连接中"), QStringLiteral("连接中."), QStringLiteral("连接中.."),
                                 QStringLiteral("连接中..."), QStringLiteral("连接中")}));
    // The start itself counts as the first time, followed by the four ticks.
    QCOMPARE(indicator.repeatTimes(), 5);

    indicator.connectSuccess();
    QVERIFY(!indicator.isShown());
    QVERIFY(!indicator.indicator()->isSpinning());
    // Far more than one tick passes, so a timer still running after the success would have changed
    // the text.
    clock.advance(5000);
    QCOMPARE(indicator.toast()->text(), QStringLiteral("连接中"));

    indicator.connectFailed();
    // A failure changes the text but does not bring the hidden indicator back; only the next
    // startConnect() shows it.
    QCOMPARE(indicator.toast()->text(), QStringLiteral("未连接"));
    QVERIFY(!indicator.isShown());
    indicator.startConnect();
    QVERIFY(indicator.isShown());

    // Detached, it keeps its state without becoming a window.
    ConnectionIndicator detached;
    detached.startConnect();
    QVERIFY(detached.isShown());
    QVERIFY(!detached.isVisible());
}

void TestTabBarWidgets::indicatorTabAndStepBar()
{
    FakeClock clock;
    struct Recorder : IndicatorTabDelegate
    {
        QList<int> picked;
        void indicatorTabSelectedIndex(IndicatorTab *, int index) override { picked << index; }
    } recorder;
    IndicatorTab strip(QRect(0, 0, 300, 40), {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}, true);
    strip.setDelegate(&recorder);
    QCOMPARE(strip.tabs().at(1)->geometry(), QRect(100, 0, 100, 40));
    // Tags start at 1000, so the tab at index 2 carries 1002.
    QCOMPARE(strip.tabs().at(2)->tag(), 1002);
    QList<int> lines;
    for (QWidget *line : strip.findChildren<QWidget *>(QStringLiteral("gapline")))
        lines << line->x() << line->width();
    // Three tabs of 100 have two gaps, and each 2-wide line starts at the left edge of the tab
    // after it.
    QCOMPARE(lines, (QList<int>{100, 2, 200, 2}));

    strip.setSelctedIndex(2);
    clock.advance(IndicatorTab::kSlideMsec);
    QCOMPARE(strip.indicator()->x(), 200);
    QCOMPARE(strip.titleLabels().at(2)->textColor(), Fenwold::Color::colorWithHexString(QStringLiteral("#005E15")));
    QCOMPARE(strip.titleLabels().at(0)->textColor(), QColor(Qt::black));
    strip.setSelctedIndex(-1);
    strip.setSelctedIndex(3);
    QCOMPARE(strip.curSelectedIndex(), 2);
    // The slide to tab 2 is reported once; the two indexes outside the strip changed nothing and
    // told the delegate nothing.
    QCOMPARE(recorder.picked, QList<int>{2});
    // a click on a tab where it shows selects it
    QWidget host;
    host.resize(300, 40);
    strip.setParent(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(tapWhereItIs(&host, strip.tabs().at(1)));
    QCOMPARE(strip.curSelectedIndex(), 1);
    QCOMPARE(recorder.picked, (QList<int>{2, 1}));
    // The strip is a local object declared before the host, so the host is destroyed first and
    // would delete the strip as its child. Taking it out again prevents a second destruction.
    strip.setParent(nullptr);

    QCOMPARE(FlowStepBar(QRect(0, 0, 300, 40), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0)
                 .steps()
                 .size(),
             0);
    FlowStepBar bar(QRect(0, 0, 300, 40),
                    {QStringLiteral("starBackImage"), QStringLiteral("starImage"), QStringLiteral("starBackImage"),
                     QStringLiteral("starImage"), QStringLiteral("starBackImage"), QStringLiteral("starImage")},
                    5);
    QCOMPARE(bar.steps().size(), 3);
    QCOMPARE(bar.lines().size(), 2);
    // Each step sits in the middle of its third of the width: the middle one at 150. Neighbouring
    // centres are 100 apart, and the line between them is 30 shorter.
    QCOMPARE(bar.steps().at(1)->x() + bar.steps().at(1)->width() / 2, 150);
    QCOMPARE(bar.lines().at(0)->width(), 100 - 30);
    bar.setStepIndex(2);
    QList<bool> lit;
    for (ImageView *v : bar.steps() + bar.lines())
        lit << v->isHighlighted();
    // The three steps come first, then the two lines. Index 2 lights the first two steps and the
    // line joining them, so the index works as a count of steps reached.
    QCOMPARE(lit, (QList<bool>{true, true, false, true, false}));
    bar.setStepIndex(4); // beyond the steps: ignored
    QVERIFY(bar.steps().at(0)->isHighlighted());

    BaseUITabBarController tabs;
    tabs.view();
    // The controller acts as its own delegate, and it allows a selection even when the page is
    // null.
    QCOMPARE(tabs.delegate(), static_cast<TabBarControllerDelegate *>(&tabs));
    QVERIFY(tabs.tabBarControllerShouldSelectViewController(&tabs, nullptr));
    QCOMPARE(tabs.titleColor(), QColor(0x80, 0x80, 0x80));
}

// Checks how star size, filled width and alignment follow from the view's size, the number of
// stars, the full mark and the gap, in a view limited by its width and in one limited by its
// height.
void TestTabBarWidgets::starView()
{
    WQLStarView stars(QRect(0, 0, 120, 30), 5, 100, 4);
    // Four gaps of 4 leave 104 of the 120 for five stars, 20.8 each, which fits into the height of
    // 30. A full mark of 100 makes each star worth 20 points.
    QCOMPARE(stars.starHeight(), 20.8);
    QCOMPARE(stars.singlePoint(), 20.0);
    QCOMPARE(stars.emptyStars().at(4)->property("tag").toInt(), 6670);
    stars.setCommentPoint(70);
    // 70 points are 3.5 stars. Only the three whole stars add a gap, so the width is 72.8 + 12 =
    // 84.8, and the half star still needs a picture of its own, the fourth.
    QCOMPARE(stars.filledWidth(), 3.5 * 20.8 + 3 * 4);
    QCOMPARE(stars.starView()->findChildren<ImageView *>().size(), 4);
    stars.setCommentPoint(130);
    // The points are stored as given, while the drawing stops at five stars. Each full star adds a
    // gap, the last one included, so the filled width becomes 124.
    QCOMPARE(stars.commentPoint(), 130.0);
    QCOMPARE(stars.filledWidth(), 5 * 20.8 + 5 * 4); // all full

    WQLStarView row(QRect(0, 0, 200, 20), 5, 5, 5);
    // The width would allow (200 - 20) / 5 = 36, but a star is never taller than the view, so the
    // height of 20 decides.
    QCOMPARE(row.starHeight(), 20.0);
    row.setStarAliment(1);
    // Five stars of 20 and four gaps of 5 take 120 of the 200. Alignment 1 puts half of the spare
    // 80 on the left, alignment 2 all of it, and the filled layer has to move along with the empty
    // stars.
    QCOMPARE(row.emptyStars().first()->x(), 40);
    row.setCommentPoint(2);
    QCOMPARE(row.starView()->x(), 40);
    row.setStarAliment(2);
    QCOMPARE(row.emptyStars().first()->x(), 80);
    QCOMPARE(row.emptyStars().at(1)->x(), 105);
    QCOMPARE(row.starView()->x(), 80);
    row.setStarAliment(7); // only stored
    QCOMPARE(row.starAliment(), 7);
    QCOMPARE(row.emptyStars().first()->x(), 80);
}

// Checks that the two gearbox buttons exclude each other and can both be off, that their drawing
// follows the state, and which cell the nib loader picks.
void TestTabBarWidgets::gearboxCellAndNibLoader()
{
    CarTransmissionSelectTableViewCell cell;
    Button *manual = cell.manualButton();
    Button *automatic = cell.automaticButton();
    QCOMPARE(manual->titleForState(Button::Normal), QStringLiteral("手动档"));
    QCOMPARE(automatic->geometry(), QRect(80, 17, 60, 30));
    manual->click();
    automatic->click();
    QVERIFY(!manual->isSelected() && automatic->isSelected());
    // A click on the chosen button clears the choice, so the pair does not behave like radio
    // buttons.
    automatic->click();
    QVERIFY(!manual->isSelected() && !automatic->isSelected());
    manual->click();
    QVERIFY(manual->isSelected() && !automatic->isSelected());
    // Bordered system buttons: the chosen one is drawn filled with the tint colour and a white title,
    // the other white with its black title; a pressed one draws its title faint.
    const auto look = [](Button *button) {
        // The grabbed picture is measured in device pixels while the button's geometry is in
        // logical points, so each point is multiplied by the ratio before a pixel is read.
        const QImage shot = button->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        struct Look { QColor fill; int light = 0; int dark = 0; } out;
        // A point near the left edge at half the height of the 60 x 30 button lies inside the
        // border but outside the centred title, so it shows the plain fill.
        out.fill = shot.pixelColor(QPoint(4, 15) * ratio);
        const QRect title = button->titleRect().toAlignedRect();
        for (int y = title.top(); y <= title.bottom(); ++y) {
            for (int x = title.left(); x <= title.right(); ++x) {
                // The title is judged by counting clearly light and clearly dark pixels, since
                // smoothed letter edges take on values in between. The comparisons add 1 or 0 to
                // the counts.
                const int l = shot.pixelColor(QPoint(x, y) * ratio).lightness();
                out.light += l > 230;
                out.dark += l < 60;
            }
        }
        return out;
    };
    const auto chosen = look(manual);
    QVERIFY(ButtonLook::isSystem(manual) && ButtonLook::isSystem(automatic));
    QCOMPARE(chosen.fill, ButtonLook::tint(manual));
    QVERIFY2(chosen.light > 20 && chosen.dark == 0, qPrintable(QStringLiteral("%1 %2").arg(chosen.light).arg(chosen.dark)));
    const auto other = look(automatic);
    QCOMPARE(other.fill, QColor(Qt::white));
    QVERIFY2(other.dark > 20, qPrintable(QString::number(other.dark)));
    // setDown() gives the pressed look without a click, so the selection stays as it is. It is
    // undone before the check, which might return early.
    automatic->setDown(true);
    const auto pressed = look(automatic);
    automatic->setDown(false);
    QVERIFY2(pressed.dark == 0, qPrintable(QString::number(pressed.dark)));

    TableViewCellNib::registerNib(QStringLiteral("TwoCells"), []() {
        return QList<TableViewCell *>{new TableViewCell(TableViewCell::Style::Default, QStringLiteral("first")),
                                      new TableViewCell(TableViewCell::Style::Default, QStringLiteral("TwoCells"))};
    });
    TableViewCellNib::registerNib(QStringLiteral("Empty"), []() { return QList<TableViewCell *>{}; });
    // With one argument the identifier also names the nib. The caller takes ownership of the
    // loaded cell, hence the unique_ptr.
    std::unique_ptr<TableViewCell> byName(TableViewCellNib::loadCellNibForTableViewWithIdentifier(nullptr, QStringLiteral("TwoCells")));
    QCOMPARE(byName->reuseIdentifier(), QStringLiteral("TwoCells"));
    std::unique_ptr<TableViewCell> first(TableViewCellNib::loadCellNibForTableViewWithNibNameWithIdentifier(
        nullptr, QStringLiteral("TwoCells"), QStringLiteral("first")));
    // "first" is not the last cell in the nib, so this result can only come from matching the
    // identifier.
    QCOMPARE(first->reuseIdentifier(), QStringLiteral("first"));
    std::unique_ptr<TableViewCell> last(TableViewCellNib::loadCellNibForTableViewWithNibNameWithIdentifier(
        nullptr, QStringLiteral("TwoCells"), QStringLiteral("other")));
    // An identifier that no cell carries falls back to the last cell of the nib. A nib without
    // cells and an unregistered name both give null, as checked next.
    QCOMPARE(last->reuseIdentifier(), QStringLiteral("TwoCells"));
    QVERIFY(!TableViewCellNib::loadCellNibForTableViewWithIdentifier(nullptr, QStringLiteral("Empty")));
    QVERIFY(!TableViewCellNib::loadCellNibForTableViewWithIdentifier(nullptr, QStringLiteral("Unknown")));
}

// Works through the plate prefix panel: opening, choosing provinces and letters, cancelling and
// confirming. Choices made in the panel reach the licence number only on confirming.
void TestTabBarWidgets::plateInput()
{
    QWidget host;
    host.resize(320, 568);
    pickInputView plate(QRect(10, 100, 300, 40), {}, &host);
    QCOMPARE(plate.licenseNum(), QStringLiteral("京A"));
    QCOMPARE(plate.textField()->placeholder(), QStringLiteral(" 请输入..."));
    // the prefix's title at a fifth of the button's width, its arrow at 0.7
    customButton *left = plate.leftViewButton();
    QVERIFY2(qAbs(left->titleRect().x() - left->width() / 5.0) <= 1, qPrintable(QString::number(left->titleRect().x())));
    QVERIFY2(qAbs(left->imageRect().x() - 0.7 * left->width()) <= 1, qPrintable(QString::number(left->imageRect().x())));
    auto letters = [&plate]() {
        QStringList out;
        // Letter buttons carry consecutive tags, and panelButton() returns null after the last
        // one, which ends the loop. The result is therefore exactly what the current province
        // offers.
        for (int i = 0; Button *b = plate.panelButton(pickInputView::kCharacterTagBase + i); ++i)
            out << b->titleForState(Button::Normal);
        return out.join(QString());
    };

    emit plate.leftViewButton()->pressed();
    QVERIFY(plate.isPanelOpen());
    QVERIFY(plate.leftViewButton()->isSelected());
    QCOMPARE(letters(), QStringLiteral("ABCDEFGO"));
    QCOMPARE(plate.lastProvinceSelectedTag(), 100);
    QCOMPARE(plate.lastCharacterSeletedTag(), 200);
    // Province tags count up from 100, so 133 is the thirty-fourth button.
    QVERIFY(plate.panelButton(133));
    // rows of nine over the lower two thirds: "苏" (index 9) opens the second row
    const qreal u = 2.0 / 3.0 * host.height() / 9;
    QCOMPARE(plate.pickView()->geometry(), QRect(0, qRound(host.height() / 3.0), 320, qRound(2.0 / 3.0 * host.height())));
    QCOMPARE(plate.panelButton(109)->pos(), QPointF(5, 10 + 2 * u).toPoint());
    QCOMPARE(plate.panelButton(201)->pos(), QPointF(5 + 35, 20 + 5 * u).toPoint());

    plate.pickClick(plate.panelButton(108)); // 沪
    QCOMPARE(letters().size(), 26);
    plate.pickClick(plate.panelButton(102)); // 冀
    QCOMPARE(letters(), QStringLiteral("ABCDEFGHJRT"));
    QVERIFY(!plate.panelButton(108)->isSelected());
    plate.pickClick(plate.panelButton(102)); // the highlighted one: only the highlight goes
    QVERIFY(!plate.panelButton(102)->isSelected());
    QCOMPARE(plate.strPro(), QStringLiteral("冀"));

    emit plate.cancelButton()->pressed();
    QVERIFY(!plate.isPanelOpen());
    QCOMPARE(plate.leftViewButton()->titleForState(Button::Normal), QStringLiteral("京A"));
    // Cancelling throws away the province picked in the panel, even though strPro() had already
    // changed to it.
    QCOMPARE(plate.licenseNum(), QStringLiteral("京A"));

    // Reopened from the title; a province without the current letter keeps it for the prefix.
    emit plate.leftViewButton()->pressed();
    // The highlight is back on tag 100, the province in the title, and not on the one picked
    // before cancelling.
    QVERIFY(plate.panelButton(100)->isSelected());
    // Letter tags depend on the current province: in "ABCDEFGO" the index 7 is O.
    plate.pickClick(plate.panelButton(207)); // O
    plate.pickClick(plate.panelButton(103)); // 晋: no O
    QCOMPARE(letters(), QStringLiteral("ABCDEFHJKLM"));
    bool anyLit = false;
    for (int i = 0; Button *b = plate.panelButton(200 + i); ++i)
        anyLit = anyLit || b->isSelected();
    // The new province has no O, so no letter is lit, yet O stays the current letter and
    // confirming gives "晋O".
    QVERIFY(!anyLit);
    emit plate.confirmButton()->pressed();
    QCOMPARE(plate.licenseNum(), QStringLiteral("晋O"));
    QCOMPARE(plate.leftViewButton()->titleForState(Button::Normal), QStringLiteral("晋O"));
    QVERIFY(!plate.leftViewButton()->isSelected());
}

void TestTabBarWidgets::smallPieces()
{
    bool known = false;
    const QJsonObject out =
        ModelRegistry::instance().map(QStringLiteral("QueryPeccOperRecord"), readJson(QStringLiteral("QueryPeccOperRecord.json")),
                                      nullptr, &known);
    // The flag starts false, so this fails unless map() reports the model name as registered; only
    // then is the mapped reply compared with the stored result.
    QVERIFY(known);
    QCOMPARE(out, readJson(QStringLiteral("QueryPeccOperRecord.out.json")));

    MD5DataSigner signer;
    QCOMPARE(signer.algorithmName(), QStringLiteral("MD5"));
    QCOMPARE(signer.signString(QStringLiteral("order=1")), QString());

    NoCopyTextField field;
    field.setText(QStringLiteral("secret"));
    QVERIFY(!field.canPerformActionWithSender(QStringLiteral("copy:"), nullptr));
    field.selectAll();
    // With all the text selected, a working cut would empty the field, so unchanged text shows
    // that the shortcut is blocked.
    QTest::keySequence(&field, QKeySequence::Cut);
    QCOMPARE(field.text(), QStringLiteral("secret"));
    // Nor does dropped text get in.
    QVERIFY(!field.acceptDrops());
    QMimeData dropped;
    dropped.setText(QStringLiteral("x"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    // Sending the event directly goes around the check of acceptDrops() that a real drag passes
    // through, so the field itself has to turn the text away.
    QCoreApplication::sendEvent(&field, &drop);
    QCOMPARE(field.text(), QStringLiteral("secret"));
}

void TestTabBarWidgets::launchPicture_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("picture");
    QTest::newRow("640 x 960") << 480 << 2.0 << "Default";
    QTest::newRow("320 x 480") << 480 << 1.0 << "Default";
    QTest::newRow("640 x 1136") << 568 << 2.0 << "Default-568h";
    // The height of 480 points equals that of the first two rows, but 480 x 3 = 1440 pixels
    // selects the other picture: height in points alone does not decide.
    QTest::newRow("960 x 1440") << 480 << 3.0 << "Default-568h";
}

void TestTabBarWidgets::launchPicture()
{
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(QString, picture);
    AppSettings::instance().setOverride(QStringLiteral("device/height"), height);
    AppSettings::instance().setOverride(QStringLiteral("device/scale"), scale);
    WelcomView view(QRect(0, 0, 320, height));
    const QString name = WelcomView::imageName();
    // The overrides are cleared before the first comparison, because a failing one returns at once
    // and would leave them in force for the next row.
    AppSettings::instance().clearOverrides();
    QCOMPARE(name, picture);
    QCOMPARE(view.imageView()->geometry(), QRect(0, 0, 320, height));
    // The 3.5-inch picture is 320 x 480 points, the other 320 x 568.
    const QImage shown = view.imageView()->image().toImage();
    QVERIFY(!shown.isNull());
    // Scaling to a width of 320 makes the check independent of the picture's pixel density: 640 x
    // 960 gives 480 and 640 x 1136 gives 568.
    QCOMPARE(qRound(320.0 * shown.height() / shown.width()), picture == QStringLiteral("Default") ? 480 : 568);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
VELMOR_TEST_MAIN(TestTabBarWidgets)
#include "tst_tabbar_widgets.moc"
