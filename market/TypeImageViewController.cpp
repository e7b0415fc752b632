/*
 * Shows the pictures of one series in a pager with a page counter above it. viewDidLoad builds the
 * labels and the pager and then asks for the picture addresses; the reply fills m_dataImages and
 * reloads the pager. The pager calls back for the page count, the pages and the page change, and
 * all three answers are read from m_dataImages, so the list has to be complete before reloadData
 * runs.
 */
#include "TypeImageViewController.h"

#include "FenwoldView.h"
#include "Geometry.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TaggedViews.h"
#include "Utility.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// Argument "series": a Series, or its JSON map.
const bool velmorScreen_TypeImageViewController = [] {
    ScreenRegistry::registerScreen(u"TypeImageViewController"_s, {u"series"_s}, [](const QVariantMap &arguments) {
        const QVariant value = arguments.value(u"series"_s);
        // The type must match exactly; anything else, a missing argument included, takes the JSON
        // route.
        const Series series = value.metaType() == QMetaType::fromType<Series>()
                                  ? value.value<Series>()
                                  : ModelMapper::fromJson<Series>(ScreenRegistry::objectArgument(value));
        return TypeImageViewController::initWithSeries(series);
    });
    // The value just gives the constant an initialiser, so that the registration runs during
    // static initialisation.
    return true;
}();

constexpr int kScreenBandBelow = 93;

::Label *whiteLabel(QWidget *parent, const QRect &frame)
{
    auto *label = new ::Label(parent);
    label->setGeometry(frame);
    label->setTextColor(Qt::white);
    label->setTextAlignment(Qt::AlignCenter);
    label->setBackgroundColor(Qt::transparent);
    return label;
}
} // namespace

TypeImageViewController::TypeImageViewController(const Series &series, QObject *parent)
    : BaseViewController(parent), m_series(series)
{
}

TypeImageViewController *TypeImageViewController::initWithSeries(const Series &series)
{
    return new TypeImageViewController(series);
}

void TypeImageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(m_series.name);
    QWidget *v = view();
    QColor back(5, 5, 5);
    back.setAlphaF(0.9f);
    Fenwold::View::setBackgroundColor(v, back);
    m_errorLabel = whiteLabel(v, QRect(0, 5, v->width(), 30));
    m_errorLabel->hide();
    m_countLabel = whiteLabel(v, QRect(0, 5, 320, 26));
    m_countLabel->show();
    // The pager ends 93 points above the bottom of a view as tall as the window; this view begins
    // below the bars, so here that is 93 less their height.
    const int bandBelow = kScreenBandBelow - Geometry::statusBarHeight - Geometry::navigationBarHeight;
    // With bars of 20 and 44 points, say, bandBelow is 93 - 64 = 29, and a view 416 high gets a
    // pager of 416 - 5 - 29 = 382. The max keeps the height from going negative in a very low
    // view.
    m_pageView = new KZPageView(QRectF(0, 5, v->width(), std::max(0, v->height() - 5 - bandBelow)), v);
    m_pageView->setPageDatasource(this);
    m_pageView->setPageDelegate(this);
    m_pageView->show();
    // The pager was created after the labels and overlaps them, so without raising them it would
    // cover both.
    m_countLabel->raise();
    m_errorLabel->raise();
    m_dataImages.clear();
    getVechilePic();
}

void TypeImageViewController::getVechilePic()
{
    startHttpConnectionWithRequestData(NetProtocolDict::GetvehiclePicBySeriesId(m_series.objectId));
}

void TypeImageViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    // Each reply replaces the list. A reply without "detail" or "picList" yields an empty array
    // and ends in the message below.
    m_dataImages.clear();
    for (const QJsonValue &address : reply.value(u"detail"_s).toObject().value(u"picList"_s).toArray())
        m_dataImages << address.toString();
    if (!m_dataImages.isEmpty()) {
        if (m_pageView)
            m_pageView->reloadData();
        // The total has just changed, so the counter is rewritten for the page now showing.
        nowPageNumIs(m_pageView ? m_pageView->pageNo() : 0);
        return;
    }
    if (m_errorLabel) {
        m_errorLabel->setText(u"此车型暂无图片展示"_s);
        m_errorLabel->show();
    }
    if (m_countLabel)
        m_countLabel->hide();
}

void TypeImageViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    Utility::showHttpErrorMessage(error);
}

int TypeImageViewController::pagesOfPageView()
{
    return int(m_dataImages.size());
}

QWidget *TypeImageViewController::pageViewPageAtIndex(KZPageView *pageView, int index)
{
    // A reused page still holds its former picture; the tag finds its image view so that the
    // address can be replaced.
    QWidget *page = pageView->dequeueReusablePage();
    if (!page) {
        page = new QWidget;
        auto *image = new KZImageView(page);
        image->setGeometry(QRect(QPoint(0, 0), pageView->size()));
        image->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        Fenwold::View::setTag(image, kImageTag);
    }
    if (auto *image = viewWithTag<KZImageView>(page, kImageTag))
        image->setImageWithURL(m_dataImages.value(index));
    return page;
}

void TypeImageViewController::nowPageNumIs(int pageNo)
{
    // pageNo counts from 0: page 0 of 12 reads "1 / 12".
    if (m_countLabel && !m_dataImages.isEmpty())
        m_countLabel->setText(u"%1 / %2"_s.arg(pageNo + 1).arg(m_dataImages.size()));
}
