/*
 * Shows the users near the phone in a paged table, with a panel that slides down to filter them by
 * gender and vehicle. The filter buttons just store the choice in m_gender, m_brandId, m_productId
 * and m_otherVehicle; getData reads these when it builds the next request, and each reply is
 * appended to m_dataArray, which feeds the table. The confirm button reloads the list and closes
 * the panel. The arrow button that toggles the panel lives on the window, outside this view, so it
 * is shown and hidden by hand as the page comes and goes and on nearbySliderView notices.
 */
#include "NearyByViewController.h"

#include "Analytics.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "Button.h"
#include "CarFriendRows.h"
#include "ChatWebService.h"
#include "Clock.h"
#include "ClockAnimation.h"
#include "FenwoldAnimation.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ServerPictures.h"
#include "SessionReplies.h"

VELMOR_REGISTER_SCREEN(NearyByViewController)

namespace {

const QString kCell = QStringLiteral("Cell");

QWidget *strip(QWidget *parent, const QRect &frame, const QColor &color)
{
    auto *view = new QWidget(parent);
    view->setGeometry(frame);
    Fenwold::View::setBackgroundColor(view, color);
    return view;
}

// A value of the own vehicle, none when blank.
QString idOrNone(const QString &value)
{
    // "None" is a null string, not merely an empty one: getData tests isNull() and sends a JSON
    // null for it.
    return Fenwold::String::isStringEmptyOrBlank(value) ? QString() : value;
}

} // namespace

NearyByViewController::NearyByViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
{
    m_dataArray.reserve(kPageSize);
    m_fade = new ClockAnimation(this);
}

NearyByViewController::~NearyByViewController()
{
    // The button sits on the window, the panel and the layer in the container: they go with us.
    delete m_slideBtn.data();
    // Deleting a null pointer does nothing, so this also holds for a controller whose viewDidLoad
    // never ran.
    delete m_selectSlideView.data();
    delete m_grayControl.data();
}

void NearyByViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_vCardTemp = InteractionController::sharedInteractionController().myvCardTemp();
    QWidget *v = view();
    QWidget *host = m_containerView ? m_containerView.data() : v;

    // The dimming layer is made before the panel and so stacks below it. It starts fully
    // transparent and lets the mouse through, which leaves the table usable while the panel is
    // closed.
    m_grayControl = new QWidget(host);
    m_grayControl->setObjectName(QStringLiteral("nearbyGrayControl"));
    m_grayControl->setGeometry(0, 0, v->width(), v->height());
    Fenwold::View::setBackgroundColor(m_grayControl, Qt::white);
    Fenwold::Animation::setWidgetOpacity(m_grayControl, 0);
    m_grayControl->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_grayControl->show();

    auto *content = new QWidget;
    content->resize(v->width(), 0);
    // This call gives the content its height, so it must come before h is read. The height is 20 +
    // 36 + 20 + 36 + 20 + 36 + 20 = 188: the panel waits at y = -188, just above the host, and
    // slides down 188 to y = 0.
    initContentView(content);
    const int h = content->height();
    m_selectSlideView = new KZSlideView(QRect(0, -h, v->width(), h), content, host);
    m_selectSlideView->setDirection(KZSlideViewDirectionDown);
    // Opens down to the top of the host, which lies under the navigation bar.
    m_selectSlideView->setSlideDistance(h);
    m_selectSlideView->setDelegate(this);
    m_selectSlideView->show();

    // As a child of the window the button is not hidden or destroyed along with this view;
    // viewWillDisappear and the destructor do that.
    m_slideBtn = new Button(AppWindow::keyWindow());
    m_slideBtn->setObjectName(QStringLiteral("nearbySlideBtn"));
    m_slideBtn->setGeometry(v->width() / 2, 22, 80, 40);
    m_slideBtn->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_icon-arrowT")), Button::Normal);
    m_slideBtn->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_icon-arrowB")), Button::Selected);
    // The arrow at the button's right end, clear of the centred title.
    m_slideBtn->setContentHorizontalAlignment(Qt::AlignRight);
    // Stays hidden until openSlideView, which viewDidAppear calls.
    m_slideBtn->hide();
    connect(m_slideBtn, &Button::clicked, this, [this] { showSlide(); });

    egoAutoRefresh();
    NotificationCenter::defaultCenter().addObserver(this, QString(NotificationName::nearbySliderView),
                                                    [this](const Notification &n) { changeView(n); });
}

