// Opens every registered screen as a logged-in user would (pushed on the home stack, the API
// answering from the reply fixtures) and checks what it shows: every widget (controls, texts,
// lines, pictures, plain views) inside its parent and the visible area or its scroll view's
// content, its main map, list or scroll view reaching the edges of the view and of each page of a
// pager (no empty band), every picture it asked for in the bundle, no one-line text cut, no label
// lower than the glyphs of its line, no two texts drawn over each other, and no Qt warning about
// its widgets (style sheets, layouts, painting) while it opens. The phone's position comes as each
// screen opens; a screen showing a list is opened again with the API answering each request with a
// failure and with empty lists.
//
// VELMOR_TOUR_SHOTS=DIR writes a picture of each screen to DIR/<screen>.png (further pages of a
// screen paged by a segment bar to DIR/<screen>-page<N>.png, the home screen at the stack's root to
// DIR/HomeViewController-root.png).
#include "AppRig.h"
#include "AppWindow.h"
#include "EGORefreshTableHeaderView.h"
#include "FenwoldView.h"
#include "Button.h"
#include "ClockAnimation.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "MapView.h"
#include "NavigationController.h"
#include "RichTextLabel.h"
#include "ScreenCatalogue.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "TestMain.h"
#include "TextField.h"
#include "TextView.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Panels that wait out of sight until they slide in, by screen: object or class names.
const QHash<QString, QStringList> &slideInPanels()
{
    static const QHash<QString, QStringList> panels{
        {u"AccountManagerViewController"_s, {u"addAccountContainer"_s}},
        {u"BrandViewController"_s, {u"KZSlideView"_s}},
        {u"NearyByViewController"_s, {u"KZSlideView"_s}},
        {u"PublicContainerViewController"_s, {u"KZSlideView"_s}},
        // Shows its handle and first row of section buttons until it slides up.
        {u"TypeDetailViewController"_s, {u"KZSlideView"_s}},
        {u"UsedVehicleViewController"_s, {u"KZSlideView"_s}},
    };
    return panels;
}

// Screens whose main list, map or pager ends above the bottom of the view by design, with the
// depth of that band in points.
const QHash<QString, int> &bandBelowByDesign()
{
    static const QHash<QString, int> screens{
        // Pages of the chat tab bar: its bar covers their bottom.
        {u"ContactViewController"_s, 40},
        {u"ConversationViewController"_s, 40},
        {u"PublicMapViewController"_s, 42},
        {u"PublicContainerViewController"_s, 42}, // its map face
        // Two lists of a fixed height (330 points on the tall phone) under the search rows.
        {u"PickMeUpViewController"_s, 504 - 145 - 330},
        // Without advisers (a failed or empty reply) only the store's 200-point card list shows;
        // the advisers' list comes under it with the first adviser.
        {u"Car4SStoreIntroduceViewController"_s, 504 - 200},
        // The picture pager leaves 93 points less the bars above its view.
        {u"TypeImageViewController"_s, 29},
        // Opened on their own, two archive sections end 80 and 94 points above the bottom of the
        // whole screen (in the archive page's shorter pages they reach the bottom).
        {u"VehicleBaseArchivesViewController"_s, 16},
        {u"VehicleInsureArchivesViewController"_s, 30},
    };
    return screens;
}

// Widgets a parent clips on purpose, by screen ("*": every screen): object or class names of the
// clipped widgets. A parent whose layer masks to its bounds clips by design too.
const QHash<QString, QStringList> &clippedByDesign()
{
    static const QHash<QString, QStringList> screens{
        // A timeline running on below a list's last row, down past the list's end.
        {u"*"_s, {u"timelineTail"_s, u"tailLine"_s}},
        // The month bar at the top of the month page casts its shadow upward: the pager holding
        // the page cuts it.
        {u"VehicleFuelAnaViewController"_s, {u"monthBarShadow"_s}},
        // A section's first bubble starts 5 points above its row, into the header's clear band:
        // the row cuts that top edge (still open: a row cannot draw past its own bounds).
        {u"MaintainGuideViewController"_s, {u"1004"_s}},
    };
    return screens;
}

