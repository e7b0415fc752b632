/*
 * Shows one merchant on a scrolling page: logo and contact lines on top, the introduction as a web
 * page below. The layout is fixed except for the web view, which starts at a provisional height
 * and is resized, together with the scroll range, once its page has loaded and reported its
 * height. The buttons hand over to the dialler and to turn-by-turn navigation. Navigation starts
 * from the position the merchant list stored in the preferences, or else from the phone's last
 * known one.
 */
#include "SpecialDetialViewController.h"

#include "AppSettings.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "KVDLocationNavigation.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "PhoneLink.h"
#include "PositionSource.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "Utility.h"

#include <QFile>

using namespace Qt::StringLiterals;

// Arguments: "poiInfo" (a SpecialServiceInfo, or its JSON object).
namespace {
// Runs during static initialisation and makes the screen available by name.
const bool registered = [] {
    ScreenRegistry::registerScreen(u"SpecialDetialViewController"_s, {u"poiInfo"_s}, [](const QVariantMap &arguments) {
        // Callers inside the program can pass the merchant as a typed value; anything else is read
        // as a JSON object and mapped to the same type.
        const QVariant value = arguments.value(u"poiInfo"_s);
        const SpecialServiceInfo info = value.canConvert<SpecialServiceInfo>()
                                            ? value.value<SpecialServiceInfo>()
                                            : ModelMapper::fromJson<SpecialServiceInfo>(
                                                  ScreenRegistry::objectArgument(value));
        return new SpecialDetialViewController(info);
    });
    return true;
}();

const QString kTemplate = u":/adTemplate.html"_s;

// The size is applied in pixels, whatever the parameter is called. The label is handed to the
// scroll view's content, which also keeps its frame.
Label *infoLabel(ScrollView *parent, const QRect &frame, int pointSize)
{
    auto *label = new Label;
    QFont font = label->font();
    font.setPixelSize(pointSize);
    label->setFont(font);
    label->setTextColor(Fenwold::Color::colorWithHexString(u"#6D6D6D"_s));
    label->setBackgroundColor(Qt::transparent);
    parent->addContentSubview(label, frame);
    return label;
}

// Takes the vertical centre rather than the top, so the 20-high button can line up with a text
// line of another height.
Button *iconButton(ScrollView *parent, const QString &image, int x, int centreY)
{
    auto *button = new Button;
    button->setImage(Fenwold::Image::pixmapNamed(image), Button::Normal);
    parent->addContentSubview(button, QRectF(x, centreY - 10, 20, 20));
    return button;
}

// A stored or phone position, read at single precision as stored.
std::optional<MapCoordinate> storedStart()
{
    // The merchant list writes this entry in cacheUserLocation. It stores a map without
    // coordinates when it has no position, so both keys must be present before the entry counts.
    const QVariantMap stored = AppSettings::instance().preferences().value(u"user_last_location"_s).toMap();
    if (!stored.contains(u"latitude"_s) || !stored.contains(u"longitude"_s))
        return std::nullopt;
    // Single precision costs little here: at a longitude near 116 neighbouring float values are
    // about 0.0000076 degrees apart, less than a metre on the ground.
    return MapCoordinate(double(stored.value(u"latitude"_s).toString().toFloat()),
                         double(stored.value(u"longitude"_s).toString().toFloat()));
}
} // namespace

SpecialDetialViewController::SpecialDetialViewController(const SpecialServiceInfo &poiInfo, QObject *parent)
    : BaseViewController(parent), m_poiInfo(poiInfo)
{
}

