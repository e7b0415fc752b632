/*
 * Holds what screens share: background colour, page-view logging around each appearance, the
 * vehicle button in the navigation bar, progress displays and ways to open other screens. Vehicle
 * data is read from the current Session at each call and not kept, so the button is worked out
 * again when the vehicle list is refreshed. Notification handlers are registered in viewDidLoad()
 * and removed in the destructor. Callbacks that can outlive the screen hold a QPointer to it and
 * do nothing once it is gone. Methods that open a given screen take ownership of it, and delete it
 * if there is nowhere to show it.
 */
#include "BaseViewController.h"

#include "Analytics.h"
#include "AnimateHud.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "FolderView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationRequestStore.h"
#include "NotificationNames.h"
#include "PageViews.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Utility.h"

namespace {
constexpr char kPageLogged[] = "velmorPageLogged"; // a page view begun and not ended yet

// Hides or shows a view that the navigation bar shows while its screen is on top. A view the
// bar does not hold now is not shown on its own (that would make it a window); the bar shows
// it when it takes it again.
void setBarViewVisible(QWidget *view, bool visible)
{
    // For a view without a parent, clearing this attribute makes Qt forget an earlier explicit
    // hide, which would otherwise keep the view hidden after it is given a parent.
    if (!visible || view->parentWidget())
        view->setVisible(visible);
    else
        view->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}
} // namespace

BaseViewController::BaseViewController(QObject *parent)
    : KZViewController(parent)
{
}

BaseViewController::~BaseViewController()
{
    // The handlers registered in viewDidLoad() capture this, so they must be gone before the
    // object is.
    NotificationCenter::defaultCenter().removeObserver(this);
    // As a child object it would be deleted by the QObject base anyway, but only after this
    // class's members are destroyed. The pointer is null if observeApplicationState() was never
    // called, which delete accepts.
    delete m_appStateObserver.data();
}

void BaseViewController::viewDidLoad()
{
    KZViewController::viewDidLoad();
    Fenwold::View::setBackgroundColor(view(), Fenwold::Color::colorWithHexString(QStringLiteral("#f4f4f4")));

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationName::vehicle_choiced,
                       [this](const Notification &n) { onVehicleChoiced(n); });
    center.addObserver(this, NotificationName::my_vehicle_list_refreshed,
                       [this](const Notification &n) { onVehicleListRefresh(n); });
}

// Calling this again replaces both hooks, because the old observer object is deleted first. A
// separate observer keeps them apart from the handlers registered under this. An empty function
// leaves its event unobserved.
void BaseViewController::observeApplicationState(std::function<void()> onBackground, std::function<void()> onForeground)
{
    delete m_appStateObserver.data();
    m_appStateObserver = new QObject(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const std::pair<QLatin1String, std::function<void()>> hooks[] = {
        {NotificationName::application_did_enter_background, std::move(onBackground)},
        {NotificationName::application_will_enter_foreground, std::move(onForeground)},
    };
    for (const auto &[name, hook] : hooks) {
        if (hook)
            center.addObserver(m_appStateObserver, name, [hook](const Notification &) { hook(); });
    }
}

void BaseViewController::viewWillAppear(bool animated)
{
    KZViewController::viewWillAppear(animated);
    // Paired by viewWillDisappear(), whatever the screen's place by then.
    const bool reports = PageViews::reports(this);
    setProperty(kPageLogged, reports);
    if (reports)
        beginLogPageView();
}

void BaseViewController::viewWillDisappear(bool animated)
{
    KZViewController::viewWillDisappear(animated);
    // Goes by the stored flag rather than asking PageViews again, since the answer may have
    // changed while the screen was up. Clearing it means a second disappearance without an
    // appearance between logs no second end.
    if (property(kPageLogged).toBool()) {
        setProperty(kPageLogged, false);
        endLogPageView();
    }
}

// Read separately at the begin and at the end of a page view, so an override must return the same
// name for both.
QString BaseViewController::pageName() const
{
    return Utility::className(this);
}

void BaseViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(pageName());
}

void BaseViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(pageName());
}

void BaseViewController::readyNavigationBar()
{
    readyBackBarButtonItem();
}

// No session, no vehicle list and no private vehicles all count as 0.
int BaseViewController::vehicleCount()
{
    const UserDataPtr session = Session::current();
    if (!session || !session->availableObjList())
        return 0;
    const auto &privates = session->availableObjList()->detail.privates;
    return privates ? int(privates->size()) : 0;
}

VehiclePtr BaseViewController::currentVehicle()
{
    const UserDataPtr session = Session::current();
    return session ? session->curSelectedVechile() : nullptr;
}

void BaseViewController::offerToGo(const QString &message, std::function<void()> go)
{
    QPointer<BaseViewController> self(this);
    Utility::showAlertWithTitile(
        QString(), message,
        [self, go = std::move(go)](int buttonIndex, AlertView *) {
            // Index 0 is the first title in the list below, the one that goes ahead; 1 is cancel.
            // The alert may still be open when the screen is gone, hence the check on self.
            if (self && buttonIndex == 0 && go)
                go();
        },
        {QStringLiteral("前往"), QStringLiteral("取消")});
}

void BaseViewController::readyVehicleChoiceBarButtonItem()
{
    // The button is made once, without title or image; later calls, such as those from
    // onVehicleListRefresh(), only update its state.
    if (!m_vehicleChoiceBtn) {
        QPointer<BaseViewController> self(this);
        Button *button = addLeftBarButtonItemWithTitleImageTargetAction(QString(), QString(), this, [self]() {
            if (self)
                self->openVehicleChoicFolder(self->m_vehicleChoiceBtn);
        });
        m_vehicleChoiceBtn = button;
    }
    applyVehicleChoiceButtonState();
}

void BaseViewController::applyVehicleChoiceButtonState()
{
    // With no vehicles the button is hidden, with one it shows the single-car image, and from two
    // on the multi-car image.
    const int count = vehicleCount();
    const QString name = count < 2 ? QStringLiteral("bsk_common_car") : QStringLiteral("bsk_common_multi-car");
    m_vehicleChoiceBtn->setImage(Fenwold::Image::pixmapNamed(name), Button::Normal);
    m_vehicleChoiceBtn->setProperty("imageName", name);
    setBarViewVisible(m_vehicleChoiceBtn, count > 0);
}

// Sets visibility whatever the number of vehicles, and holds until applyVehicleChoiceButtonState()
// next runs: a button hidden here comes back at the next list refresh if there is a vehicle.
void BaseViewController::showChoiceBtn(bool show)
{
    if (m_vehicleChoiceBtn)
        setBarViewVisible(m_vehicleChoiceBtn, show);
}

void BaseViewController::onVehicleListRefresh(const Notification &notification)
{
    // A null button means this screen never asked for one, and a refresh must not add it.
    Q_UNUSED(notification)
    if (m_vehicleChoiceBtn)
        readyVehicleChoiceBarButtonItem();
}

void BaseViewController::openVehicleChoicFolder(Button *sender)
{
    // Observers of the notification may run inside post() and delete this screen, so it is checked
    // before window() is used.
    QPointer<BaseViewController> self(this);
    NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
    if (!self)
        return;
    QWidget *window = this->window();
    if (!window)
        window = AppWindow::keyWindow();
    if (!window)
        return;
    // One chooser is shared through Session by the screens that open it. Its parent is the window,
    // not this screen, so it does not go away with the screen that happened to create it.
    ViewController *chooser = Session::vehicleChoiceViewController();
    if (!chooser) {
        chooser = ScreenRegistry::create(QStringLiteral("VehicleChoiceViewController"));
        chooser->setParent(window);
        Session::setVehicleChoiceViewController(chooser);
    }
    FolderView::openFolder(window, chooser, folderSplitY, sender);
}