// One-line texts a screen cuts by design (they end in "…"), by screen: object names of the labels.
const QHash<QString, QStringList> &cutByDesign()
{
    static const QHash<QString, QStringList> screens{
        // A merchant's name has the row less the logo and 80 points for the category badge (136
        // points): a longer name ends in "…".
        {u"SpecialServiceViewController"_s, {u"merchantName"_s}},
        // The vehicle lists' owner has 100 points after "车主: ".
        {u"PublicListViewController"_s, {u"ownerLabel"_s}},
        {u"AuthorizationContainerViewController"_s, {u"ownerLabel"_s}},
    };
    return screens;
}

// Widgets laid over a screen's list by design, by screen: object names. The rows' texts beneath
// them are hidden, not drawn over each other.
const QHash<QString, QStringList> &coversByDesign()
{
    static const QHash<QString, QStringList> screens{
        // The banner of a rescue under way lies over the top of the list, which keeps filling the
        // view beneath it.
        {u"SOSOrgListViewController"_s, {u"rescueBanner"_s}},
    };
    return screens;
}

// Screens whose layout faults (or missing pictures) are still open, each with what the tour finds;
// they are expected to fail until mended (a screen that passes must leave the list).
const QHash<QString, QString> &layoutFaultsLeft()
{
    static const QHash<QString, QString> screens{
    };
    return screens;
}

