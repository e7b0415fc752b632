/*
 * Links child screens to a container and passes calls down to the one on display. The shown child
 * is looked up afresh on each call, so a subclass can switch children without updating anything
 * here. In the other direction, the root widget's resizes and the destruction of adopted children
 * come back as layoutViews() and childDestroyed().
 */
#include "ContainerViewController.h"

#include "Geometry.h"

#include <QPointer>

namespace {
// The callback must not be empty, since resizeEvent() calls it unchecked.
class ContainerRootView : public QWidget
{
public:
    explicit ContainerRootView(std::function<void()> layout)
        : m_layout(std::move(layout))
    {
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_layout(); }

private:
    std::function<void()> m_layout;
};
} // namespace

ContainerViewController::~ContainerViewController()
{
    // Children are QObject children and go with us; their views go with them.
    const auto children = findChildren<ViewController *>(Qt::FindDirectChildrenOnly);
    // The subclass part is already gone here, so children deleted later in the teardown must not
    // call back into this object.
    for (ViewController *c : children)
        disconnect(c, nullptr, this, nullptr);
}

QWidget *ContainerViewController::makeRootView()
{
    // Should the widget outlive the container, the guarded pointer turns its resizes into no-ops.
    QPointer<ContainerViewController> self(this);
    auto *root = new ContainerRootView([self]() {
        if (self)
            self->layoutViews();
    });
    root->resize(Geometry::deviceSize());
    return root;
}

void ContainerViewController::adoptChild(ViewController *child)
{
    child->setParent(this);
    child->m_parentViewController = this;
    // The unique connection keeps a child adopted twice from reporting its destruction twice.
    connect(child, &QObject::destroyed, this, &ContainerViewController::onChildDestroyed, Qt::UniqueConnection);
}

void ContainerViewController::disownChild(ViewController *child)
{
    // Deleting the child later no longer reaches childDestroyed(). Its QObject parent is left
    // unchanged, so the container still owns it until the caller reparents it.
    disconnect(child, nullptr, this, nullptr);
    child->m_parentViewController = nullptr;
}

void ContainerViewController::onChildDestroyed()
{
    childDestroyed();
}

bool ContainerViewController::shouldAutorotate() const
{
    const ViewController *shown = shownChildViewController();
    return shown && shown->shouldAutorotate();
}

Qt::ScreenOrientations ContainerViewController::supportedInterfaceOrientations() const
{
    const ViewController *shown = shownChildViewController();
    return shown ? shown->supportedInterfaceOrientations() : Qt::ScreenOrientations();
}

Qt::ScreenOrientation ContainerViewController::preferredInterfaceOrientationForPresentation() const
{
    const ViewController *shown = shownChildViewController();
    return shown ? shown->preferredInterfaceOrientationForPresentation() : Qt::PortraitOrientation;
}

void ContainerViewController::forwardAppearanceTransition(bool begin, bool appearing, bool animated)
{
    // If the shown child changes between begin and end, the end call goes to the new child.
    ViewController *shown = shownChildViewController();
    if (!shown)
        return;
    if (begin)
        shown->beginAppearanceTransition(appearing, animated);
    else
        shown->endAppearanceTransition();
}
