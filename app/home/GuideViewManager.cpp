/*
 * Lays a two-page picture guide and its page indicator over a window and removes both on a tap.
 * showGuide() settles the window first, since pageView() takes its size from it when it builds the
 * pair. The page view then calls back for its pages and reports the current one, which moves the
 * indicator. hideGuide() drops both views and records the guide as seen.
 */
#include "GuideViewManager.h"

#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "FenwoldScreen.h"
#include "Button.h"
#include "ImageView.h"
#include "MyUIPageControl.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

using namespace Qt::Literals::StringLiterals;

GuideViewManager *GuideViewManager::getInstance()
{
    // Created at the first call and never deleted, so the pointer stays valid for the whole run.
    static GuideViewManager *instance = new GuideViewManager;
    return instance;
}

QString GuideViewManager::guideKey()
{
    // Version 2.1 gives "guide_2.1", so each version keeps a record of its own.
    return QStringLiteral("guide_%1").arg(QCoreApplication::applicationVersion());
}

void GuideViewManager::markSeen()
{
    QSettings &preferences = AppSettings::instance().preferences();
    preferences.setValue(guideKey(), QStringLiteral("1"));
    preferences.sync();
}

bool GuideViewManager::isSmallScreen(const QSize &pixels)
{
    return Fenwold::Screen::isSmallScreen(pixels);
}

QString GuideViewManager::pictureName(int page, bool smallScreen)
{
    if (page != 0 && page != 1)
        return {};
    // Page 0 gives "Guide1-568h.jpg" on a large screen, and page 1 gives "Guide2.jpg" on a small
    // one.
    return u"Guide%1%2.jpg"_s.arg(page + 1).arg(smallScreen ? QString() : u"-568h"_s);
}

bool GuideViewManager::smallScreen() const
{
    return Fenwold::Screen::isSmallScreen();
}

void GuideViewManager::showGuide(QWidget *window)
{
    if (!window) {
        AppDelegate *app = AppDelegate::sharedDelegate();
        window = app ? app->window() : nullptr;
    }
    if (!window)
        return;
    // Views made for another window carry that window's size. Deleting them turns the QPointers
    // null, so pageView() below builds a new pair.
    if (m_window != window && m_pageView) {
        delete m_pageView;
        delete m_pageControl;
    }
    m_window = window;
    KZPageView *pages = pageView();
    pages->setParent(window);
    m_pageControl->setParent(window);
    pages->show();
    pages->raise();
    // Raised after the pages, otherwise the full-size page view would cover the indicator.
    m_pageControl->show();
    m_pageControl->raise();
    pages->reloadData();
}

void GuideViewManager::hideGuide()
{
    // Deletion is put off because the call can come from the close button, which lives inside the
    // page view and is still emitting its signal. Hiding takes the guide off the screen at once,
    // and clearing the pointers lets the next showGuide() build anew without waiting for the
    // deletion.
    if (m_pageView)
        m_pageView->deleteLater();
    if (m_pageControl)
        m_pageControl->deleteLater();
    if (m_pageView)
        m_pageView->hide();
    if (m_pageControl)
        m_pageControl->hide();
    m_pageView = nullptr;
    m_pageControl = nullptr;
    markSeen();
}

KZPageView *GuideViewManager::pageView()
{
    if (m_pageView)
        return m_pageView;
    const QSizeF size = m_window ? QSizeF(m_window->size()) : QSizeF();
    m_pageView = new KZPageView(QRectF(QPointF(0, 0), size), m_window);
    m_pageView->setPageDelegate(this);
    m_pageView->setPageDatasource(this);
    m_pageView->setBounces(false);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Falls back to the primary screen's height without a window, and to 0 without a screen. A
    // window 568 high puts the indicator's point at y 518.
    const qreal screenHeight = m_window ? m_window->height() : screen ? screen->size().height() : 0;
    m_pageControl = new MyUIPageControl(QPointF(size.width() / 2, screenHeight - 50), m_window);
    m_pageControl->setNumberOfPages(2);
    return m_pageView;
}

QWidget *GuideViewManager::pageViewPageAtIndex(KZPageView *pageView, int index)
{
    const QString name = pictureName(index, smallScreen());
    if (name.isEmpty())
        return nullptr;
    auto *page = new ImageView(QPixmap(u":/images/"_s + name));
    page->setObjectName(name);
    page->setGeometry(pageView->rect());
    if (index == 1) {
        page->setUserInteractionEnabled(true); // the close button on it takes clicks
        auto *close = new Button(page);
        close->setObjectName(u"guideCloseButton"_s);
        // The button covers the whole second page, so a tap anywhere on it closes the guide.
        close->setGeometry(page->rect());
        connect(close, &Button::clicked, this, [this] { hideGuide(); });
    }
    return page;
}

void GuideViewManager::nowPageNumIs(int pageNo)
{
    // The indicator is null after hideGuide(), and a page report that comes later is then ignored.
    if (m_pageControl)
        m_pageControl->setCurrentPage(pageNo);
}
