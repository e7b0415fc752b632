/*
 * Shows an article under a native head with title, store and publishing time, both inside one
 * scroll view. Loading takes two steps: a detail request fetches the record, then showDetail
 * builds the head, places the web view below it and loads the article's address. Until the detail
 * arrives, one of two rows is visible, either the loading row or the failure row with its refresh
 * button. Afterwards articleDidScroll links the two scroll positions, so that the head scrolls
 * away along with the article. Replies are told apart by the connection's tag.
 */
#include "CmsDetailViewController.h"

#include "ActivityIndicatorView.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "Geometry.h"
#include "Label.h"
#include "NetProtocolDict.h"
#include "ScrollView.h"
#include "Session.h"
#include "TabBarController.h"
#include "Utility.h"

#include <QFontMetricsF>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMargin = 10;

// Sizes are in pixels, not points, so the text fits the fixed pixel heights used in the layout
// whatever the screen's resolution. An empty family keeps the default font.
QFont pixelFont(int size, bool bold = false, const QString &family = {})
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

Label *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font, const QColor &color)
{
    auto *label = new Label(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

// Lays the children of a row out side by side, centred as a group, `spacing` apart.
void centreAsPair(QWidget *row, const QList<QWidget *> &parts, int spacing)
{
    // The parts must already have their final size. In a row 300 wide, parts of 20 and 60 with
    // spacing 5 total 85, so the first goes to x 107 and the second to 132.
    int total = 0;
    for (QWidget *part : parts)
        total += part->width();
    total += spacing * int(parts.size() - 1);
    int x = (row->width() - total) / 2;
    for (QWidget *part : parts) {
        part->move(x, (row->height() - part->height()) / 2);
        x += part->width() + spacing;
    }
}

} // namespace

CmsDetailViewController::CmsDetailViewController(QObject *parent)
    : BaseWebViewController(QString(), QString(), parent)
{
}

QJsonObject CmsDetailViewController::detailRequest(const QString &infoId)
{
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = currentVehicle();
    // A missing vehicle and one with an empty id are treated alike: both pass Undefined instead of
    // an empty text.
    const QJsonValue vehicleId =
        vehicle && !vehicle->objId.isEmpty() ? QJsonValue(vehicle->objId) : QJsonValue(QJsonValue::Undefined);
    return NetProtocolDict::getVehicleInformationDetialUserIdVehicleId(infoId, session ? session->userId() : QString(),
                                                                       vehicleId);
}

void CmsDetailViewController::viewDidLoad()
{
    // The base class goes first because the code below uses its view and web view.
    BaseWebViewController::viewDidLoad();
    QWidget *v = view();
    QPalette palette = v->palette();
    palette.setColor(QPalette::Window, Qt::white);
    v->setPalette(palette);
    v->setAutoFillBackground(true);
    setTitle(u"详情"_s);

    // Measured once and used later for both the article's height and the content size. The lower
    // bound keeps a negative height out of the layout.
    m_containerHeight = qMax(0, visibleHeight());
    m_contentContainer = new ScrollView(v);
    m_contentContainer->setObjectName(u"contentContainer"_s);
    m_contentContainer->setGeometry(0, 0, v->width(), int(m_containerHeight));
    m_contentContainer->setShowsHorizontalScrollIndicator(false);
    m_contentContainer->show();
    if (WebView *web = webView()) {
        // The web view moves into the scroll container and fills it until showDetail makes room
        // for the head.
        m_contentContainer->addContentSubview(web, QRectF(0, 0, v->width(), m_containerHeight));
        connect(web, &WebView::scrollOffsetChanged, this, &CmsDetailViewController::articleDidScroll);
    }
    if (processView())
        processView()->raise();
    readyPageButtons();
    sendDetailRequest();
}

// Builds the loading and failure rows in the same place, with loading visible first. They are
// children of the view, not of the scroll container, so they stay put when the content scrolls.
void CmsDetailViewController::buildRows()
{
    QWidget *v = view();
    const QRect frame(kMargin, kMargin, v->width() - 2 * kMargin, 30);

    m_indicatorView = new QWidget(v);
    m_indicatorView->setObjectName(u"indicatorView"_s);
    m_indicatorView->setGeometry(frame);
    auto *spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, m_indicatorView);
    spinner->resize(20, 20);
    spinner->startAnimating();
    Label *loading = makeLabel(m_indicatorView, u"loadingLabel"_s, u"加载中..."_s, pixelFont(15), Fenwold::Color::darkGray());
    // The label needs its real width before the row can be centred.
    loading->sizeToFit();
    centreAsPair(m_indicatorView, {spinner, loading}, 5);
    m_indicatorView->show();

    m_refreshView = new QWidget(v);
    m_refreshView->setObjectName(u"refreshView"_s);
    m_refreshView->setGeometry(frame);
    Label *failed = makeLabel(m_refreshView, u"failedLabel"_s, u"加载失败请刷新"_s, pixelFont(15), Fenwold::Color::darkGray());
    failed->sizeToFit();
    auto *button = new Button(m_refreshView);
    button->setObjectName(u"refreshButton"_s);
    button->resize(50, 25);
    button->setTitle(u"刷新"_s);
    button->setTitleColor(QColor(0, 122, 255));
    button->setTitleFont(pixelFont(13));
    connect(button, &Button::clicked, this, &CmsDetailViewController::refresh);
    m_refreshButton = button;
    centreAsPair(m_refreshView, {failed, button}, 10);
    m_refreshView->hide();
}