void NearyByViewController::initContentView(QWidget *content)
{
    Fenwold::View::setBackgroundColor(content, Fenwold::Color::colorWithHexString(QStringLiteral("#F2F2F2")));
    // For a content width of 320 the strip is 300 wide, a quarter is 75 and a half is (300 - 75) /
    // 2 = 112 after integer division. The gender buttons then start at 0, 75 and 187 and end at
    // 299.
    const int stripWidth = content->width() - 20;
    const QColor separator = Fenwold::Color::colorWithHexString(QStringLiteral("#B6B6B6"));
    m_filterButtons.clear();
    auto addButton = [this, separator](QWidget *row, int tag, const QString &title, int x, int w,
                                       const QString &selectedImage) {
        auto *button = new Button(row);
        button->setTag(tag);
        button->setGeometry(x, 0, w, row->height());
        button->setTitle(title);
        button->setTitleColor(Qt::black);
        button->setBackgroundImage(Fenwold::Image::pixmapNamed(selectedImage), Button::Selected);
        // The first button of a row needs no line, since a line only separates a button from its
        // left neighbour.
        if (x > 0) {
            auto *line = strip(row, QRect(x, 0, 1, row->height()), separator); // 0.7 pt
            line->raise();
        }
        m_filterButtons.append(button);
        return button;
    };

    QWidget *genderRow = strip(content, QRect(10, 20, stripWidth, 36), Qt::white);
    const int quarter = stripWidth / 4;
    const int half = (stripWidth - quarter) / 2;
    addButton(genderRow, kGenderAll, QStringLiteral("全部"), 0, quarter, QStringLiteral("bsk_chat_nearby_bg-filter-180"));
    addButton(genderRow, kMale, QStringLiteral("男"), quarter, half, QStringLiteral("bsk_chat_nearby_bg-filter-210"));
    addButton(genderRow, kFemale, QStringLiteral("女"), quarter + half, half, QStringLiteral("bsk_chat_nearby_bg-filter-210"));

    // QRect::bottom() is y + height - 1, hence the + 1 before the margin of 20: the gender row
    // ends at 55, so this row starts at 76.
    QWidget *vehicleRow = strip(content, QRect(10, genderRow->geometry().bottom() + 1 + 20, stripWidth, 36), Qt::white);
    addButton(vehicleRow, kVehicleAll, QStringLiteral("全部"), 0, quarter, QStringLiteral("bsk_chat_nearby_bg-filter-180"));
    addButton(vehicleRow, kSameBrand, QStringLiteral("同品牌"), quarter, quarter, QStringLiteral("bsk_chat_nearby_bg-filter-140"));
    addButton(vehicleRow, kSameModel, QStringLiteral("同车型"), 2 * quarter, quarter, QStringLiteral("bsk_chat_nearby_bg-filter-140"));
    addButton(vehicleRow, kOther, QStringLiteral("其他"), 3 * quarter, quarter, QStringLiteral("bsk_chat_nearby_bg-filter-140"));
    for (const QPointer<Button> &b : std::as_const(m_filterButtons)) {
        Button *button = b;
        connect(button, &Button::clicked, this, [this, button] {
            // The split relies on the gender tags being numbered below the vehicle tags. A new
            // gender tag above kFemale would be handled as a vehicle choice.
            if (button->tag() <= kFemale)
                sexChange(button);
            else
                vehicleChange(button);
        });
    }
    // The two "全部" buttons start selected to match the field values set at the end of this method;
    // change both together.
    filterButton(kGenderAll)->setSelected(true);
    filterButton(kVehicleAll)->setSelected(true);

    m_confirmButton = new Button(content);
    m_confirmButton->setGeometry(10, vehicleRow->geometry().bottom() + 1 + 20, content->width() - 20, 36);
    m_confirmButton->setTitle(QStringLiteral("确定"));
    m_confirmButton->setTitleColor(Qt::white);
    m_confirmButton->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_friend_button-qd")));
    connect(m_confirmButton, &Button::clicked, this, [this] { doSearch(); });
    content->resize(content->width(), m_confirmButton->geometry().bottom() + 1 + 20);

    m_gender = -1;
    m_otherVehicle = 0;
}

