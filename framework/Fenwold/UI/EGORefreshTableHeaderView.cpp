/*
 * Shows a pull-to-refresh header and moves its list's top inset to match. Scroll and end-of-drag
 * calls hand the list's offset to EGORefreshHeaderLogic, which touches no widget and returns a
 * Step; apply() then carries that out on the delegate, the header and the list. Dragging switches
 * between normal and pulling, and letting go far enough starts loading. Scrolling never leaves the
 * loading state, so the data's owner must call egoRefreshScrollViewDataSourceDidFinishedLoading()
 * when the load ends.
 */
#include "EGORefreshTableHeaderView.h"

#include "ActivityIndicatorView.h"
#include "ClockAnimation.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "ScrollView.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>

namespace {
constexpr int arrowTurnMs = 180;
const QColor labelShadow = QColor::fromRgbF(0.9, 0.9, 0.9);

Label *makeLabel(const QColor &textColor, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new Label(parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setTextColor(textColor);
    label->setShadowColor(labelShadow);
    label->setShadowOffset(QPointF(0, 1));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignHCenter);
    return label;
}
} // namespace

// ---- EGORefreshHeaderLogic

EGORefreshHeaderLogic::Step EGORefreshHeaderLogic::didScroll(int state, qreal offsetY, bool dragging, qreal topInset,
                                                             const std::function<bool()> &loading)
{
    // Fields left unset mean no change, which differs from a field set to 0.
    Step step;
    // The inset follows the pull but stays between 0 and loadingInset: an offset of -20 gives 20
    // if loadingInset is at least that, and a list scrolled up into its content gives 0.
    if (state == EGOOPullRefreshLoading) {
        // Keep the header in view while the list moves during the load.
        step.topInset = qMin(loadingInset, qMax(-offsetY, 0.0));
        return step;
    }
    if (!dragging)
        return step;
    // Asked only during a drag outside the loading state; an empty function counts as not loading.
    const bool isLoading = loading && loading();
    // Both comparisons with triggerOffset are strict, so an offset exactly on it keeps the present
    // state.
    if (state == EGOOPullRefreshPulling && offsetY > triggerOffset && offsetY < 0 && !isLoading)
        step.state = EGOOPullRefreshNormal;
    else if (state == EGOOPullRefreshNormal && offsetY < triggerOffset && !isLoading)
        step.state = EGOOPullRefreshPulling;
    if (topInset != 0)
        step.topInset = 0;
    return step;
}

EGORefreshHeaderLogic::Step EGORefreshHeaderLogic::didEndDragging(qreal offsetY, bool loading)
{
    Step step;
    // Here the threshold itself counts, which egoAutoRefreshScrollView() relies on when it scrolls
    // to exactly triggerOffset. A load already under way blocks a second one.
    if (offsetY <= triggerOffset && !loading) {
        step.triggerRefresh = true;
        step.state = EGOOPullRefreshLoading;
        step.topInset = loadingInset;
    }
    return step;
}

int EGORefreshHeaderLogic::randomNumber(int from, int to, quint32 draw)
{
    // The result lies from `from` to `to` - 1, which suits a list's size as the upper bound. For 0
    // and 5 the span is 6, so draws leave 0 to 5, and 5 is lowered to 4; the last value therefore
    // comes up twice as often as the others. The lower bound is applied last, so an empty range
    // gives `from`.
    const qint64 span = qint64(to) - from + 1;
    qint64 n = span > 0 ? from + qint64(draw % quint64(span)) : from;
    n = qMin<qint64>(n, to - 1);
    n = qMax<qint64>(n, from);
    return int(n);
}

// ---- EGORefreshArrowLayer

EGORefreshArrowLayer::EGORefreshArrowLayer(const QImage &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
    // Presses on the arrow go to the view beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void EGORefreshArrowLayer::setRotation(qreal degrees)
{
    if (m_rotation == degrees)
        return;
    m_rotation = degrees;
    update();
}

void EGORefreshArrowLayer::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the picture into the widget with its proportions kept: 20 x 40 in a 20 x 20 widget is
    // drawn 10 x 20.
    const QSizeF picture = Fenwold::Image::pointSize(m_image).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // The origin moves to the middle before the rotation, so the arrow turns about its own centre.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_rotation);
    p.drawImage(QRectF(-picture.width() / 2, -picture.height() / 2, picture.width(), picture.height()), m_image);
}

// ---- EGORefreshTableHeaderView