void BaseViewController::setTitle(const QString &title)
{
    KZViewController::setTitle(title);
    // Only a title view that is a Label is updated; it is resized because its old width was fitted
    // to the previous text.
    if (auto *label = qobject_cast<Label *>(titleView())) {
        label->setText(title);
        label->sizeToFit();
    }
}

void BaseViewController::tryGoToShakeNaviPage()
{
    Analytics::instance().event(QStringLiteral("eventid_shakenavi"), QStringLiteral("点击摇摇导航"));
    ViewController *screen = nullptr;
    // The empty case is tested first, so the age test runs only when a request is stored. An
    // outdated request is removed before the shake screen opens; one still current goes straight
    // to the route guide, which is told to load it.
    if (NavigationRequestStore::isRequestEmpty()) {
        screen = ScreenRegistry::create(QStringLiteral("ShakeNavigationViewController"));
    } else if (NavigationRequestStore::isRequestTimeOut(4)) {
        NavigationRequestStore::removeRequest();
        screen = ScreenRegistry::create(QStringLiteral("ShakeNavigationViewController"));
    } else {
        screen = ScreenRegistry::create(QStringLiteral("RouteGuideViewController"),
                                        {{QStringLiteral("loadLocalRequest"), true}});
    }
    pushScreen(screen);
}

std::function<void(KZHttpConnection *, const KZError &)> BaseViewController::hudFailHandler()
{
    QPointer<BaseViewController> self(this);
    return [self](KZHttpConnection *, const KZError &error) {
        if (!self)
            return;
        // Hidden before the message is shown, because hiding all HUDs afterwards could also take
        // away what the message puts on the same view.
        AnimateHud::hideAllHUDsForView(self->view(), true);
        Utility::showHttpErrorMessage(error, self->view());
    };
}

void BaseViewController::pushScreen(ViewController *screen)
{
    if (!screen)
        return;
    // The caller gives the screen away in either case: the stack receives it, or it is deleted
    // here, so the pointer must not be used after the call if there may be no stack.
    if (NavigationController *stack = navigationController())
        stack->pushViewController(screen, true);
    else
        delete screen;
}

void BaseViewController::presentStackOverRoot(ViewController *screen)
{
    if (!screen)
        return;
    // Without a key window or a root controller there is nothing to present on, and the screen is
    // deleted. Otherwise it becomes the first screen of a new navigation stack.
    AppWindow *window = AppWindow::keyWindow();
    ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root) {
        delete screen;
        return;
    }
    root->presentViewController(new BaseUINavigationController(screen), true);
}

namespace {
// Prefers the screen's own window, then the key window, and falls back to the screen's view. It is
// worked out at each call, so showing and hiding can get different hosts.
QWidget *progressHost(BaseViewController *screen)
{
    if (QWidget *host = screen->window())
        return host;
    if (QWidget *host = AppWindow::keyWindow())
        return host;
    return screen->view();
}
} // namespace

void BaseViewController::showWindowProgress()
{
    AnimateHud::showHUDAddedTo(progressHost(this));
}

void BaseViewController::hideWindowProgress()
{
    AnimateHud::hideAllHUDsForView(progressHost(this), true);
    // Covers a change of host: a HUD put on the view while there was no window would remain if
    // only the window were cleared now.
    hideProgressDisplays();
}

void BaseViewController::showProgressDisplay()
{
    AnimateHud::showHUDAddedTo(view());
}

void BaseViewController::hideProgressDisplays()
{
    // viewIfLoaded() is used because a screen whose view was never loaded has nothing to hide, and
    // hiding should not be what loads it.
    if (QWidget *v = viewIfLoaded())
        AnimateHud::hideAllHUDsForView(v, true);
}

// Uses the screen's own view and not the window, so hideProgressDisplays() is enough to remove it.
void BaseViewController::showAppProgressDisplay()
{
    showProgressDisplay();
}
