/*
 * Hooks the chat area into the tab bar controller's life cycle. On page 0 the right button offers
 * the face not currently shown, and a tap on it posts a nearbySliderView notice and swaps the
 * button. Appearing also sets the title and starts the chat login; disappearing posts "1" and
 * detaches the activity indicator. NearyByViewController answers "1" by hiding its filter button
 * and "9" by bringing it back.
 */
#include "KZTabBarControllerChat.h"

#include "FenwoldImage.h"
#include "ImageView.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"

#include <QPointer>

namespace {

// This constant exists for the side effect of its initializer, which registers the hooks during
// static initialization. The object is a function-level static, so the pointer handed over stays
// valid after the lambda returns.
const bool g_installed = [] {
    static KZTabBarControllerChat additions;
    KZTabBarController::installAdditions(&additions);
    return true;
}();

void postSlider(const char *object)
{
    NotificationCenter::defaultCenter().post(QString(NotificationName::nearbySliderView),
                                             QVariant(QString::fromLatin1(object)));
}

// A right button of nine blanks carrying a 20 x 20 icon at (18, 12).
Button *installIconButton(KZTabBarController *controller, const QString &icon,
                          void (*action)(KZTabBarController *))
{
    // The click handler holds a guarded pointer, so a tap after the controller is destroyed does
    // nothing.
    QPointer<KZTabBarController> target(controller);
    Button *button = controller->setRightBarButtonItemWithTitleImageTargetAction(
        QStringLiteral("         "), QString(), controller, [target, action]() {
            if (target)
                action(target);
        });
    // The button is the icon's parent, so the icon moves and is destroyed with it.
    auto *image = new ImageView(Fenwold::Image::pixmapNamed(icon), button);
    image->setObjectName(icon);
    image->setGeometry(18, 12, 20, 20);
    image->show();
    return button;
}

} // namespace

QString KZTabBarControllerChat::titleForIndex(int index)
{
    static const QStringList titles{QStringLiteral("附近"), QStringLiteral("聊天"), QStringLiteral("车友"),
                                    QStringLiteral("个人")};
    return index >= 0 && index < titles.size() ? titles.at(index) : QString();
}

bool KZTabBarControllerChat::pageShowsMap(KZTabBarController *controller)
{
    const QList<ViewController *> pages = controller->viewControllers();
    // Without pages, or with a first page that is no PublicVehiclesFace, the answer is false and
    // callers install the map button.
    const auto *face = pages.isEmpty() ? nullptr : dynamic_cast<const PublicVehiclesFace *>(pages.first());
    return face && face->isMapView();
}

Button *KZTabBarControllerChat::installListButton(KZTabBarController *controller)
{
    return installIconButton(controller, QStringLiteral("bsk_chat_icon-list"), &KZTabBarControllerChat::listView);
}

Button *KZTabBarControllerChat::installMapButton(KZTabBarController *controller)
{
    return installIconButton(controller, QStringLiteral("bsk_chat_icon-map"), &KZTabBarControllerChat::mapView);
}

Button *KZTabBarControllerChat::installAddRosterButton(KZTabBarController *controller)
{
    return installIconButton(controller, QStringLiteral("bsk_chat_icon-useradd"), &KZTabBarControllerChat::addRoster);
}

void KZTabBarControllerChat::installFaceButton(KZTabBarController *controller)
{
    if (pageShowsMap(controller))
        installListButton(controller);
    else
        installMapButton(controller);
}

void KZTabBarControllerChat::addRoster(KZTabBarController *controller)
{
    if (NavigationController *nav = controller->navigationController())
        nav->pushViewController(ScreenRegistry::create(QStringLiteral("AddBuddyViewController")), true);
}

void KZTabBarControllerChat::listView(KZTabBarController *controller)
{
    // The tap asks for the list face, so the button then offers the way back to the map; mapView
    // mirrors this with "3" and the list button.
    postSlider("2");
    installMapButton(controller);
    controller->readyBackBarButtonItem();
}

void KZTabBarControllerChat::mapView(KZTabBarController *controller)
{
    postSlider("3");
    installListButton(controller);
    controller->readyBackBarButtonItem();
}

void KZTabBarControllerChat::viewDidLoad(KZTabBarController *controller)
{
    controller->setSelectViewControllerIndex(0);
}

void KZTabBarControllerChat::viewWillAppear(KZTabBarController *controller, bool animated)
{
    Q_UNUSED(animated)
    controller->readyBackBarButtonItem();
    if (controller->getSelectViewControllerIndex() == 0) {
        if (pageShowsMap(controller)) {
            installListButton(controller);
        } else {
            // Only the list face has the filter controls that "9" brings back, so the map branch
            // posts nothing.
            postSlider("9");
            installMapButton(controller);
        }
    }
    controller->setTitle(titleForIndex(controller->getSelectViewControllerIndex()));
    InteractionController::sharedInteractionController().doLogin();
}

void KZTabBarControllerChat::viewWillDisappear(KZTabBarController *controller, bool animated)
{
    Q_UNUSED(controller) Q_UNUSED(animated)
    postSlider("1");
    // Taking the indicator off its parent hides it without deleting it, and keeps it from being
    // destroyed with that parent. One without a parent is left alone.
    if (auto *indicator = qobject_cast<QWidget *>(InteractionController::sharedInteractionController().indicator()))
        if (indicator->parentWidget())
            indicator->setParent(nullptr);
}