void CmsDetailViewController::sendDetailRequest()
{
    // The rows are built with the first request only; a refresh uses them again.
    if (!m_indicatorView)
        buildRows();
    startHttpConnectionWithRequestDataWithTag(detailRequest(infoId()), detailTag());
}

void CmsDetailViewController::refresh()
{
    // The rows are switched before the request goes out, so a failure that comes back at once
    // still ends with the failure row showing.
    if (m_indicatorView) {
        m_indicatorView->show();
        m_indicatorView->raise();
    }
    if (m_refreshView)
        m_refreshView->hide();
    sendDetailRequest();
}

void CmsDetailViewController::beginRequest()
{
    // Without an address there is nothing to load, which is the case until showDetail has stored
    // one.
    if (m_infoUrl.isEmpty())
        return;
    setUrl(m_infoUrl);
    BaseWebViewController::beginRequest();
}

void CmsDetailViewController::showFailure()
{
    // The null checks allow for a failure reported before the rows have been built.
    if (m_indicatorView)
        m_indicatorView->hide();
    if (m_refreshView) {
        m_refreshView->show();
        m_refreshView->raise();
    }
}

void CmsDetailViewController::showDetail(const QString &title, const QString &store, const QString &publishTimeText,
                                         const QString &infoUrl)
{
    // The container exists only after viewDidLoad, so an earlier call has no effect.
    if (!m_contentContainer)
        return;
    const int width = m_contentContainer->width();
    if (m_headContainer) {
        // A second detail replaces the head instead of stacking another on top. The old one is
        // deleted at once, so this method must not be called from a signal of a widget inside the
        // head.
        m_contentContainer->removeContentSubview(m_headContainer);
        delete m_headContainer;
    }
    auto *head = new QWidget;
    head->setObjectName(u"headContainer"_s);

    Label *titleLabel = makeLabel(head, u"titleLabel"_s, title, pixelFont(19, true), Qt::black);
    titleLabel->setNumberOfLines(2);
    const int titleWidth = width - 2 * kMargin;
    // The height is measured for the available width, so the head grows with a title that wraps to
    // its second line.
    titleLabel->setGeometry(kMargin, 8, titleWidth, titleLabel->sizeThatFits(QSize(titleWidth, 0)).height());

    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A title at y 8 with
    // height 23 has bottom 30, and the next row starts at 39.
    const int rowTop = titleLabel->geometry().bottom() + 1 + 8;
    Label *timeLabel =
        makeLabel(head, u"timeLabel"_s, publishTimeText, pixelFont(14, false, u"Georgia"_s), Fenwold::Color::darkGray());
    timeLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width is rounded up so the last character isn't cut off.
    const int timeWidth = qCeil(QFontMetricsF(timeLabel->font()).horizontalAdvance(publishTimeText));
    timeLabel->setGeometry(width - kMargin - timeWidth, rowTop, timeWidth, 18);
    Label *storeLabel = makeLabel(head, u"storeLabel"_s, store, pixelFont(14), Fenwold::Color::darkGray());
    // The time takes the width it needs and the store gets the rest. With a width of 320 and a
    // time 100 wide, the time starts at 210 and the store is 190 wide, leaving 10 between them. A
    // very long time text leaves the store 0, not a negative width.
    storeLabel->setGeometry(kMargin, rowTop, qMax(0, timeLabel->x() - kMargin - kMargin), 18);

    auto *rule = new Label(head);
    rule->setObjectName(u"rule"_s);
    rule->setBackgroundColor(Fenwold::Color::gray());
    rule->setShadowColor(Qt::white);
    rule->setShadowOffset(QPointF(0, 0.5));
    // The labels are 18 high, so the line sits 7 below them. With the row at 39 it lies at 64 and
    // the head is 65 high.
    rule->setGeometry(kMargin, rowTop + 25, width - 2 * kMargin, 1);

    const int headHeight = rule->geometry().bottom() + 1;
    m_headContainer = head;
    m_contentContainer->addContentSubview(head, QRectF(0, 0, width, headHeight));
    // The coupling must know the height of the current head, so it is set again each time the head
    // is rebuilt.
    m_coupling.setHeaderHeight(headHeight);

    if (WebView *web = webView()) {
        QPalette palette = web->palette();
        palette.setColor(QPalette::Window, view()->palette().color(QPalette::Window));
        web->setPalette(palette);
        web->setAttribute(Qt::WA_OpaquePaintEvent, false);
        m_contentContainer->setContentFrame(web, QRectF(0, headHeight + HeaderArticleScrollCoupling::gap, width,
                                                        m_containerHeight));
    }
    // The content is taller than the visible height by exactly the head and the gap. Scrolled to
    // its end, the container therefore shows the article alone, filling the view.
    m_contentContainer->setContentSize(
        QSizeF(width, headHeight + HeaderArticleScrollCoupling::gap + m_containerHeight));

    // Stored first, because beginRequest reads the address from this member.
    m_infoUrl = infoUrl;
    beginRequest();
}

