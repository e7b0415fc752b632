/*
 * Loads one merchant's details and shows them as a scrolling page with a tappable phone number and
 * description links. deptId and source must be set before viewDidLoad, because it ends by calling
 * getDetail, which sends both. A successful reply is stored and passed to showDetailWithdic, while
 * a failed one brings up a retry row whose button calls getDetail again. The loading and retry
 * rows share one place, and the callbacks switch between them.
 */
#include "BusinessViewController.h"

#include "ActivityIndicatorView.h"
#include "ApiAddress.h"
#include "Button.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PhoneLink.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "SystemHandoff.h"
#include "Utility.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// Arguments "deptId" and "source", as the opener gives them.
const bool velmorScreen_BusinessViewController = [] {
    // Runs during static initialization, so the screen can be opened by name. The factory sets
    // both values before handing the screen over, ahead of any loading.
    ScreenRegistry::registerScreen(u"BusinessViewController"_s, {u"deptId"_s, u"source"_s},
                                   [](const QVariantMap &arguments) {
        auto *screen = new BusinessViewController;
        screen->setDeptId(arguments.value(u"deptId"_s).toString());
        screen->setSource(arguments.value(u"source"_s).toString());
        return screen;
    });
    return true;
}();

::Label *clearLabel(QWidget *parent, const QRect &frame, const QString &text)
{
    auto *label = new ::Label(text, parent);
    label->setGeometry(frame);
    label->setBackgroundColor(Qt::transparent);
    return label;
}
} // namespace

BusinessViewController::BusinessViewController(QObject *parent) : BaseViewController(parent) {}

QString BusinessViewController::noteText(const QString &note)
{
    QString text = note;
    // Replaced text is not scanned again, so four line breaks in a row become two, not one.
    return text.replace(u"\r\n\r\n"_s, u"\r\n"_s);
}

QString BusinessViewController::phoneMarkup(const QString &contactPhone)
{
    const QString shown = RichTextLabel::escaped(contactPhone);
    // The number is percent-encoded for the link and then escaped for the markup, while "+", "-"
    // and brackets stay readable.
    const QString href = RichTextLabel::escaped(QString::fromUtf8(QUrl::toPercentEncoding(contactPhone, "+-()")));
    // Both values go through a single arg() call. With two chained calls, the "%2C" that a comma
    // becomes in the link would be taken for the "%2" place marker.
    return u"<a href='telprompt://%1'><font color=#1BA7FF>%2</font></a>"_s.arg(href, shown);
}

void BusinessViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"商家详情"_s);
    QWidget *v = view();
    const int w = v->width();

    m_indicatorView = new QWidget(v);
    m_indicatorView->setGeometry(10, 10, w - 20, 30);
    auto *spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, m_indicatorView);
    spinner->setGeometry(105, 0, 30, 30);
    spinner->startAnimating();
    ::Label *loading = clearLabel(m_indicatorView, QRect(135, 0, 200, 30), u"加载中..."_s);
    loading->setTextColor(Fenwold::Color::darkGray());

    // Occupies the same rectangle as the loading row, so only one of the two should be visible at
    // a time.
    m_refreshView = new QWidget(v);
    m_refreshView->setGeometry(10, 10, w - 20, 30);
    ::Label *failed = clearLabel(m_refreshView, QRect(60, 12, 150, 20), u"加载失败请刷新"_s);
    failed->setTextColor(Fenwold::Color::darkGray());
    failed->setFont(Fenwold::Label::defaultFont(1, false));
    ::Button *retry = Fenwold::Button::btnDefaultFrameTitle(QRect(180, 10, 50, 25), u"刷新"_s);
    retry->setParent(m_refreshView);
    // Set again because setParent moves a widget to the parent's origin.
    retry->setGeometry(180, 10, 50, 25);
    // The font size is given as an offset from the base size, so this subtraction yields 13
    // points.
    retry->setFont(Fenwold::Label::defaultFont(13 - Fenwold::Label::baseFontSize, false));
    Fenwold::View::setTag(retry, 1);
    connect(retry, &::Button::clicked, this, &BusinessViewController::getDetail);
    m_refreshView->hide();

    getDetail();
}

void BusinessViewController::getDetail()
{
    // Resets the rows for the first load and for a retry alike. The pointers are checked because
    // the rows exist only once viewDidLoad has built them.
    if (m_indicatorView)
        m_indicatorView->show();
    if (m_refreshView)
        m_refreshView->hide();
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithURL(NetProtocolDict::serviceDeptDetailSource(m_deptId, m_source),
                                              ApiAddress::url().toString());
}

void BusinessViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    if (m_indicatorView)
        m_indicatorView->hide();
    m_deptDetail = ModelMapper::fromJson<DeptDetail>(reply);
    showDetailWithdic(*m_deptDetail);
}

void BusinessViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    if (m_refreshView)
        m_refreshView->show();
    if (m_indicatorView)
        m_indicatorView->hide();
    Utility::showHttpErrorMessage(error);
}

void BusinessViewController::showDetailWithdic(const DeptDetail &detail)
{
    QWidget *v = view();
    // Removes the page of an earlier call so that pages do not pile up. Deleting a null pointer on
    // the first call is harmless.
    delete m_scrollView.data();
    const InfoDetail &info = detail.detail;
    auto *scroll = new ScrollView(v);
    scroll->setGeometry(0, 0, v->width(), v->height());
    scroll->setShowsVerticalScrollIndicator(true);
    Fenwold::View::setBackgroundColor(scroll, Qt::transparent);
    m_scrollView = scroll;
    auto place = [scroll](QWidget *widget, const QRectF &frame) { scroll->addContentSubview(widget, frame); };

    place(clearLabel(nullptr, QRect(), info.deptName), QRectF(15, 10, 290, 30));

    m_noteView = new WeiboTextView(QRectF(15, 50, 290, 0));
    m_noteView->setDelegate(this);
    m_noteView->setText(noteText(info.note));
    // Read after setText, because the view starts with height 0 and the text determines its real
    // height.
    const qreal fitted = m_noteView->height();
    // The description takes at least 50 points, and everything below is placed relative to d. A
    // fitted height of 80 gives 84, which puts the address at 144, the phone at 179, the type at
    // 204 and the content height at 304. A height of 30 gives 50.
    const int d = fitted > 50 ? int(fitted + 4) : 50;
    place(m_noteView, QRectF(15, 50, 290, d));

    place(clearLabel(nullptr, QRect(), u"地址："_s), QRectF(15, d + 60, 60, 30));
    m_addressLabel = clearLabel(nullptr, QRect(), info.address);
    place(m_addressLabel, QRectF(75, d + 60, 260, 30));

    place(clearLabel(nullptr, QRect(), u"电话："_s), QRectF(15, d + 95, 60, 25));
    m_phoneLabel = new RichTextLabel;
    m_phoneLabel->setFont(Fenwold::Label::defaultFont(19 - Fenwold::Label::baseFontSize, false));
    m_phoneLabel->setTextColor(QColor(0xC4, 0xC4, 0xC4));
    m_phoneLabel->setLinkColor(QColor(0x1B, 0xA7, 0xFF));
    m_phoneLabel->setCharacterWrap(true);
    m_phoneLabel->setDelegate(this);
    m_phoneLabel->setText(phoneMarkup(info.contactPhone));
    place(m_phoneLabel, QRectF(75, d + 95, 250, 25));

    place(clearLabel(nullptr, QRect(), u"类型："_s), QRectF(15, d + 120, 60, 30));
    place(clearLabel(nullptr, QRect(), info.type), QRectF(75, d + 120, 260, 30));
    scroll->setContentSize(QSizeF(290, d + 220));
    // A child widget added to a parent that is already visible stays hidden until it is shown
    // explicitly.
    scroll->show();
}

void BusinessViewController::clickLink(const QString &link)
{
    // A valid URL never reaches the dialler: with a scheme other than http or https the tap does
    // nothing. Text that is not a URL is treated as a phone number.
    if (Fenwold::String::validateURL(link)) {
        // Only web pages are opened from a merchant's own text.
        const QString scheme = SystemHandoff::schemeOf(link);
        if (scheme == u"http"_s || scheme == u"https"_s)
            SystemHandoff::instance().openUrl(link);
        return;
    }
    PhoneLink::dial(link, PhoneLink::Prompt);
}

bool BusinessViewController::richTextLabelShouldFollowLink(RichTextLabel *, const RichTextLink &)
{
    // Returning true lets the label follow the link that phoneMarkup built, so nothing is dialled
    // here.
    return true;
}

bool BusinessViewController::attributedLabelShouldFollowLink(const QString &phoneNumber)
{
    QString number = phoneNumber;
    // "电话：123" becomes "123". If only the caption was passed, nothing remains and no call is
    // offered.
    number.remove(u"电话："_s);
    if (!number.isEmpty())
        PhoneLink::dial(number, PhoneLink::Prompt);
    return true;
}
