/*
 * Decides whether a screen reports page views: a choice stored by setReports() as a dynamic
 * property wins; without one, a screen reports if it has no parent or its parent is a
 * ContainerViewController.
 */
#include "PageViews.h"

#include "ContainerViewController.h"

namespace {
constexpr char kReports[] = "velmorReportsPageViews";
} // namespace

namespace PageViews {

bool reports(const ViewController *screen)
{
    if (!screen)
        return false;
    const QVariant asked = screen->property(kReports);
    if (asked.isValid())
        return asked.toBool();
    const ViewController *parent = screen->parentViewController();
    return !parent || qobject_cast<const ContainerViewController *>(parent);
}

void setReports(ViewController *screen, bool reports)
{
    if (screen)
        screen->setProperty(kReports, reports);
}

} // namespace PageViews
