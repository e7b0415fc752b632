/*
 * Shows a message list in a table and hands the user's actions to a MessageListModel, whose
 * signals drive the table, the footer, the HUD and the video player. Requests start in getData(),
 * cleanAllMsg(), the delete commit and row taps; their results come back through the connections
 * made in wireModel(). The base class has paging values of its own, which syncPaging() refreshes
 * from the model. Row contents are read from the model's mData() each time, with no second copy
 * here.
 */
#include "MessageViewController.h"

#include "Analytics.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "CellFrame.h"
#include "FenwoldColor.h"
#include "FenwoldString.h"
#include "Label.h"
#include "KVDLocationNavigation.h"
#include "MoviePlayerViewController.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "Utility.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Arguments: "msgType" (the type as decimal text) and "title".
namespace {
// The constant exists for its initialiser, which registers the screen during static
// initialisation, before anyone can ask for it by name. An argument missing from the map becomes
// an empty string.
const bool velmorScreen_MessageViewController = [] {
    ScreenRegistry::registerScreen(QStringLiteral("MessageViewController"),
                                   {QStringLiteral("msgType"), QStringLiteral("title")},
                                   [](const QVariantMap &arguments) {
        return new MessageViewController(arguments.value(QStringLiteral("msgType")).toString(),
                                         arguments.value(QStringLiteral("title")).toString());
    });
    return true;
}();
} // namespace

namespace {

UserDataPtr currentSession()
{
    // The model keeps the session it is given at construction. Without a delegate the result is
    // null, which the model allows for.
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app ? app->userData() : UserDataPtr();
}

QWidget *window()
{
    return AppWindow::keyWindow();
}

void hideWindowHuds()
{
    if (QWidget *w = window())
        AnimateHud::hideAllHUDsForView(w, true);
}

void showWindowHud()
{
    if (QWidget *w = window())
        AnimateHud::showHUDAddedTo(w);
}

} // namespace

// The model is a QObject child of this controller, so Qt deletes it together with the screen and
// m_model needs no delete. It must exist before wireModel() connects to it.
MessageViewController::MessageViewController(const QString &msgType, const QString &title, QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent),
      m_model(new MessageListModel(msgType, currentSession(), this))
{
    wireModel();
    if (!title.isEmpty())
        setTitle(title);
}

void MessageViewController::wireModel()
{
    MessageListModel *model = m_model;
    connect(model, &MessageListModel::rowsReset, this, [this] {
        // The connections are made in the constructor, so the slots test for the table and the
        // footer view instead of relying on them.
        if (tableView())
            tableView()->reloadData();
    });
    connect(model, &MessageListModel::rowsAppended, this, [this](int first, int count) {
        if (!tableView())
            return;
        // The model already holds the new rows, so the row count the table asks for agrees with
        // the insertion. For first = 20 and count = 5 this inserts rows 20 to 24 of section 0.
        QList<IndexPath> rows;
        for (int i = 0; i < count; ++i)
            rows.append(IndexPath(0, first + i));
        tableView()->insertRowsAtIndexPaths(rows);
    });
    connect(model, &MessageListModel::headerDone, this, [this] { doneLoadingTableViewData(); });
    connect(model, &MessageListModel::footerChanged, this, [this](const QString &text) {
        // The model sets its loading flag and page counters before it changes the footer, so at
        // this signal they are ready to copy. Without the copy the base class would go on with old
        // paging values.
        syncPaging();
        if (footerView())
            footerView()->showTitleWithActivity(text, false);
    });
    connect(model, &MessageListModel::rowRemoved, this, [this](int) {
        hideWindowHuds();
        // A full reload also redraws the row that has now become the last, which CellFrame draws
        // with a different flag.
        if (tableView())
            tableView()->reloadData();
    });
    connect(model, &MessageListModel::requestFinished, this, [] { hideWindowHuds(); });
    connect(model, &MessageListModel::deleteFailed, this, [this](const KZError &) {
        // The message is still in the model, so a reload shows its row in the normal state again.
        // The error text follows through requestFailed.
        if (tableView())
            tableView()->reloadData();
    });
    connect(model, &MessageListModel::requestFailed, this,
            [this](const KZError &error) { Utility::showHttpErrorMessage(error, view()); });
    connect(model, &MessageListModel::alarmVideoReady, this, [this](const QUrl &url) {
        // The recorded movie on the full-screen player, over and over until "完成".
        auto *player = new MoviePlayerViewController(url);
        player->setRepeatMode(MoviePlayerViewController::RepeatMode::One);
        presentViewController(player, true);
        player->play();
        emit alarmVideoOpened(url);
    });
}

void MessageViewController::syncPaging()
{
    setIsLoading(m_model->isLoading());
    setCurPageNo(m_model->curPageNo());
    setPages(m_model->pages());
}

void MessageViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setRightBarButtonItemWithTitleImageTargetAction(u"清空"_s, QString(), this, [this] { cleanAllMsg(); });
    if (tableView()) {
        tableView()->setBackgroundView(nullptr);
        tableView()->setBackgroundColor(Qt::white);
    }
    egoAutoRefresh();
}

void MessageViewController::getData()
{
    setIsLoading(true);
    // The page number comes from the base class and must reach the model first, because the
    // model's getData() sends whatever page it holds. That call does not test for a load in
    // progress, so callers have to.
    m_model->setCurPageNo(curPageNo());
    m_model->getData();
}