Button *NearyByViewController::filterButton(int tag) const
{
    // Searches both rows, so a tag must be unique across the whole panel.
    for (const QPointer<Button> &b : m_filterButtons)
        if (b && b->tag() == tag)
            return b;
    return nullptr;
}

void NearyByViewController::selectInRow(int first, int last, Button *sender)
{
    // Makes the row behave like radio buttons: the sender is selected and the others are cleared.
    // The tags from first to last must be consecutive and belong to a single row.
    for (int tag = first; tag <= last; ++tag)
        if (Button *b = filterButton(tag))
            b->setSelected(b == sender);
}

std::optional<XMPPvCardVehicle> NearyByViewController::firstOwnVehicle() const
{
    // A missing card, a card without a vehicle list and an empty list all end as nullopt, so
    // callers have one case to test.
    const QList<XMPPvCardVehicle> vehicles = m_vCardTemp.isNull() ? QList<XMPPvCardVehicle>()
                                                                  : m_vCardTemp.vehicles().value_or(QList<XMPPvCardVehicle>());
    if (vehicles.isEmpty())
        return std::nullopt;
    return vehicles.first();
}

void NearyByViewController::sexChange(Button *sender)
{
    if (!sender)
        return;
    selectInRow(kGenderAll, kFemale, sender);
    // The request's gender value is 1 for kMale, 2 for kFemale and -1 for no restriction.
    m_gender = sender->tag() == kMale ? 1 : sender->tag() == kFemale ? 2 : -1;
}

void NearyByViewController::vehicleChange(Button *sender)
{
    if (!sender)
        return;
    selectInRow(kVehicleAll, kOther, sender);
    // The ids come from the card fetched in viewDidLoad. Without an own vehicle both are null, and
    // kSameBrand and kSameModel then store the same values as the unrestricted choice.
    const std::optional<XMPPvCardVehicle> own = firstOwnVehicle();
    const QString brand = own ? idOrNone(own->brandId()) : QString();
    const QString product = own ? idOrNone(own->productId()) : QString();
    // Each case sets all three fields, so nothing of the previous choice leaks into the next
    // request. Same brand sends the brand id alone and same model the product id alone; kOther
    // sends both ids with the flag set.
    switch (sender->tag()) {
    case kSameBrand:
        m_otherVehicle = 0;
        m_productId = QString();
        m_brandId = brand;
        break;
    case kSameModel:
        m_otherVehicle = 0;
        m_brandId = QString();
        m_productId = product;
        break;
    case kOther:
        m_brandId = brand;
        m_productId = product;
        m_otherVehicle = 1;
        break;
    default:
        m_brandId = QString();
        m_productId = QString();
        m_otherVehicle = 0;
        break;
    }
}

void NearyByViewController::doSearch()
{
    // The reload picks up the filter fields as they stand now. The confirm button sits inside the
    // panel, so the panel is open when it is tapped and the toggle below closes it.
    egoAutoRefresh();
    showSlide();
}

void NearyByViewController::egoAutoRefresh()
{
    BaseTableViewController::egoAutoRefresh();
}

void NearyByViewController::showSlide()
{
    if (!m_selectSlideView)
        return;
    // The arrow's picture is not switched here; kzSlideViewStateChanged does that once the panel
    // reports its new state.
    if (m_selectSlideView->isOpen())
        m_selectSlideView->animatClose();
    else
        m_selectSlideView->animatOpen();
}