QString describe(const QWidget *w)
{
    QString text;
    if (const auto *label = qobject_cast<const Label *>(w))
        text = label->text();
    else if (const auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (const auto *button = qobject_cast<const Button *>(w))
        text = button->currentTitle();
    else if (const auto *field = qobject_cast<const QLineEdit *>(w))
        text = field->text().isEmpty() ? field->placeholderText() : field->text();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(24));
    return name;
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The rectangle a scroll view's content can be scrolled to show, in content coordinates.
QRectF reachableContent(const ScrollView *scroll)
{
    if (!scroll->isScrollEnabled())
        return scroll->visibleContentRect();
    const auto inset = scroll->contentInset();
    const QSizeF content = scroll->contentSize();
    return QRectF(-inset.left, -inset.top, qMax(content.width() + inset.left + inset.right, qreal(scroll->width())),
                  qMax(content.height() + inset.top + inset.bottom, qreal(scroll->height())));
}

struct Tour
{
    QWidget *root = nullptr;
    QStringList excepted;
    QStringList clipped; // widgets their parent clips by design
    QStringList cut; // one-line labels cut by design
    QStringList covers; // widgets laid over the screen's list by design
    int bandBelow = 0; // depth of a band under the main view left by design
    QStringList faults;

    // Out of the check: slide-in panels named for the screen, running texts, what a map shows
    // (it pans), and the pull-to-refresh area above a list's content.
    bool isExcepted(const QWidget *w) const
    {
        for (const QWidget *p = w; p && p != root; p = p->parentWidget()) {
            if (excepted.contains(QString::fromLatin1(p->metaObject()->className()))
                || (!p->objectName().isEmpty()
                    && (excepted.contains(p->objectName()) || p->objectName() == QLatin1String("noticeMarqueeText"))))
                return true;
            if (qobject_cast<const MapView *>(p) && p != w)
                return true;
            const auto *scroll = qobject_cast<const ScrollView *>(p->parentWidget());
            if (scroll && scroll->isContentSubview(const_cast<QWidget *>(p))
                && scroll->contentFrame(const_cast<QWidget *>(p)).bottom() <= 0)
                return true;
        }
        return false;
    }

    // `child` cut by `parent` as the screen asks: a parent masking to its bounds, or a widget of the
    // screen's list (by class or object name).
    bool isClippedByDesign(const QWidget *child, const QWidget *parent) const
    {
        return Fenwold::View::masksToBounds(parent)
            || clipped.contains(QString::fromLatin1(child->metaObject()->className()))
            || (!child->objectName().isEmpty() && clipped.contains(child->objectName()));
    }

    // Whether `w` draws anything of its own: a plain view only with a background.
    static bool drawsItself(const QWidget *w)
    {
        if (w->metaObject() != &QWidget::staticMetaObject)
            return true;
        return w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground) || !w->styleSheet().isEmpty();
    }

    // A one-line label lower than its font's line whose glyphs are taller than the label: they are
    // cut wherever the label sets them. `cut` is what does not fit.
    static bool cutsGlyphs(const QWidget *w, qreal *cut)
    {
        const auto *label = qobject_cast<const Label *>(w);
        if (!label || label->text().isEmpty())
            return false;
        const QRectF area(label->contentsRect());
        const QFontMetricsF fm(label->drawnFont());
        if (fm.lineSpacing() <= area.height()
            || (label->numberOfLines() != 1 && label->textSize(QSizeF(area.width(), 100000)).height() > fm.height() + 1))
            return false; // the line fits, or several lines: showsWholeText() checks their height
        *cut = fm.tightBoundingRect(label->text()).height() - area.height();
        return *cut > 1;
    }

    // A button showing nothing: a tap area over or behind other views.
    static bool showsNothing(const QWidget *w)
    {
        const auto *button = qobject_cast<const Button *>(w);
        return button && button->currentTitle().isEmpty() && button->currentImage().isNull()
            && button->currentBackgroundImage().isNull() && button->backgroundColor().alpha() == 0;
    }

    // Follows `r` (in w's coordinates) up to the screen's view: it must lie within every parent,
    // or within the reachable content of the scroll view it is content of. The first place where
    // it does not is reported.
    void checkPlacement(const QWidget *w, QRectF r, const QString &what)
    {
        const QWidget *child = w;
        r.translate(w->pos());
        for (const QWidget *parent = w->parentWidget(); parent; parent = parent->parentWidget()) {
            const auto *scroll = qobject_cast<const ScrollView *>(parent);
            QRectF area(parent->rect());
            QRectF inParent = r;
            if (scroll && scroll->isContentSubview(const_cast<QWidget *>(child))) {
                // A list's rows run past its edges as it scrolls them (also when only the screen
                // scrolls it): what lies inside a row is checked in the row.
                if (qobject_cast<const TableViewCell *>(child) && qobject_cast<const TableView *>(scroll))
                    return;
                // Content subviews are checked in content coordinates.
                const QRectF frame = scroll->contentFrame(const_cast<QWidget *>(child));
                inParent = r.translated(frame.topLeft() - QPointF(child->pos()));
                area = reachableContent(scroll);
            }
            if (!area.adjusted(-1, -1, 1, 1).contains(inParent) && !isClippedByDesign(w, parent)
                && !isClippedByDesign(child, parent)) {
                faults << QStringLiteral("%1 %2 lies outside %3 %4").arg(what, rectText(inParent), describe(parent),
                                                                         rectText(area));
                return;
            }
            // Scrolled into view when needed; the scroll view's own place is checked for itself.
            if (parent == root || area != QRectF(parent->rect()))
                return;
            r.translate(parent->pos());
            child = parent;
        }
    }

    // Where the text of `w` is drawn, in w's coordinates (empty when it shows none).
    static QRectF textRect(const QWidget *w)
    {
        if (const auto *label = qobject_cast<const Label *>(w)) {
            if (label->text().isEmpty())
                return {};
            const QRectF area(label->contentsRect());
            const QFontMetricsF fm(label->drawnFont());
            QSizeF size = label->numberOfLines() == 1
                              ? QSizeF(qMin(fm.horizontalAdvance(label->text()), area.width()), fm.ascent() + fm.descent())
                              : label->textSize(QSizeF(area.width(), area.height()));
            size.setHeight(qMin(size.height(), area.height()));
            qreal x = area.left();
            if (label->textAlignment() & Qt::AlignHCenter)
                x += (area.width() - size.width()) / 2;
            else if (label->textAlignment() & Qt::AlignRight)
                x += area.width() - size.width();
            return QRectF(QPointF(x, area.top() + (area.height() - size.height()) / 2), size);
        }
        if (const auto *rich = qobject_cast<const RichTextLabel *>(w)) {
            if (rich->plainText().isEmpty())
                return {};
            // Top-aligned, wrapped at the label's width.
            const QSizeF size = rich->sizeThatFits(w->width()).boundedTo(QSizeF(w->size()));
            qreal x = 0;
            if (rich->textAlignment() & Qt::AlignHCenter)
                x = (w->width() - size.width()) / 2;
            else if (rich->textAlignment() & Qt::AlignRight)
                x = w->width() - size.width();
            return QRectF(QPointF(x, 0), size);
        }
        if (const auto *button = qobject_cast<const Button *>(w))
            return button->currentTitle().isEmpty() ? QRectF() : button->titleRect();
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->text().isEmpty())
                return {};
            const QRect area = label->contentsRect();
            const QRect drawn = label->fontMetrics().boundingRect(area, int(label->alignment())
                                                                            | (label->wordWrap() ? Qt::TextWordWrap : 0),
                                                                  label->text());
            return QRectF(drawn.intersected(area));
        }
        return {};
    }

    static bool showsWholeText(const QWidget *w)
    {
        if (const auto *label = qobject_cast<const Label *>(w))
            return label->showsWholeText();
        if (const auto *button = qobject_cast<const Button *>(w))
            return button->showsWholeTitle();
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                return true;
            const QRect area = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, label->text());
            return needed.width() <= area.width() + 1;
        }
        return true;
    }

    // w's frame in the screen's view, cut to what its parents let it show.
    QRect shownFrame(const QWidget *w) const
    {
        QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
        for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
            r &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
        return r & root->rect();
    }

    // Whether something other than `main` (its backdrop aside) shows in `band`.
    bool showsSomethingIn(const QRect &band, const QWidget *main) const
    {
        const QRect mainFrame = shownFrame(main);
        for (const QWidget *w : root->findChildren<QWidget *>()) {
            if (w == main || main->isAncestorOf(w) || w->isAncestorOf(main) || !w->isVisibleTo(root))
                continue;
            const QRect frame = shownFrame(w);
            if (frame.contains(mainFrame))
                continue;
            const QRect common = frame & band;
            if (common.width() > 2 && common.height() > 2)
                return true;
        }
        return false;
    }

    // The screen's main map, list or scroll view (the largest shown one, at least a third of the
    // view, not itself content of another) must reach each edge of the view, unless something else
    // shows in between: a band left empty is an offset meant for bars the view already lies under.
    void checkMainView()
    {
        constexpr int kMargin = 10; // insets up to this are the layout's own margins
        const QWidget *main = nullptr;
        qint64 mainArea = 0;
        for (const QWidget *w : root->findChildren<QWidget *>()) {
            if ((!qobject_cast<const ScrollView *>(w) && !qobject_cast<const MapView *>(w)) || !w->isVisibleTo(root)
                || isExcepted(w))
                continue;
            bool nested = false;
            for (const QWidget *p = w->parentWidget(); p && p != root && !nested; p = p->parentWidget())
                nested = qobject_cast<const ScrollView *>(p) || qobject_cast<const MapView *>(p);
            const QRect frame = shownFrame(w);
            const qint64 area = qint64(frame.width()) * frame.height();
            if (!nested && area > mainArea) {
                main = w;
                mainArea = area;
            }
        }
        if (!main || mainArea * 3 < qint64(root->width()) * root->height())
            return;
        const QRect m = shownFrame(main);
        const QRect view = root->rect();
        const struct
        {
            const char *where;
            QRect band;
            int depth;
        } bands[] = {
            {"above", QRect(m.left(), 0, m.width(), m.top()), m.top()},
            {"below", QRect(m.left(), m.bottom() + 1, m.width(), view.height() - m.bottom() - 1),
             view.height() - m.bottom() - 1},
            {"left of", QRect(0, m.top(), m.left(), m.height()), m.left()},
            {"right of", QRect(m.right() + 1, m.top(), view.width() - m.right() - 1, m.height()),
             view.width() - m.right() - 1},
        };
        for (const auto &b : bands) {
            const bool byDesign = qstrcmp(b.where, "below") == 0 && b.depth == bandBelow;
            if (b.depth > kMargin && !byDesign && !showsSomethingIn(b.band, main))
                faults << QStringLiteral("%1 %2 leaves an empty band of %3 points %4 it, to the edge of the view %5")
                              .arg(describe(main), rectText(QRectF(m)))
                              .arg(b.depth)
                              .arg(QLatin1String(b.where), rectText(QRectF(view)));
        }
    }

    struct Page
    {
        QWidget *view;
        int bandBelow; // depth of a band under its main view left by design
    };

    // The main view of each page shown (a page of a pager, the view of a child screen) reaches the
    // page's edges as the screen's own does.
    void checkPages(const QList<Page> &pages)
    {
        for (const Page &page : pages) {
            const QRect shown = shownFrame(page.view);
            if (page.view == root || !page.view->isVisibleTo(root)
                || qint64(shown.width()) * shown.height() * 2 < qint64(page.view->width()) * page.view->height())
                continue;
            Tour inner;
            inner.root = page.view;
            inner.excepted = excepted;
            inner.bandBelow = page.bandBelow;
            inner.checkMainView();
            for (const QString &fault : std::as_const(inner.faults))
                faults << QStringLiteral("in the page %1: %2").arg(describe(page.view), fault);
        }
    }

    void run(QWidget *view, const QStringList &exceptedNames, const QStringList &clippedNames,
             const QStringList &cutNames, int bandBelowByDesign = 0, const QList<Page> &pages = {})
    {
        root = view;
        excepted = exceptedNames;
        clipped = clippedNames;
        cut = cutNames;
        bandBelow = bandBelowByDesign;
        // The view itself fills the area it is shown in, not moved away from it.
        if (QWidget *area = view->parentWidget(); area && !area->rect().contains(view->geometry()))
            faults << QStringLiteral("the view %1 lies outside its area %2")
                          .arg(rectText(QRectF(view->geometry())), rectText(QRectF(area->rect())));
        struct Text
        {
            const QWidget *widget;
            QRectF rect; // in the screen's view
        };
        QList<Text> texts;
        const QRect shown = view->rect();
        for (QWidget *w : view->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(view) || w->width() <= 0 || w->height() <= 0 || isExcepted(w))
                continue;
            // A tap area (over a picture, a row) must be reachable whole too; a backdrop as large
            // as its parent or larger (a tap anywhere ends editing) is not one.
            if (showsNothing(w)) {
                const QWidget *parent = w->parentWidget();
                if (parent && !QRect(w->pos(), w->size()).contains(parent->rect()))
                    checkPlacement(w, QRectF(w->rect()), describe(w));
                continue;
            }
            // Covered by nothing else on the screen: only what its own parents clip matters.
            const bool isText = qobject_cast<Label *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<RichTextLabel *>(w);
            const bool isControl = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                || qobject_cast<TextView *>(w) || qobject_cast<ScrollView *>(w);
            const QRectF text = textRect(w);
            if (isControl || (!isText && drawsItself(w)))
                checkPlacement(w, QRectF(w->rect()), describe(w));
            else if (isText && !text.isEmpty())
                checkPlacement(w, text, describe(w));
            if (!text.isEmpty()) {
                qreal glyphCut = 0;
                if (!showsWholeText(w) && !(isText && cut.contains(w->objectName())))
                    faults << QStringLiteral("%1 %2 is not shown whole").arg(describe(w), rectText(QRectF(w->rect())));
                else if (cutsGlyphs(w, &glyphCut))
                    faults << QStringLiteral("%1 %2 is lower than its glyphs by %3 points")
                                  .arg(describe(w), rectText(QRectF(w->rect())))
                                  .arg(glyphCut);
                const QRectF inView = text.translated(QPointF(w->mapTo(view, QPoint(0, 0))));
                if (inView.intersects(QRectF(shown)))
                    texts.append({w, inView});
            }
        }
        checkMainView();
        checkPages(pages);
        // Texts under a cover laid over the list on purpose are hidden by it.
        QList<QPair<const QWidget *, QRectF>> coverRects;
        for (const QString &coverName : std::as_const(covers)) {
            for (QWidget *cover : view->findChildren<QWidget *>(coverName)) {
                if (cover->isVisibleTo(view))
                    coverRects.append({cover, QRectF(QRect(cover->mapTo(view, QPoint(0, 0)), cover->size()))});
            }
        }
        const auto hidden = [&coverRects](const Text &text) {
            return std::any_of(coverRects.begin(), coverRects.end(), [&text](const auto &cover) {
                return !cover.first->isAncestorOf(text.widget) && cover.second.intersects(text.rect);
            });
        };
        // Two texts drawn over each other: more than a hair of their drawn boxes in common.
        for (int i = 0; i < texts.size(); ++i) {
            for (int j = i + 1; j < texts.size(); ++j) {
                if (hidden(texts.at(i)) || hidden(texts.at(j)))
                    continue;
                const QRectF common = texts.at(i).rect.intersected(texts.at(j).rect);
                if (common.width() > 2 && common.height() > 2)
                    faults << QStringLiteral("%1 %2 and %3 %4 overlap")
                                  .arg(describe(texts.at(i).widget), rectText(texts.at(i).rect),
                                       describe(texts.at(j).widget), rectText(texts.at(j).rect));
            }
        }
    }
};

