/*
 * Hosts a merchant list and a merchant map as child screens and flips between them. Both are
 * created in viewDidLoad() with the same frame, the list shown and the map hidden. m_currentVC is
 * the shown child and m_newVC the one that comes in next; changeView() starts the flip and
 * transitionFinished() swaps the two roles. A show_poi notification leads through showPOI() to the
 * merchant's detail screen.
 */
#include "SpecialServiceViewController.h"

#include "Button.h"
#include "FenwoldImage.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "SpecialDetialViewController.h"
#include "SpecialListViewController.h"
#include "SpecialMapViewController.h"
#include "SpecialRefreshViews.h"
#include "PageViews.h"
#include "ViewFlip.h"
#include "MapView.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(SpecialServiceViewController)

namespace {
const QString kMapIcon = u"nav_location_icon"_s;
const QString kListTitle = u"  列表  "_s;
} // namespace

SpecialServiceViewController::SpecialServiceViewController(QObject *parent) : BaseViewController(parent) {}

SpecialServiceViewController::~SpecialServiceViewController()
{
    // The observer's callback captures this, so it must not outlive the screen.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SpecialServiceViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"特色服务"_s);
    m_rightButton = setRightBarButtonItemWithTitleImageTargetAction(QString(), kMapIcon, this, [this] { changeView(); });
    m_isList = true;
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::show_poi,
                                                    [this](const Notification &n) { showPOI(n.object); });
    QWidget *v = view();
    const QRect frame(0, 0, v->width(), v->height());

    m_list = new SpecialListViewController;
    addChildViewController(m_list);
    PageViews::setReports(m_list, true); // a child screen that logs its own page while shown
    m_list->view()->setParent(v);
    m_list->view()->setGeometry(frame);
    m_list->view()->show();
    m_currentVC = m_list;
    m_oldVC = m_list;

    m_map = new SpecialMapViewController;
    addChildViewController(m_map);
    PageViews::setReports(m_map, true);
    m_map->view()->setParent(v);
    m_map->view()->setGeometry(frame);
    m_map->view()->hide();
    m_newVC = m_map;
}

void SpecialServiceViewController::changeView()
{
    // A tap during the 500 ms flip is ignored, as is a call before viewDidLoad() has set the
    // children.
    if (m_switching || !m_currentVC || !m_newVC)
        return;
    if (m_rightButton) {
        // m_isList still has its old value here, and the button names the screen a further tap
        // leads to: leaving the list, it becomes the list title.
        if (m_isList) {
            m_rightButton->setImage(QPixmap(), Button::Normal);
            m_rightButton->setTitle(kListTitle);
        } else {
            m_rightButton->setTitle(QString());
            m_rightButton->setImage(Fenwold::Image::pixmapNamed(kMapIcon), Button::Normal);
        }
    }
    m_isList = !m_isList;
    m_switching = true;
    QPointer<ViewController> from(m_currentVC);
    QPointer<ViewController> to(m_newVC);
    from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);
    QWidget *host = view();
    QPointer<SpecialServiceViewController> self(this);
    // Runs when the flip ends, or directly when flip() returns false, so m_switching is cleared
    // either way. The screen or a child may be gone by then, hence the QPointers.
    const auto finish = [self, from, to] {
        if (!self)
            return;
        const bool finished = from && to;
        if (finished) {
            from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        self->transitionFinished(finished);
    };
    // The flip from the right: the shown child turns away and the other one comes in.
    if (!ViewFlip::flip(this, host, from->view(), to->view(), host->rect(), false, kFlipMs, finish))
        finish();
}

void SpecialServiceViewController::transitionFinished(bool finished)
{
    m_switching = false;
    if (!finished) {
        m_currentVC = m_oldVC;
        return;
    }
    ViewController *formerNew = m_newVC;
    ViewController *formerOld = m_oldVC;
    // After the first flip the map is current and old, and the list is new; the next flip turns
    // this round again.
    m_currentVC = formerNew;
    m_newVC = formerOld;
    m_oldVC = m_currentVC;
}

void SpecialServiceViewController::leftBarItemClick()
{
    // From the map, back returns to the list; the screen itself is left only from the list.
    if (m_isList)
        BaseViewController::leftBarItemClick();
    else
        changeView();
}

void SpecialServiceViewController::showPOI(const QVariant &merchant)
{
    if (!merchant.isValid() || !merchant.canConvert<SpecialServiceInfo>())
        return;
    pushScreen(SpecialDetialViewController::initWithPoiInfo(merchant.value<SpecialServiceInfo>()));
}