EGORefreshTableHeaderView::EGORefreshTableHeaderView(const QRectF &frame, const QImage &arrowImage,
                                                     const QColor &textColor, QWidget *parent)
    : QWidget(parent)
    , m_lastUpdatedLabel(makeLabel(textColor, 12, false, this))
    , m_statusLabel(makeLabel(textColor, 13, true, this))
    , m_arrow(new EGORefreshArrowLayer(arrowImage, this))
    , m_activityView(new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this))
    , m_arrowAnimation(new ClockAnimation(this))
    , m_insetAnimation(new ClockAnimation(this))
{
    // The last-update label is kept but not shown.
    m_lastUpdatedLabel->hide();
    setGeometry(frame.toRect());
    // A widget that is not yet shown gets its resize event only later, so the parts are placed
    // here directly.
    layoutParts();
    setState(EGOOPullRefreshNormal);
}

EGORefreshTableHeaderView::EGORefreshTableHeaderView(const QRectF &frame, QWidget *parent)
    : EGORefreshTableHeaderView(frame, Fenwold::Image::kzImageNamed(QStringLiteral("grayArrow")),
                                QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3), parent)
{
}

EGORefreshTableHeaderView::~EGORefreshTableHeaderView() = default;

QStringList EGORefreshTableHeaderView::slogans()
{
    return {QStringLiteral("用车新时代，汽车可穿戴"), QStringLiteral("车联网生活，从Korvane开始"),
            QStringLiteral("三车行，必有Korvane"), QStringLiteral("99%的汽车生活都在Korvane"),
            QStringLiteral("汽车生活，尽在掌握")};
}

QString EGORefreshTableHeaderView::loadingText()
{
    return QCoreApplication::translate("EGORefreshTableHeaderView", "正在刷新...");
}

QString EGORefreshTableHeaderView::lastUpdatedFormat()
{
    return QStringLiteral("最近刷新: %1");
}

void EGORefreshTableHeaderView::layoutParts()
{
    const int w = width();
    const int h = height();
    m_lastUpdatedLabel->setGeometry(0, h - 30, w, 20);
    m_statusLabel->setGeometry(0, h - 30, w, 20);
    const QSizeF picture = Fenwold::Image::pointSize(m_arrow->image());
    if (h < compactBelowHeight) {
        // Too short for the parts stacked above the text (it would be cut): the text along the
        // bottom, the arrow and the spinner left of it.
        m_statusLabel->setGeometry(0, h - 20, w, 20);
        // The arrow's place follows the centred text. In a width of 200, text 80 wide begins at
        // 60, and a side of 20 puts the arrow at 60 - 5 - 20 = 35. A new text therefore needs a
        // new layout, which setState() asks for.
        const int textLeft = int(w - m_statusLabel->fontMetrics().horizontalAdvance(m_statusLabel->text())) / 2;
        const qreal side = qMin<qreal>(20, h);
        const QRect beside = QRectF(textLeft - 5 - side, h - side, side, side).toRect();
        m_arrow->setGeometry(beside);
        m_activityView->setGeometry(beside);
        return;
    }
    // The arrow stands with its lower edge on the top of the status text, centred. The spinner
    // uses the same spot, as the arrow is hidden while loading.
    m_arrow->setGeometry(QRectF((w - picture.width()) / 2, h - 30 - picture.height(), picture.width(), picture.height())
                             .toRect());
    m_activityView->setGeometry((w - 20) / 2, h - 50, 20, 20);
}

void EGORefreshTableHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool EGORefreshTableHeaderView::isDelegateLoading()
{
    EGORefreshTableHeaderDelegate *d = m_delegate.get();
    // Without a delegate the header counts as not loading.
    return d && d->egoRefreshTableHeaderDataSourceIsLoading(this);
}

void EGORefreshTableHeaderView::apply(const EGORefreshHeaderLogic::Step &step, ScrollView *scrollView)
{
    // The delegate's answer to a refresh may destroy the header or the list, so both are watched
    // across the call.
    QPointer<EGORefreshTableHeaderView> self(this);
    QPointer<ScrollView> list(scrollView);
    if (step.triggerRefresh) {
        if (EGORefreshTableHeaderDelegate *d = m_delegate.get())
            d->egoRefreshTableHeaderDidTriggerRefresh(this);
        if (!self)
            return;
    }
    if (step.state)
        setState(*step.state);
    if (step.topInset && list) {
        // An inset reset still running from the last load would overwrite the new value on its
        // next frame.
        m_insetAnimation->stop();
        Geometry::EdgeInsets inset;
        inset.top = *step.topInset;
        list->setContentInset(inset);
    }
}