// Pages of pagers and views of child screens, with the band each leaves by design: the page's
// own entry here (by class name), not the one it has as a screen of its own.
const QHash<QString, int> &pageBandBelowByDesign()
{
    static const QHash<QString, int> pages{
        // The map face of the chat tab bar's first page: the bar covers its bottom.
        {u"PublicMapViewController"_s, 42},
    };
    return pages;
}

// The shown pages of `screen`: its child screens' views (and theirs) and the pages of its pagers.
QList<Tour::Page> pagesOf(ViewController *screen)
{
    QList<Tour::Page> pages;
    QList<ViewController *> children = screen->childViewControllers();
    while (!children.isEmpty()) {
        ViewController *child = children.takeFirst();
        children << child->childViewControllers();
        if (QWidget *view = child->viewIfLoaded())
            pages.append({view, pageBandBelowByDesign().value(QString::fromLatin1(child->metaObject()->className()))});
    }
    for (ScrollView *pager : screen->view()->findChildren<ScrollView *>()) {
        if (!pager->isPagingEnabled())
            continue;
        for (QWidget *page : pager->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const bool listed = std::any_of(pages.begin(), pages.end(), [page](const Tour::Page &p) { return p.view == page; });
            if (!listed && pager->isContentSubview(page) && page->size() == pager->size())
                pages.append({page, pageBandBelowByDesign().value(QString::fromLatin1(page->metaObject()->className()))});
        }
    }
    return pages;
}