void MessageViewController::cleanAllMsg()
{
    if (m_model->mData().isEmpty()) {
        Toast::showText(u"当前没有消息"_s, window(), 2000);
        return;
    }
    // The alert's handler can run after this screen is gone; the QPointer is null by then and the
    // handler returns without touching it.
    QPointer<MessageViewController> self(this);
    Utility::showAlertWithTitile(
        u"提示"_s, u"删除所有消息？"_s,
        [self](int index, AlertView *) {
            // Index 0 is "确定", the first entry of the button list below.
            if (index != 0 || !self)
                return;
            // The HUD stays until requestFinished, which the model emits whether the clear
            // succeeds or fails.
            showWindowHud();
            self->m_model->cleanAllMsg();
        },
        {u"确定"_s, u"取消"_s});
}

QString MessageViewController::logPageName() const
{
    // The name is built from the title at the time of the call, so the title must not change
    // between beginLogPageView() and endLogPageView() if both are to log the same page.
    return u"消息提醒[%1]列表页面"_s.arg(title());
}

void MessageViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(logPageName());
}

void MessageViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(logPageName());
}

int MessageViewController::rowTextHeight(qreal measured)
{
    // Up to 20 the height is a flat 20; above that, 4 are added and the fraction is dropped. So 18
    // gives 20, 20.5 gives 24 and 35.5 gives 39.
    return measured > 20 ? int(std::floor(measured + 4)) : 20;
}

int MessageViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_model->mData().size());
}

TableViewCell *MessageViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(u"Cell"_s);
    // Just the parts common to all rows are built here. Whatever depends on the message is set
    // below, since a reused cell still carries another row's values.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, u"Cell"_s);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        auto *time = new Label(cell->contentView());
        // The object names are how a reused cell's labels are found again by findChild(), so they
        // must match the lookups below.
        time->setObjectName(u"1002"_s);
        time->setGeometry(20, 8, 180, 20);
        time->setTextColor(QColor(0xff, 0x80, 0x00));
        QFont f14;
        f14.setPixelSize(14);
        time->setFont(f14);
        time->setBackgroundColor(Qt::transparent);
        auto *text = new Label(cell->contentView());
        text->setObjectName(u"1001"_s);
        text->setGeometry(30, 30, tableView->width() - 40, 40);
        text->setTextColor(Fenwold::Color::darkGray());
        text->setNumberOfLines(0);
        QFont f13;
        f13.setPixelSize(13);
        text->setFont(f13);
        text->setBackgroundColor(Qt::transparent);
    }
    const MessageDetail &message = m_model->mData().at(indexPath.row);
    auto *time = cell->contentView()->findChild<Label *>(u"1002"_s);
    auto *text = cell->contentView()->findChild<Label *>(u"1001"_s);
    time->setText(message.time);
    text->setText(message.msg);
    QFont bold13;
    bold13.setPixelSize(13);
    bold13.setBold(true);
    // The font and the box must stay the same as in tableViewHeightForRowAtIndexPath(), or the
    // label and the row height no longer fit each other.
    const int n = rowTextHeight(Fenwold::String::boundingRectWithSize(message.msg, QSizeF(260, 20000), bold13).height());
    text->setGeometry(30, 30, tableView->width() - 40, n);
    // The text starts at y = 30 and leaves 8 below it, hence 38: a text height of 39 makes a row
    // of 77.
    cell->setGeometry(0, 0, view()->width(), n + 38);
    cell->setBackgroundColor(Qt::transparent);
    const bool last = indexPath.row == m_model->mData().size() - 1;
    CellFrame::apply(cell, last);
    return cell;
}

qreal MessageViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // A row outside the list gets the height of the shortest row, 20 + 38.
    if (indexPath.row < 0 || indexPath.row >= m_model->mData().size())
        return 58;
    QFont bold13;
    bold13.setPixelSize(13);
    bold13.setBold(true);
    const QString &msg = m_model->mData().at(indexPath.row).msg;
    return rowTextHeight(Fenwold::String::boundingRectWithSize(msg, QSizeF(260, 20000), bold13).height()) + 38;
}

bool MessageViewController::tableViewCanEditRowAtIndexPath(TableView *, const IndexPath &)
{
    // Rows without a `recUid` can be swiped as well; they are turned down when the delete is
    // committed.
    return true;
}

QString MessageViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView *,
                                                                                         const IndexPath &)
{
    return u"删除"_s;
}

void MessageViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView *, TableViewCell::EditingStyle style,
                                                                        const IndexPath &indexPath)
{
    if (style != TableViewCell::EditingStyle::Delete)
        return;
    const int row = indexPath.row;
    if (row < 0 || row >= m_model->mData().size())
        return;
    // Tested before the HUD goes up: deleteMessageAtRow() sends nothing for such a row, so no
    // reply would come to take the HUD down again.
    if (m_model->mData().at(row).recUid.isEmpty()) {
        Toast::showText(u"很抱歉，出错了，暂无法删除该条消息"_s, window(), 2000);
        return;
    }
    showWindowHud();
    m_model->deleteMessageAtRow(row);
}

void MessageViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const int row = indexPath.row;
    // actionForRow() answers None for a row outside the list, so the cases below can index mData()
    // without a check of their own.
    switch (m_model->actionForRow(row)) {
    case MessageListModel::Action::PickToPoi: {
        if (!navigationController())
            return;
        ViewController *screen = ScreenRegistry::create(
            u"PickToPoiViewController"_s,
            {{u"relationId"_s, m_model->mData().at(row).relationId}, {u"objId"_s, m_model->mData().at(row).objId}});
        navigationController()->pushViewController(screen, true);
        return;
    }
    case MessageListModel::Action::Navigate:
        KVDLocationNavigation::tryNaviCompete(m_model->mData().at(row).relationId);
        return;
    case MessageListModel::Action::AlarmVideo:
        // The answer arrives later, as alarmVideoReady, which opens the player, or as
        // requestFailed, which shows the error.
        m_model->requestAlarmVideo(row);
        return;
    case MessageListModel::Action::None:
        return;
    }
}