SpecialDetialViewController::~SpecialDetialViewController()
{
    // The web view holds a plain pointer to this object as its delegate, so a load that finishes
    // during teardown could otherwise call into a destroyed screen. The pointer is null if the
    // view was not loaded.
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

SpecialDetialViewController::Page SpecialDetialViewController::introductionPage(const QString &merchantDesc)
{
    QString description = merchantDesc;
    // Done before the test below, so both kinds of page get it: "it''s" becomes "it's".
    description.replace(u"''"_s, u"'"_s);
    // The test is exact: text that opens with a space, a doctype or upper-case "<HTML" goes into
    // the template instead.
    if (description.startsWith(u"<html"_s))
        return {description, QUrl()};
    QFile file(kTemplate);
    QString page;
    // If the template cannot be opened the page stays empty, as there is then no marker to
    // replace.
    if (file.open(QIODevice::ReadOnly))
        page = QString::fromUtf8(file.readAll());
    page.replace(u"##bodycontent##"_s, description);
    // The resource root as base lets relative paths in the template resolve to bundled files.
    return {page, QUrl(u"qrc:/"_s)};
}

// Places everything by arithmetic from the logo's frame, so moving the logo moves the texts,
// buttons, divider and introduction with it.
void SpecialDetialViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"商家详情"_s);
    QWidget *v = view();
    const int w = v->width();
    m_scrollView = new ScrollView(v);
    m_scrollView->setGeometry(0, 0, w, v->height());
    m_scrollView->setStyleSheet(u"background: white;"_s);
    ScrollView *content = m_scrollView;

    const QRect logo(10, 10, 90, 65);
    m_logoImageView = new KZImageView;
    content->addContentSubview(m_logoImageView, logo);
    m_logoImageView->setImageWithURL(m_poiInfo.logoUrl,
                                     Fenwold::Image::pixmapNamed(u"poi_default"_s));
    // QRect::right() is the last pixel inside, here 99, hence the + 1 to reach the edge at 100;
    // the labels then start at 115.
    const int labelX = logo.right() + 1 + 15;
    // On a page 320 wide this gives 320 - 100 - 50 = 170, so the labels end at 285, just short of
    // the buttons at 290.
    const int labelW = std::max(0, w - (logo.right() + 1) - 50);
    m_nameLabel = infoLabel(content, QRect(labelX, logo.top(), labelW, 15), 13);
    m_nameLabel->setText(m_poiInfo.merchantName);
    // The middle is 10 + 32 = 42, so the phone line covers 35 to 50 and its button, centred on 42,
    // covers 32 to 52.
    const int middle = logo.top() + logo.height() / 2;
    m_phoneLabel = infoLabel(content, QRect(labelX, middle - 7, labelW, 15), 13);
    m_phoneLabel->setText(m_poiInfo.telephone);
    const int bottom = logo.top() + logo.height();
    m_addressLabel = infoLabel(content, QRect(labelX, bottom - 15, labelW, 15), 13);
    m_addressLabel->setText(m_poiInfo.address);

    m_phoneButton = iconButton(content, u"poi_detail_phone"_s, w - 30, middle - 7 + 7);
    connect(m_phoneButton, &Button::clicked, this, &SpecialDetialViewController::takePhone);
    m_mapButton = iconButton(content, u"poi_detail_location"_s, w - 30, bottom - 15 + 7);
    connect(m_mapButton, &Button::clicked, this, &SpecialDetialViewController::goMap);

    auto *line = new QWidget;
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(u"background: #dddddd;"_s);
    content->addContentSubview(line, QRectF(10, bottom + 15, w - 20, 1));
    Label *heading = infoLabel(content, QRect(10, bottom + 16 + 15, w - 20, 20), 15);
    heading->setText(u"商家介绍"_s);

    m_webView = BaseWebViewController::createWebView();
    m_webView->setDelegate(this);
    // The height of 100 only holds until the page has loaded; webViewDidFinishLoad then finds the
    // real one.
    content->addContentSubview(m_webView, QRectF(0, content->contentFrame(heading).bottom() + 4, w, 100));
    m_webView->show();
    m_scrollView->setContentSize(QSizeF(w, content->contentFrame(m_webView).bottom()));
    const Page page = introductionPage(m_poiInfo.merchantDesc);
    // Loaded last, because the finish callback needs the delegate, the scroll view and the web
    // view's place in it.
    m_webView->loadHTMLString(page.html, page.baseUrl);
}

void SpecialDetialViewController::webViewDidFinishLoad(WebView *webView)
{
    if (m_scrollView && m_scrollView->isContentSubview(webView)) {
        // A document reports a scroll height no smaller than its viewport. Left at 100, a page
        // only 60 high would report 100, so the view is shrunk first.
        QRectF frame = m_scrollView->contentFrame(webView);
        frame.setHeight(1);
        m_scrollView->setContentFrame(webView, frame);
    }
    // The script's answer comes through a callback that may run after the screen is gone, so the
    // callback checks a guarded pointer.
    QPointer<SpecialDetialViewController> self(this);
    webView->evaluateJavaScript(u"document.documentElement.scrollHeight"_s, [self](const QVariant &height) {
        if (self)
            self->fitWebView(height.toInt());
    });
}

// Gives the web view its full content height, so that the outer page scrolls instead of the web
// view. An answer that is not a number arrives as 0 and is raised to 1.
void SpecialDetialViewController::fitWebView(int contentHeight)
{
    if (!m_webView || !m_scrollView)
        return;
    QRectF frame = m_scrollView->contentFrame(m_webView);
    frame.setHeight(std::max(1, contentHeight));
    m_scrollView->setContentFrame(m_webView, frame);
    m_scrollView->setContentSize(QSizeF(m_scrollView->width(), frame.bottom()));
}

void SpecialDetialViewController::takePhone()
{
    // Dials the number as displayed; the model's value stands in when the label does not exist.
    PhoneLink::dial(m_phoneLabel ? m_phoneLabel->text() : m_poiInfo.telephone, PhoneLink::Prompt);
}

void SpecialDetialViewController::goMap()
{
    // The stored list position, else the phone's own; without either nothing starts.
    MapCoordinate from(-180, -180);
    // The starting pair of -180 and -180 marks "nothing found", since no latitude goes beyond 90.
    // It survives when neither source has a position and is then caught by the check below.
    if (const std::optional<MapCoordinate> stored = storedStart())
        from = *stored;
    else if (const GeoPosition phone = PositionSource::instance().lastKnownPosition(); phone.isValid())
        from = phone.coordinate;
    if (!Utility::SafeLocation(from))
        return;
    // The merchant's coordinates are treated as GCJ-02, the shifted system of Chinese maps, and
    // converted to WGS-84. The start is passed on unconverted.
    const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(
        MapCoordinate(double(m_poiInfo.latitude.toFloat()), double(m_poiInfo.longitude.toFloat())));
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(from, QString(), to,
                                                                                     m_poiInfo.address);
}