// Qt's warnings about widgets (style sheets, layouts, painting) while the tour runs a screen.
QStringList *widgetWarnings = nullptr;
QtMessageHandler formerHandler = nullptr;

void collectWidgetWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression aboutWidgets(QStringLiteral(
        "stylesheet|style sheet|^QLayout|^QBoxLayout|^QGridLayout|^QFormLayout|^QStackedLayout|^QPainter|"
        "^QWidget|^QPaintDevice|^QPixmap|^QBackingStore|^QFont"));
    if (widgetWarnings && (type == QtWarningMsg || type == QtCriticalMsg) && aboutWidgets.match(message).hasMatch())
        widgetWarnings->append(message);
    if (formerHandler)
        formerHandler(type, context, message);
}

// The reply of a fixture with every list in it empty.
QJsonValue withEmptyLists(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonArray();
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = withEmptyLists(it.value());
    return object;
}

} // namespace

class TestScreenTour : public QObject
{
    Q_OBJECT
private:
    // What the API answers: the fixtures (a page with rows), a failure, every list empty.
    enum class Replies { Fixtures, Failed, Empty };

    std::unique_ptr<AppRig> m_rig;
    QStringList m_missing;
    QStringList m_warnings;

    void settle() { VelmorTest::ScreenCatalogue::settle(m_rig->api, 200, 50, 4); }

