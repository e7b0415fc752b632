#pragma once

class ViewController;

// Which screens report page views (analytics) while they are on display. A screen shown by the
// window, a presentation, a navigation stack or a tab bar does; a child screen placed in another
// screen's view (a section, a face) is part of that screen's page and reports none unless it is
// made to (a child screen whose own page is logged as well).
namespace PageViews {

bool reports(const ViewController *screen);
void setReports(ViewController *screen, bool reports);

} // namespace PageViews
