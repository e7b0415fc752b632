#pragma once

#include "KZPageView.h"
#include "MyUIPageControl.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>


// The first-launch guide: two full-screen pictures in a page view with a page indicator, laid
// over the application window. A tap on the second page closes it and records, for the running
// version, that it was seen. The launch path shows none: tryShowGuide() does nothing, and only
// showGuide() puts it up.
class GuideViewManager : public QObject, public PageViewDatasource, public PageViewDelegate
{
    Q_OBJECT
public:
    static GuideViewManager *getInstance();
    static void tryShowGuide() {}
    // The preference key of the running version: "guide_<short version>".
    static QString guideKey();
    // Records that the guide was seen ("1" under guideKey()), written to storage at once.
    static void markSeen();
    // Whether a screen of that many pixels takes the small pictures: 640 x 960 or 320 x 480.
    static bool isSmallScreen(const QSize &pixels);
    // The picture of a page (0 or 1); empty for any other page.
    static QString pictureName(int page, bool smallScreen);

    // Lays the pages and the indicator over `window` (the application window when null) and
    // shows the first page.
    void showGuide(QWidget *window = nullptr);
    // Takes the guide off the window, drops it (the next showGuide makes a new one) and marks it
    // seen.
    void hideGuide();

    // Made on first use, sized to the window.
    KZPageView *pageView();
    MyUIPageControl *pageControl() const { return m_pageControl; }

    int pagesOfPageView() override { return 2; }
    QWidget *pageViewPageAtIndex(KZPageView *pageView, int index) override;
    void pageViewNeedMorePages() override {}
    void nowPageNumIs(int pageNo) override;

private:
    GuideViewManager() = default;
    bool smallScreen() const;

    QPointer<QWidget> m_window;
    QPointer<KZPageView> m_pageView;
    QPointer<MyUIPageControl> m_pageControl;
};