    void answer(Replies replies)
    {
        if (replies == Replies::Fixtures) {
            VelmorTest::ScreenCatalogue::answerFromFixtures(m_rig->api);
            return;
        }
        const QHash<QString, QString> fixtures = VelmorTest::ScreenCatalogue::fixturesByCmd();
        m_rig->api.setHandler([fixtures, replies](const RecordedRequest &request) {
            if (replies == Replies::Failed)
                return FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "查询失败，请稍后再试"}, {"cmd", request.cmd()}});
            const QString path = fixtures.value(request.cmd());
            const QJsonObject reply = path.isEmpty()
                ? QJsonObject{{"result", 0}, {"cmd", request.cmd()}}
                : QJsonDocument::fromJson(VelmorTest::ScreenCatalogue::replyBytes(path)).object();
            return FakeReply::json(withEmptyLists(reply));
        });
    }

    static bool isRefreshing(ViewController *screen)
    {
        const QList<EGORefreshTableHeaderView *> headers = screen->view()->findChildren<EGORefreshTableHeaderView *>();
        return std::any_of(headers.begin(), headers.end(), [](const EGORefreshTableHeaderView *header) {
            return header->state() == EGOOPullRefreshLoading;
        });
    }

    // One of its tweens (a fade, a slide) is running.
    static bool isAnimating(ViewController *screen)
    {
        QList<ClockAnimation *> tweens = screen->findChildren<ClockAnimation *>();
        tweens << screen->view()->findChildren<ClockAnimation *>();
        return std::any_of(tweens.begin(), tweens.end(), [](const ClockAnimation *t) { return t->isRunning(); });
    }

    // Whether the screen shows a list.
    static bool showsList(ViewController *screen)
    {
        const QList<TableView *> lists = screen->view()->findChildren<TableView *>();
        return std::any_of(lists.begin(), lists.end(), [screen](const TableView *list) { return list->isVisibleTo(screen->view()); });
    }

    // What is wrong with `screen` as shown now (nothing when it is not on top); `page` names a page
    // other than its first. Writes the picture first when asked to.
    QStringList check(ViewController *screen, const QString &name, const QString &page = {})
    {
        AppWindow *window = m_rig->app->window();
        const QString shots = qEnvironmentVariable("VELMOR_TOUR_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString file = page.isEmpty() ? name : name + QLatin1Char('-') + page;
            window->grab().save(QDir(shots).filePath(file + QStringLiteral(".png")));
        }
        if (!screen || m_rig->app->homeNavController()->topViewController() != screen
            || !window->presentedViewControllers().isEmpty())
            return {};
        Tour tour;
        tour.covers = coversByDesign().value(name);
        tour.run(screen->view(), slideInPanels().value(name),
                 clippedByDesign().value(name) + clippedByDesign().value(u"*"_s), cutByDesign().value(name),
                 bandBelowByDesign().value(name), pagesOf(screen));
        QStringList faults;
        for (const QString &fault : std::as_const(tour.faults))
            faults << (page.isEmpty() ? fault : page + QStringLiteral(": ") + fault);
        return faults;
    }
    void closeOverlays() { VelmorTest::ScreenCatalogue::closeOverlays(m_rig->app->window()); }

    // Back to the home screen, the fixtures answering.
    void backHome()
    {
        answer(Replies::Fixtures);
        closeOverlays();
        m_rig->app->homeNavController()->popToRootViewController(false);
        VelmorTest::flushDeletes();
        settle();
    }

    // Pushes a new `name` on the home stack and waits until it has settled.
    QPointer<ViewController> open(const QString &name)
    {
        QPointer<ViewController> screen = ScreenRegistry::create(name, VelmorTest::ScreenCatalogue::argumentsFor(name));
        m_rig->app->homeNavController()->pushViewController(screen, false);
        // The phone's position, for the lists of places and vehicles near it.
        m_rig->position.sendPosition(39.9, 116.4);
        settle();
        // Lists fold their refresh header a moment after their page came (those waiting for the
        // phone's position keep it).
        static_cast<void>(QTest::qWaitFor([&] { return !screen || !isRefreshing(screen); }, 1500));
        // Mid-tween a screen shows two states at once (a list fading out over the texts that
        // replace it); a tween that keeps running (the home screen's) is looked at as it is.
        static_cast<void>(QTest::qWaitFor([&] { return !screen || !isAnimating(screen); }, 1000));
        return screen;
    }

    QStringList takeWarnings(const QString &state = {})
    {
        QStringList faults;
        for (const QString &warning : std::exchange(m_warnings, {}))
            faults << state + QStringLiteral("Qt warns: ") + warning;
        faults.removeDuplicates();
        return faults;
    }