void EGORefreshTableHeaderView::egoRefreshScrollViewDidScroll(ScrollView *scrollView)
{
    if (!scrollView)
        return;
    // The loading question is passed as a function, so the delegate is asked only when the logic
    // needs the answer.
    apply(EGORefreshHeaderLogic::didScroll(m_state, scrollView->contentOffset().y(), scrollView->isDragging(),
                                           scrollView->contentInset().top, [this]() { return isDelegateLoading(); }),
          scrollView);
}

void EGORefreshTableHeaderView::egoRefreshScrollViewDidEndDragging(ScrollView *scrollView)
{
    if (!scrollView)
        return;
    const bool loading = isDelegateLoading();
    apply(EGORefreshHeaderLogic::didEndDragging(scrollView->contentOffset().y(), loading), scrollView);
}

void EGORefreshTableHeaderView::egoRefreshScrollViewDataSourceDidFinishedLoading(ScrollView *scrollView)
{
    if (scrollView) {
        // Every side shrinks from its present value to 0 by the same factor: a top inset of 60 is
        // 45 at progress 0.25.
        const Geometry::EdgeInsets from = scrollView->contentInset();
        QPointer<ScrollView> list(scrollView);
        m_insetAnimation->start(insetResetMs, QEasingCurve::InOutQuad, [list, from](qreal t) {
            if (list)
                list->setContentInset({from.top * (1 - t), from.left * (1 - t), from.bottom * (1 - t),
                                       from.right * (1 - t)});
        });
    }
    // The header returns to normal at once, without waiting for the inset, and does so even
    // without a list.
    setState(EGOOPullRefreshNormal);
}

void EGORefreshTableHeaderView::egoAutoRefreshScrollView(ScrollView *scrollView)
{
    if (!scrollView)
        return;
    QPointer<EGORefreshTableHeaderView> self(this);
    // Moves the list to where a user's pull would just trigger, then acts as if the finger had let
    // go. The move may set off scroll handlers, hence the check that the header still exists.
    scrollView->setContentOffset(QPointF(scrollView->contentOffset().x(), EGORefreshHeaderLogic::triggerOffset));
    if (self)
        egoRefreshScrollViewDidEndDragging(scrollView);
}

int EGORefreshTableHeaderView::getRandomNumberTo(int from, int to)
{
    return EGORefreshHeaderLogic::randomNumber(from, to, QRandomGenerator::global()->generate());
}

void EGORefreshTableHeaderView::turnArrow(qreal degrees)
{
    // Starts from the angle the arrow has now, so a turn begun midway does not jump. From 0 to 180
    // it stands at 90 halfway through.
    const qreal start = m_arrow->rotation();
    QPointer<EGORefreshArrowLayer> arrow(m_arrow);
    m_arrowAnimation->start(arrowTurnMs, QEasingCurve::Linear, [arrow, start, degrees](qreal t) {
        if (arrow)
            arrow->setRotation(start + (degrees - start) * t);
    });
}

void EGORefreshTableHeaderView::setState(int state)
{
    const QStringList texts = slogans();
    // The list's size is a fitting upper bound because the draw stays below it. A slogan is drawn
    // on every call, though loading shows its own text instead.
    const QString slogan = texts.at(getRandomNumberTo(0, int(texts.size())));
    switch (state) {
    case EGOOPullRefreshLoading:
        m_statusLabel->setText(loadingText());
        m_activityView->startAnimating();
        // The turn is stopped as the arrow is hidden; the normal state shows it again at angle 0.
        m_arrowAnimation->stop();
        m_arrow->hide();
        break;
    case EGOOPullRefreshNormal:
        // Turning back from pulling would animate, but the arrow is put to rest at once below,
        // which ends that turn straight away.
        m_statusLabel->setText(slogan);
        m_activityView->stopAnimating();
        m_arrowAnimation->stop();
        m_arrow->show();
        m_arrow->setRotation(0);
        refreshLastUpdatedDate();
        break;
    case EGOOPullRefreshPulling:
        m_statusLabel->setText(slogan);
        turnArrow(180);
        break;
    default:
        break;
    }
    // An unlisted state is stored too, but leaves the texts and the arrow as they were.
    m_state = state;
    if (height() < compactBelowHeight)
        layoutParts(); // the parts sit beside the new text
}

void EGORefreshTableHeaderView::refreshLastUpdatedDate()
{
    EGORefreshTableHeaderDelegate *d = m_delegate.get();
    // No delegate and no date are treated alike: the label is emptied, so an old time does not
    // linger.
    const std::optional<QDateTime> date = d ? d->egoRefreshTableHeaderDataSourceLastUpdated(this) : std::nullopt;
    if (date)
        m_lastUpdatedLabel->setText(lastUpdatedFormat().arg(QLocale().toString(*date, QLocale::ShortFormat)));
    else
        m_lastUpdatedLabel->setText(QString());
}