void NearyByViewController::kzSlideViewStateChanged(KZSlideView *, bool opened)
{
    if (m_slideBtn)
        m_slideBtn->setSelected(opened);
    if (!m_grayControl)
        return;
    if (opened) {
        // The layer is raised first and the panel after it, so the layer covers the table but not
        // the panel. From here on it also takes the mouse, which keeps taps off the rows below.
        m_grayControl->raise();
        if (m_selectSlideView)
            m_selectSlideView->raise();
        m_grayControl->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    // The animation callbacks hold a guarded pointer, because the layer can be destroyed before
    // the fade ends.
    QPointer<QWidget> gray(m_grayControl);
    // The fade starts from the present opacity rather than a fixed value, so reversing halfway
    // does not jump: closing at 0.3 runs from 0.3 to 0 and stands at 0.15 when t is 0.5.
    const double from = Fenwold::Animation::widgetOpacity(gray);
    const double to = opened ? 0.5 : 0;
    m_fade->start(
        kFadeMsec, QEasingCurve::Linear,
        [gray, from, to](qreal t) {
            if (gray)
                Fenwold::Animation::setWidgetOpacity(gray, from + (to - from) * t);
        },
        [gray, opened] {
            // After closing, the layer drops behind its siblings and lets the mouse through again,
            // but not before the fade has ended. Until then it still blocks the table.
            if (gray && !opened) {
                gray->lower();
                gray->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            }
        });
}

void NearyByViewController::openSlideView()
{
    if (m_slideBtn) {
        // Notice "1" takes the button off the window, so it is attached again here.
        // QWidget::setParent hides the widget, which is why show() has to follow.
        if (AppWindow *window = AppWindow::keyWindow())
            m_slideBtn->setParent(window);
        m_slideBtn->show();
        m_slideBtn->raise();
    }
    if (m_selectSlideView)
        m_selectSlideView->show();
    if (m_grayControl)
        m_grayControl->show();
}

void NearyByViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    openSlideView();
}

void NearyByViewController::viewWillDisappear(bool animated)
{
    BaseTableViewController::viewWillDisappear(animated);
    // The button on the window would otherwise stay visible over the next screen. openSlideView
    // shows all three again.
    for (QWidget *w : {static_cast<QWidget *>(m_slideBtn.data()), static_cast<QWidget *>(m_selectSlideView.data()),
                       m_grayControl.data()})
        if (w)
            w->hide();
}

void NearyByViewController::changeView(const Notification &notification)
{
    const QString object = notification.object.toString();
    // "1" is posted when the chat area leaves the screen and "9" when it appears with the list
    // face. Other values, such as the "2" and "3" of the face switch, are ignored here.
    if (object == QLatin1String("1")) {
        if (m_slideBtn) {
            m_slideBtn->hide();
            // Without a parent the button belongs to no widget tree; this controller keeps it
            // until openSlideView attaches it again or the destructor deletes it.
            m_slideBtn->setParent(nullptr);
        }
    } else if (object == QLatin1String("9")) {
        openSlideView();
    }
}

void NearyByViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(QStringLiteral("车友》附近》列表页面"));
}

void NearyByViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(QStringLiteral("车友》附近》列表页面"));
}

void NearyByViewController::getData()
{
    // The first page starts a new search: it takes a fresh location and empties the list. Later
    // pages reuse that location, so all pages of one search are measured from the same point even
    // if the phone moves.
    if (curPageNo() == 0) {
        AppDelegate *app = AppDelegate::sharedDelegate();
        m_location = app ? app->lastPhoneLocation() : std::nullopt;
        m_dataArray = QList<UserNearItem>();
        m_dataArray.reserve(kPageSize);
        // The table is reloaded at once so that it holds no rows for the removed items while the
        // request runs.
        if (tableView())
            tableView()->reloadData();
    }
    // Without a known location the request is still sent, with the coordinate (0, 0).
    const GeoCoordinate at = m_location.value_or(GeoCoordinate(0, 0));
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize(
            at, m_gender, m_brandId.isNull() ? QJsonValue() : QJsonValue(m_brandId),
            m_productId.isNull() ? QJsonValue() : QJsonValue(m_productId), m_otherVehicle != 0, curPageNo(), kPageSize),
        ChatWebService::webServiceUrl());
}

void NearyByViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    // Appending suits every page, because getData has already emptied the list for page 0.
    m_dataArray.append(ModelMapper::fromJson<UserNearby>(reply).detail.users);
    if (tableView())
        tableView()->reloadData();
}

int NearyByViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int NearyByViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_dataArray.size());
}

TableViewCell *NearyByViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    using namespace CarFriendRows;
    const QColor brown = Fenwold::Color::colorWithHexString(QStringLiteral("#7B6D5E"));
    const int w = tableView->width();
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // The subviews are built once per cell and found again by their tags 1000 to 1005 when it is
    // reused. The static_casts further down rely on these tags, so a tag's number and its view
    // type must change together.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        auto *avatar = new KZImageView(cell->contentView());
        Fenwold::View::setTag(avatar, 1000);
        avatar->setGeometry(10, 10, 46, 46);
        avatar->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        avatar->setCornerRadius(23);
        addLabel(cell, 1001, QRect(75, 12, 110, 20), boldFont(16), brown);
        addLabel(cell, 1002, QRect(75, 35, 200, 20), boldFont(12), Fenwold::Color::gray());
        addLabel(cell, 1003, QRect(60, 10, 20, 20), boldFont(13), Qt::black);
        addLabel(cell, 1004, QRect(w - 130, 10, 120, 20), plainFont(12), brown)
            ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *logo = new KZImageView(cell->contentView());
        Fenwold::View::setTag(logo, 1005);
        logo->setGeometry(w - 35, 31, 25, 25);
    }
    cell->setGeometry(0, 0, w, kRowHeight);
    // A row outside the list gets the cell without new content, which avoids reading past the end
    // of m_dataArray.
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return cell;
    const UserNearItem &item = m_dataArray.at(indexPath.row);
    const XMPPvCardTemp vCard = item.vCardTemp();
    auto find = [cell](int tag) { return Fenwold::View::subViewWithTag(cell->contentView(), tag); };
    showAvatar(static_cast<KZImageView *>(find(1000)), vCard);
    InteractionController &chat = InteractionController::sharedInteractionController();
    const gloox::JID jid = ownerJid(item.userName);
    static_cast<Label *>(find(1001))->setText(chat.userDispalyName(jid, chat.userForJID(jid), vCard));
    static_cast<Label *>(find(1002))->setText(vCard.isNull() ? QString() : vCard.signature());
    showGender(static_cast<Label *>(find(1003)), vCard.isNull() ? 0 : vCard.gender());
    static_cast<Label *>(find(1004))->setText(distanceAndLastSeen(item.distanceDes(), vCard, Clock::instance().now()));
    auto *logo = static_cast<KZImageView *>(find(1005));
    const QList<XMPPvCardVehicle> vehicles = vCard.isNull() ? QList<XMPPvCardVehicle>()
                                                            : vCard.vehicles().value_or(QList<XMPPvCardVehicle>());
    // A reused cell may still be loading the logo of its former row. Cancelling first keeps that
    // picture from arriving late in this one, also when this user has no vehicle and the logo is
    // cleared.
    logo->cancelWebImageDownload();
    if (vehicles.isEmpty()) {
        logo->setImage(QPixmap());
    } else {
        logo->setImageWithURL(vehicleIconBase() + vehicles.first().logoPath(),
                              Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_default_car_50")));
    }
    return cell;
}

qreal NearyByViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

void NearyByViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, false);
    // The list can be emptied by a reload, so the row is checked again before the item is read.
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return;
    const UserNearItem &item = m_dataArray.at(indexPath.row);
    CarFriendRows::openRosterDetail(item.userName, item.vCardTemp());
}