private slots:
    void initTestCase()
    {
        m_rig = std::make_unique<AppRig>();
        answer(Replies::Fixtures);
        QVERIFY(m_rig->loggedIn(Qt::ApplicationActive));
        Fenwold::Image::setMissingPictureObserver([this](const QString &name, const QString &bundle) {
            const QString full = bundle.isEmpty() ? name : bundle + QLatin1Char('/') + name;
            if (!m_missing.contains(full))
                m_missing.append(full);
        });
        widgetWarnings = &m_warnings;
        formerHandler = qInstallMessageHandler(collectWidgetWarnings);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(formerHandler);
        widgetWarnings = nullptr;
        Fenwold::Image::setMissingPictureObserver({});
        m_rig.reset();
    }

    // The home screen the login put at the root, holding the demo data (weather strip, dials).
    void homeWithData()
    {
        NavigationController *home = m_rig->app->homeNavController();
        backHome();
        QStringList faults = check(home->topViewController(), u"HomeViewController"_s, u"root"_s);
        faults << takeWarnings();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : ScreenRegistry::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyScreen()
    {
        QFETCH(QString, name);
        if (const QString reason = VelmorTest::ScreenCatalogue::skipReason(name); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(m_rig->app->homeNavController());
        backHome();
        m_missing.clear();
        m_warnings.clear();

        const qsizetype requestsBefore = m_rig->api.requests().size();
        QPointer<ViewController> screen = open(name);
        QVERIFY2(screen, "the screen closed itself");
        QStringList faults = check(screen, name);
        if (VelmorTest::ScreenCatalogue::showsPagesBySegment(name)) {
            QPointer<SegmentedControl> segments = screen->view()->findChild<SegmentedControl *>();
            QVERIFY2(segments, "no segment bar");
            for (int i = 1; segments && i < segments->numberOfSegments(); ++i) {
                segments->tapSegment(i);
                settle();
                static_cast<void>(QTest::qWaitFor([&] { return !screen || !isAnimating(screen); }, 1000));
                faults << check(screen, name, QStringLiteral("page%1").arg(i));
            }
        }
        faults << takeWarnings();
        // A list filled by the API: also as a failed reply and as empty lists leave it.
        const bool listFromApi = screen && showsList(screen) && m_rig->api.requests().size() > requestsBefore;
        if (listFromApi) {
            for (const auto &[replies, state] : {std::pair{Replies::Failed, u"failed page: "_s},
                                                 std::pair{Replies::Empty, u"empty page: "_s}}) {
                backHome();
                m_warnings.clear();
                answer(replies);
                QPointer<ViewController> again = open(name);
                for (const QString &fault : check(again, name))
                    faults << state + fault;
                faults << takeWarnings(state);
            }
        }
        if (!m_missing.isEmpty())
            faults << QStringLiteral("missing pictures: ") + m_missing.join(QStringLiteral(", "));
        backHome();
        if (layoutFaultsLeft().contains(name)) {
            for (const QString &fault : std::as_const(faults))
                qInfo("%s: %s", qPrintable(name), qPrintable(fault));
            QEXPECT_FAIL("", qPrintable(layoutFaultsLeft().value(name)), Continue);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }
};

VELMOR_TEST_MAIN(TestScreenTour)
#include "tst_screen_tour.moc"