void CmsDetailViewController::articleDidScroll(const QPointF &offset)
{
    if (!m_contentContainer)
        return;
    const std::optional<qreal> container =
        m_coupling.containerOffsetAfterArticleScroll(m_contentContainer->contentOffset().y(), offset.y());
    // No value means the container stays where it is and the article keeps its own scroll
    // position.
    if (!container)
        return;
    m_contentContainer->setContentOffset(QPointF(m_contentContainer->contentOffset().x(), *container));
    // The container has taken over the vertical movement, so the article returns to its top;
    // otherwise the same movement would count twice. The horizontal position is kept.
    if (WebView *web = webView())
        web->setScrollOffset(QPointF(offset.x(), 0));
}

void CmsDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                const QJsonObject &reply)
{
    // Only the detail request drives the rows; replies with another tag leave them untouched.
    if (connection->tag() != detailTag()) {
        otherRequestSucceeded(connection, reply);
        return;
    }
    // A reply without its detail shows the failure row, as a failed request does.
    if (!reply.value(u"detail"_s).isObject()) {
        showFailure();
        return;
    }
    if (m_indicatorView)
        m_indicatorView->hide();
    detailDidArrive(reply);
}

void CmsDetailViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // The message is shown for every failed request, before the tag is looked at, so
    // otherRequestFailed needn't show it again.
    Utility::showHttpErrorMessage(error);
    if (connection->tag() != detailTag()) {
        otherRequestFailed(connection, error);
        return;
    }
    showFailure();
}

void CmsDetailViewController::otherRequestSucceeded(KZHttpConnection *connection, const QJsonObject &reply)
{
    // Replies to other requests are dropped here.
    Q_UNUSED(connection) Q_UNUSED(reply)
}

void CmsDetailViewController::otherRequestFailed(KZHttpConnection *connection, const KZError &error)
{
    // Nothing further happens here, as the error message has already been shown.
    Q_UNUSED(connection) Q_UNUSED(error)
}
