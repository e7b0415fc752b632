// Shows each control of the screen toolkit in a phone-sized window.
#include "ActionSheet.h"
#include "ActionSheetMonthPicker.h"
#include "IXPickerOverlayView.h"
#include "AlertView.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BarButtonItem.h"
#include "Clock.h"
#include "CommandLine.h"
#include "Button.h"
#include "KZPageView.h"
#include "KZSlideView.h"
#include "KZWaterFlowView.h"
#include "NavigationBar.h"
#include "BaseUINavigationController.h"
#include "NavigationController.h"
#include "PageControl.h"
#include "SegmentedControl.h"
#include "AuxiliaryWidgetsPages.h"
#include "SharedWidgetsPages.h"
#include "SharedWidgetsPagesB.h"
#include "Switch.h"
#include "TableView.h"
#include "TextField.h"
#include "TextView.h"
#include "Toast.h"
#include "WebEngineView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

ViewController *createPicturesPage(const QString &title); // PicturesPage.cpp

namespace {

// Draws an antialiased disc inset by 2 pixels on each side, so the smoothed edge is not cut off at
// the border. The default size of 30 gives a disc 26 pixels across.
QPixmap swatch(const QColor &color, int size = 30)
{
    QPixmap p(size, size);
    // A new QPixmap has undefined content, so it is cleared before painting; without this the
    // corners around the disc could show garbage.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return p;
}

// Both parts are needed: the palette only names the colour, and a plain QWidget paints it only
// while autoFillBackground is on.
void fill(QWidget *view, const QColor &color)
{
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, color);
    view->setPalette(p);
}

// A screen whose view is built by a function.
class DemoScreen : public ViewController
{
public:
    // Only stores the builder. It runs later, in viewDidLoad, when the view it fills exists.
    DemoScreen(const QString &title, std::function<void(DemoScreen *, QWidget *)> build)
        : m_build(std::move(build))
    {
        setTitle(title);
    }
    void viewDidLoad() override
    {
        // The grey goes on before the builder runs, so a builder can still replace it. The builder
        // gets the screen as well, for pages that present others or set bar buttons.
        fill(view(), QColor(0xf4, 0xf4, 0xf4));
        m_build(this, view());
    }

private:
    std::function<void(DemoScreen *, QWidget *)> m_build;
};

// The parent owns the button. It is returned so that the caller can connect its click or restyle
// it, as buildControls does with the image button.
Button *demoButton(const QString &title, QWidget *parent, const QRect &frame)
{
    auto *b = new Button(parent);
    b->setTitle(title);
    b->setBackgroundColor(QColor(0x00, 0x5b, 0xac));
    b->setCornerRadius(4);
    b->setGeometry(frame);
    return b;
}

// Places its widgets at fixed positions rather than in a layout. The frames start at 15 and are
// mostly 290 wide, which leaves equal margins of 15 on a width of 320.
void buildControls(DemoScreen *, QWidget *v)
{
    auto *label = new Label(QStringLiteral("标签：两行以内显示，超出部分以省略号结尾。Label text wraps onto two lines."), v);
    label->setNumberOfLines(2);
    label->setGeometry(15, 15, 290, 40);
    auto *shadow = new Label(QStringLiteral("带阴影的粗体标签"), v);
    QFont f = shadow->font();
    f.setPixelSize(16);
    f.setBold(true);
    shadow->setFont(f);
    shadow->setShadowColor(QColor(0, 0, 0, 80));
    shadow->setShadowOffset(QPointF(0, 1));
    shadow->setGeometry(15, 60, 290, 24);
    auto *seg = new SegmentedControl({QStringLiteral("日"), QStringLiteral("周"), QStringLiteral("月")}, v);
    seg->setGeometry(15, 95, 290, 29);
    seg->setSelectedSegmentIndex(0);
    seg->setTintColor(QColor(0x00, 0x5b, 0xac));
    auto *sw = new Switch(v);
    sw->move(15, 140);
    sw->setOn(true);
    auto *swLabel = new Label(QStringLiteral("消息提醒"), v);
    swLabel->setGeometry(80, 140, 200, 31);
    auto *pc = new PageControl(v);
    fill(pc, QColor(0x55, 0x55, 0x55));
    pc->setGeometry(15, 185, 290, 37);
    pc->setNumberOfPages(5);
    pc->setCurrentPage(1);
    auto *img = new ImageView(swatch(QColor(0xe7, 0x4c, 0x3c), 60), v);
    img->move(15, 235);
    auto *img2 = new ImageView(swatch(QColor(0x27, 0xae, 0x60), 60), v);
    // The picture is 60 by 60 but the frame is 120 by 60. The mismatch is deliberate, since a
    // content mode makes no visible difference when picture and frame have the same shape.
    img2->setGeometry(90, 235, 120, 60);
    img2->setContentMode(ImageView::ContentMode::ScaleToFill);
    img2->setBackgroundColor(Qt::white);
    auto *b = demoButton(QStringLiteral("图片与标题"), v, QRect(15, 310, 290, 44));
    b->setImage(swatch(Qt::white, 24));
    b->setTitleEdgeInsets({0, 6, 0, 0});
    auto *outline = new Button(v);
    outline->setTitle(QStringLiteral("选中状态"));
    outline->setTitle(QStringLiteral("已选中 ✓"), Button::Selected);
    outline->setTitleColor(QColor(0x00, 0x5b, 0xac));
    outline->setBorder(1, QColor(0x00, 0x5b, 0xac));
    outline->setCornerRadius(4);
    outline->setGeometry(15, 365, 290, 44);
    // Each click flips the selected state, which switches between the two titles set above. The
    // button is also the connection's context, so the captured pointer cannot be used after the
    // button is gone.
    QObject::connect(outline, &Button::clicked, outline, [outline] { outline->setSelected(!outline->isSelected()); });
}

void buildText(DemoScreen *, QWidget *v)
{
    auto *field = new TextField(v);
    field->setBorderStyle(TextField::BorderStyle::RoundedRect);
    field->setPlaceholder(QStringLiteral("请输入手机号"));
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    auto *caption = new Label(QStringLiteral(" 手机号"));
    // The caption has no layout to size it, so it gets its size before it is handed to the field.
    // Its height of 36 matches the field's.
    caption->resize(70, 36);
    field->setLeftView(caption);
    field->setLeftViewMode(TextField::ViewMode::Always);
    field->setGeometry(15, 20, 290, 36);
    auto *secret = new TextField(v);
    secret->setBorderStyle(TextField::BorderStyle::RoundedRect);
    secret->setPlaceholder(QStringLiteral("密码"));
    secret->setSecureTextEntry(true);
    secret->setGeometry(15, 66, 290, 36);
    auto *tv = new TextView(v);
    tv->setPlaceholder(QStringLiteral("说点什么吧……"));
    tv->setGeometry(15, 115, 290, 120);
}

// The click handlers use the screen as their context object, so they are disconnected when the
// screen is destroyed. Handlers that need a place to show something also capture the view or the
// screen.
void buildPopups(DemoScreen *s, QWidget *v)
{
    QObject::connect(demoButton(QStringLiteral("提示框"), v, QRect(15, 20, 290, 44)), &Button::clicked, s, [] {
        (new AlertView(QStringLiteral("提示"), QStringLiteral("您还没有添加车辆，暂不能使用该功能，是否现在添加？"), nullptr,
                       QStringLiteral("取消"), {QStringLiteral("确定")}))
            ->show();
    });
    QObject::connect(demoButton(QStringLiteral("三个按钮的提示框"), v, QRect(15, 74, 290, 44)), &Button::clicked, s, [] {
        (new AlertView(QStringLiteral("选择"), QString(), nullptr, QStringLiteral("取消"),
                       {QStringLiteral("拍照"), QStringLiteral("相册")}))
            ->show();
    });
    QObject::connect(demoButton(QStringLiteral("操作表"), v, QRect(15, 128, 290, 44)), &Button::clicked, s, [v] {
        auto *sheet = new ActionSheet(QStringLiteral("清空全部消息？"), nullptr, QStringLiteral("取消"),
                                      QStringLiteral("清空"), {QStringLiteral("仅清空已读")});
        // Connected before the sheet is shown, so no click can be missed. The number is displayed
        // exactly as the sheet reports it, without adding 1, which makes the sheet's own button
        // numbering visible.
        QObject::connect(sheet, &ActionSheet::clickedButtonAtIndex, [](int i) {
            Toast::showText(QStringLiteral("按下了第 %1 个按钮").arg(i));
        });
        sheet->showInView(v);
    });
    QObject::connect(demoButton(QStringLiteral("提示条（2 秒）"), v, QRect(15, 182, 290, 44)), &Button::clicked, s, [] {
        Toast::showText(QStringLiteral("网络不给力，请稍后再试。"));
    });
    QObject::connect(demoButton(QStringLiteral("弹出一个页面"), v, QRect(15, 236, 290, 44)), &Button::clicked, s, [s] {
        auto *inner = new DemoScreen(QStringLiteral("弹出页面"), [](DemoScreen *self, QWidget *view) {
            auto *close = new BarButtonItem(QStringLiteral("关闭"));
            // The page dismisses itself: self is the presented inner screen, not the screen s that
            // presented it.
            close->setAction([self] { self->dismissViewController(true); });
            self->setLeftBarButtonItem(close);
            auto *l = new Label(QStringLiteral("点“关闭”返回"), view);
            l->setGeometry(15, 20, 290, 30);
        });
        // The inner screen is wrapped in a navigation controller because its close button is a bar
        // item and needs a navigation bar to sit in.
        auto *nav = new NavigationController(inner);
        nav->navigationBar()->setBarTintColor(QColor(0x00, 0x5b, 0xac));
        nav->navigationBar()->setTitleColor(Qt::white);
        nav->navigationBar()->setTintColor(Qt::white);
        s->presentViewController(nav, true);
    });
    QObject::connect(demoButton(QStringLiteral("月份选择（2014年3月至2015年8月）"), v, QRect(15, 290, 290, 44)),
                     &Button::clicked, s, [v] {
                         // The first date is the starting month, followed by the two limits. June
                         // 2014 lies inside March 2014 to August 2015. Days are set to the 1st,
                         // and the chosen month is displayed without a day, such as 2014年6月.
                         ActionSheetMonthPicker::showPickerWithCurDate(
                             QDateTime(QDate(2014, 6, 1), QTime(0, 0)), QDateTime(QDate(2014, 3, 1), QTime(0, 0)),
                             QDateTime(QDate(2015, 8, 1), QTime(0, 0)),
                             [](ActionSheetMonthPicker *, const QDateTime &m, QWidget *) {
                                 Toast::showText(m.toString(QStringLiteral("yyyy年M月")));
                             },
                             {}, v);
                     });
    // A wheel in the framework's skin.
    auto *wheel = new PickerView(QRect(0, 344, 320, 160), v);
    // The wheel is given plain pointers to this object, so it has to outlive the function; static
    // storage does that. It has no fields, so one instance can serve each opening of the page.
    static struct Numbers : PickerViewDataSource, PickerViewDelegate {
        int numberOfComponentsInPickerView(PickerView *) override { return 2; }
        int pickerViewNumberOfRowsInComponent(PickerView *, int) override { return 20; }
        qreal pickerViewWidthForComponent(PickerView *, int c) override { return c == 0 ? 150 : 100; }
        QString pickerViewTitleForRow(PickerView *, int row, int c) override
        {
            // Row numbers start at 0: row 3 reads 第 4 项 in the first column and 15 in the second.
            return c == 0 ? QStringLiteral("第 %1 项").arg(row + 1) : QString::number(row * 5);
        }
    } numbers;
    wheel->setDataSource(&numbers);
    wheel->setDelegate(&numbers);
    // Comes after the data source and delegate are set, because until then the wheel has no rows
    // to select from. Row 3 of column 0 is preselected without animation.
    wheel->selectRow(3, 0, false);
    // Takes over the wheel's frame, so that frame must be final by now. Created after the wheel
    // under the same parent, the skin is stacked above it.
    auto *skin = new IXPickerOverlayView(wheel->geometry(), v);
    skin->setHostPickerView(wheel);
}

// A sectioned list with an index, variable heights and swipe-to-delete.
class ListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    ListScreen()
    {
        setTitle(QStringLiteral("列表"));
        // Eight sections of six rows. A section stores only its letter and a row count, so rows
        // have no identity of their own: their text is worked out from their position.
        for (QChar c : QStringLiteral("ABCDEFGH"))
            m_sections.append({QString(c), 6});
    }
    void loadView() override
    {
        // The table itself becomes the screen's view. The screen acts as its data source and
        // delegate, so the table draws its content from m_sections through the methods below.
        m_table = new TableView(TableView::Style::Plain);
        m_table->setDataSource(this);
        m_table->setDelegate(this);
        m_table->setSectionIndexColor(QColor(0x00, 0x5b, 0xac));
        auto *footer = new Label(QStringLiteral("上拉加载更多数据"));
        footer->setTextAlignment(Qt::AlignHCenter);
        footer->resize(320, 44);
        m_table->setTableFooterView(footer);
        setView(m_table);
    }
    int numberOfSectionsInTableView(TableView *) override { return int(m_sections.size()); }
    // QList::value returns a default pair for an index out of range, so an unknown section has 0
    // rows and an empty title instead of failing.
    int tableViewNumberOfRowsInSection(TableView *, int s) override { return m_sections.value(s).second; }
    QString tableViewTitleForHeaderInSection(TableView *, int s) override { return m_sections.value(s).first; }
    QStringList sectionIndexTitlesForTableView(TableView *) override
    {
        // One letter per section in section order, so a position in the index is also the
        // section's number.
        QStringList t;
        for (const auto &s : std::as_const(m_sections))
            t.append(s.first);
        return t;
    }
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tv, const IndexPath &ip) override
    {
        // A cell that scrolled away may be handed back with its old content, so picture and both
        // texts are set again on either path. The accessory is the same in all rows and is set
        // only on creation.
        TableViewCell *cell = tv->dequeueReusableCellWithIdentifier(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("row"));
            cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        }
        // The hue moves 40 degrees per section: section 0 is 0 and section 7 is 280, so the eight
        // sections get different colours. The modulo keeps the hue in range if sections are added.
        cell->imageView()->setImage(swatch(QColor::fromHsv((ip.section * 40) % 360, 160, 220)));
        cell->textLabel()->setText(QStringLiteral("%1 行 %2").arg(m_sections[ip.section].first).arg(ip.row + 1));
        cell->detailTextLabel()->setText(ip.row % 2 ? QStringLiteral("向左滑动可删除") : QStringLiteral("点一下选中"));
        return cell;
    }
    qreal tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &ip) override { return ip.row == 0 ? 64 : 50; }
    bool tableViewCanEditRowAtIndexPath(TableView *, const IndexPath &) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tv, TableViewCell::EditingStyle, const IndexPath &ip) override
    {
        // The count goes down before the table is told, so that if the table asks for the number
        // of rows while deleting, the answer already fits. The reverse order would leave the two
        // disagreeing.
        m_sections[ip.section].second -= 1;
        tv->deleteRowsAtIndexPaths({ip});
    }
    void tableViewDidSelectRowAtIndexPath(TableView *tv, const IndexPath &ip) override
    {
        // Clears the selection at once, so the row does not stay highlighted after the tap.
        tv->deselectRowAtIndexPath(ip, true);
        Toast::showText(QStringLiteral("选中 %1 行 %2").arg(m_sections[ip.section].first).arg(ip.row + 1));
    }
    void scrollViewDidScroll(ScrollView *sv) override
    {
        // The offset is negative only while the list is pulled down past its top. An offset of -35
        // turns the title into 下拉 35; at 0 or above the normal title returns.
        setTitle(sv->contentOffset().y() < 0 ? QStringLiteral("下拉 %1").arg(-sv->contentOffset().y(), 0, 'f', 0)
                                             : QStringLiteral("列表"));
    }

private:
    TableView *m_table = nullptr;
    QList<QPair<QString, int>> m_sections;
};

void buildWeb(DemoScreen *, QWidget *v)
{
    auto *web = new WebEngineView(v);
    // The layout keeps the web view as large as the screen's view. The page text is built in, so
    // the demo needs no network.
    auto *layout = new QVBoxLayout(v);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web);
    web->loadHTMLString(QStringLiteral(
        "<html><head><meta name='viewport' content='width=device-width'><title>网页</title></head>"
        "<body style='font-family:sans-serif'><h3>网页视图</h3><p>本页由 QtWebEngine 显示。</p>"
        "<p><a href='tel:10086'>电话链接（由页面的委托决定是否打开）</a></p></body></html>"));
}

// Pull-to-refresh and load-more on a waterfall, a page view above it and a drawer at the edge.
class ScrollDemo : public QObject, public WaterFlowViewDatasource, public WaterFlowViewDelegate, public PageViewDatasource,
                   public PageViewDelegate
{
public:
    // Being a child of the view ties this object's life to the screen. It is source and delegate
    // for both scrolling views and supplies their content through the callbacks below.
    ScrollDemo(QWidget *v)
        : QObject(v)
    {
        // The screen's size below the bars (the view is not laid out yet).
        const int w = Geometry::deviceSize().width();
        const int h = Geometry::deviceSize().height() - Geometry::statusBarHeight - Geometry::navigationBarHeight;
        m_pages = new KZPageView(QRectF(0, 0, w, 120), v);
        // Source and delegate have to be set before reloadData, which gets the page count and the
        // pages through them.
        m_pages->setPageDatasource(this);
        m_pages->setPageDelegate(this);
        m_pages->reloadData();
        // Takes the height left under the 120 of the page view, so the two meet without
        // overlapping.
        m_wall = new KZWaterFlowView(QRectF(0, 120, w, h - 120), v);
        m_wall->setWaterFlowViewDatasource(this);
        m_wall->setWaterFlowViewDelegate(this);
        // The count is set before the wall is told that the refresh is done, the same order as in
        // waterFlowNeedMoreViews. The second argument is false because 24 is below the limit of
        // 60, so more can be loaded.
        m_count = 24;
        m_wall->refreshSuccessNoMoreData(true, false);

        auto *drawer = new QWidget;
        fill(drawer, QColor(0x00, 0x5b, 0xac));
        drawer->resize(160, 200);
        auto *tab = new Label(QStringLiteral("拉出"), drawer);
        tab->setTextColor(Qt::white);
        tab->setGeometry(4, 90, 30, 20);
        // The drawer is 160 wide and starts 36 from the right edge, so only its tab shows; the
        // label ends at 34 and fits in that strip. The slide distance is the hidden rest, 160 - 36
        // = 124. Change these numbers together.
        auto *slide = new KZSlideView(QRect(w - 36, 200, 160, 200), drawer, v);
        slide->setSlideDistance(124);
        slide->raise();
    }
    int pagesOfPageView() override { return 4; }
    QWidget *pageViewPageAtIndex(KZPageView *pv, int index) override
    {
        // The cast holds because this source hands out nothing but Labels. With no page to reuse
        // the result is null and a new one is made; text and colour are then set in both cases.
        auto *page = static_cast<Label *>(pv->dequeueReusablePage());
        if (!page)
            page = new Label;
        page->setText(QStringLiteral("第 %1 页（左右滑动）").arg(index + 1));
        page->setTextAlignment(Qt::AlignCenter);
        // Indexes 0 to 3 give hues 0, 70, 140 and 210. With more than five pages the hue would
        // pass 359 and need a modulo, as the wall's cells have.
        page->setBackgroundColor(QColor::fromHsv(index * 70, 60, 240));
        return page;
    }
    void pageViewNeedMorePages() override { Toast::showText(QStringLiteral("已是最后一页")); }
    int cellsOfWaterFlowView() override { return m_count; }
    KZWaterFlowCell *waterFlowViewCellAtIndex(KZWaterFlowView *view, int index) override
    {
        KZWaterFlowCell *cell = view->dequeueReusableCell();
        // A reused cell already contains the label added when it was created, so it is looked up
        // rather than added again; a second one would cover the first.
        Label *label = cell ? cell->findChild<Label *>() : nullptr;
        if (!cell) {
            cell = new KZWaterFlowCell(index);
            label = new Label(cell);
            label->setTextAlignment(Qt::AlignCenter);
        }
        label->setText(QString::number(index + 1));
        label->setBackgroundColor(QColor::fromHsv((index * 37) % 360, 50, 235));
        // Set on reuse too, since the cell may have served an index of another height. It uses the
        // same height function that the wall is told, so the label fills its cell.
        label->setGeometry(0, 0, int(view->imageWidth()), int(height(index)));
        return cell;
    }
    qreal waterFlowViewWidthHeightAtIndex(KZWaterFlowView *, qreal, int index) override { return height(index); }
    void waterFlowNeedMoreViews(bool refresh) override
    {
        // Loading is imitated by an 800 ms delay. The wall may be destroyed in that time; the
        // guarded pointer is then null and the callback does nothing.
        QPointer<KZWaterFlowView> wall(m_wall);
        ClockTimer::singleShot(800, this, [this, wall, refresh] {
            if (!wall)
                return;
            // Loading more goes 24, 36, 48, 60 and stops there, and at 60 the wall is told that no
            // more data follows. A refresh starts again at 24, which makes loading more possible
            // once more.
            m_count = refresh ? 24 : qMin(m_count + 12, 60);
            wall->refreshSuccessNoMoreData(true, m_count >= 60);
        });
    }
    void waterFlowViewDidSelectRowAtIndex(KZWaterFlowView *, int index) override
    {
        Toast::showText(QStringLiteral("选中第 %1 格").arg(index + 1));
    }

private:
    // Gives varied heights from 60 to 149 that depend only on the index: 0 gives 60, 1 gives 113,
    // 2 gives 76. They must stay repeatable, because the wall's layout and the label's size ask
    // separately.
    static qreal height(int index) { return 60 + (index * 53) % 90; }

    KZPageView *m_pages;
    KZWaterFlowView *m_wall;
    int m_count = 0;
};

void buildScrolling(DemoScreen *, QWidget *v)
{
    // No pointer is kept, as the view owns the object and deletes it.
    new ScrollDemo(v);
}

// The first screen: one row per demo.
// Every page beyond the toolkit's own, in index order.
QList<GalleryPage> extraPages()
{
    // The order matters: names() takes the row titles from this list and the tap handler picks the
    // page by the same position. The list is built anew on each call, so both rely on the same
    // order coming back.
    return sharedWidgetsPages() + sharedWidgetsPagesB() + auxiliaryWidgetsPages();
}

// Rows 0 to 6 are the pages made here and the extra pages follow. A new page of its own needs a
// title in names(), a case in the tap handler and a higher ownPages, all in the same position;
// otherwise rows open the wrong screen.
class IndexScreen : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    // Pages made here; the shared widgets' pages follow.
    static constexpr int ownPages = 7;

    IndexScreen() { setTitle(QStringLiteral("控件一览")); }
    // Lets the screenshot run in main walk through all rows without knowing the titles.
    int demoCount() const { return int(names().size()); }
    void loadView() override
    {
        auto *table = new TableView(TableView::Style::Grouped);
        table->setDataSource(this);
        table->setDelegate(this);
        setView(table);
    }
    int tableViewNumberOfRowsInSection(TableView *, int) override { return int(names().size()); }
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *, const IndexPath &ip) override
    {
        // Makes a new cell for each request instead of reusing one; the list is short and its rows
        // do not change.
        auto *cell = new TableViewCell;
        cell->textLabel()->setText(names().at(ip.row));
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView *tv, const IndexPath &ip) override
    {
        tv->deselectRowAtIndexPath(ip, true);
        ViewController *next = nullptr;
        switch (ip.row) {
        case 0: next = new DemoScreen(names().at(0), buildControls); break;
        case 1: next = new DemoScreen(names().at(1), buildText); break;
        case 2: next = new DemoScreen(names().at(2), buildPopups); break;
        case 3: next = new ListScreen; break;
        case 4: next = new DemoScreen(names().at(4), buildWeb); break;
        case 5: next = new DemoScreen(names().at(5), buildScrolling); break;
        case 6: next = createPicturesPage(names().at(6)); break;
        // Row 7 is the first extra page, at index 7 - 7 = 0. The screen is created only now, when
        // its row is tapped.
        default: next = extraPages().at(ip.row - ownPages).make(); break;
        }
        next->readyBackBarButtonItem();
        navigationController()->pushViewController(next, true);
    }

private:
    static QStringList names()
    {
        QStringList list{QStringLiteral("标签、按钮与开关"), QStringLiteral("输入框"), QStringLiteral("提示框、操作表与提示条"),
                         QStringLiteral("分组列表"), QStringLiteral("网页"), QStringLiteral("下拉刷新、瀑布流、翻页与抽屉"),
                         QStringLiteral("拉伸、动画与分段")};
        for (const GalleryPage &page : extraPages())
            list << page.name;
        return list;
    }
};

// Waits (at most 15 s) until the web view of `screen`, if it has one, has finished its page and
// shown it.
void waitForWebPage(ViewController *screen)
{
    // Returns at once for a null screen, a screen without a view, or a view with no web view
    // anywhere below it, so the caller can use it on any page.
    WebView *web = screen && screen->view() ? screen->view()->findChild<WebView *>() : nullptr;
    if (!web)
        return;
    // Runs a local event loop, since loading needs events to be processed. Whichever comes first
    // ends the wait: the finished signal or the timeout. The loop is the timers' context, so one
    // still pending is dropped when this function returns.
    QEventLoop loop;
    QObject::connect(web, &WebView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    // The engine paints the loaded page a moment later, in its own frames.
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// The checks that can stop the program come before the QApplication, so a bad option or settings
// file is reported without opening a window. After that it either saves the screenshots and
// returns or enters the normal event loop.
int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("velmor-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Every control of the screen toolkit in a phone-sized window."));
    parser.addHelpOption();
    const QCommandLineOption shotsOption(QStringLiteral("screenshots"),
                                         QStringLiteral("Save the index and every demo screen as PNG files in the folder and exit."),
                                         QStringLiteral("dir"));
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("Settings file (INI)."), QStringLiteral("file"));
    const QCommandLineOption rootOption(QStringLiteral("data-root"), QStringLiteral("Folder for caches and preferences."),
                                        QStringLiteral("dir"));
    parser.addOptions({shotsOption, configOption, rootOption});
    // What counts is whether a status is present, not its value: a status of 0 also ends the
    // program here.
    if (const std::optional<int> status = CommandLine::parse(parser, CommandLine::arguments(argc, argv)))
        return *status;
    AppSettings::instance().configure(parser.value(configOption), parser.value(rootOption));
    if (const QString problem = AppSettings::instance().configurationProblem(); !problem.isEmpty())
        return CommandLine::fail(problem);
    // Checked in advance because QApplication aborts the process if it cannot connect to a
    // display, which would leave no chance to report the problem this way.
    if (const QString problem = CommandLine::displayProblem(argc, argv); !problem.isEmpty())
        return CommandLine::fail(problem);
    // Has to stand before the QApplication, as Qt WebEngine depends on settings that only take
    // effect before the application object exists.
    WebEngineView::prepareProcess();

    QApplication app(argc, argv);
    // Declared after app, so it is destroyed first; widgets must not outlive the QApplication.
    AppWindow window;
    window.setWindowTitle(QStringLiteral("Velmor toolkit gallery"));
    auto *nav = new BaseUINavigationController(new IndexScreen, &window);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    // --screenshots DIR: saves the index and every demo screen as PNG files and quits.
    if (parser.isSet(shotsOption)) {
        const QDir dir(parser.value(shotsOption));
        // Grabs the window as it is at this moment. A failed write is reported here, and the
        // caller only has to return 1.
        auto save = [&](const QString &name) {
            if (window.grab().save(dir.filePath(name)))
                return true;
            CommandLine::fail(QStringLiteral("cannot write %1").arg(dir.filePath(name)));
            return false;
        };
        // The cast holds because the index is the root screen and nothing has been pushed yet.
        auto *index = static_cast<IndexScreen *>(nav->topViewController());
        if (!save(QStringLiteral("gallery-0.png")))
            return 1;
        for (int i = 0; i < index->demoCount(); ++i) {
            auto *table = static_cast<TableView *>(index->view());
            // Opens the page through the index's own tap handler, so the screenshots show what a
            // user's tap would open.
            table->tapRowAtIndexPath(IndexPath(0, i));
            QCoreApplication::processEvents();
            waitForWebPage(nav->topViewController());
            // Negative for the index's own pages, which have no prepare step; row 7 becomes 0, the
            // first extra page.
            const int shared = i - IndexScreen::ownPages;
            const auto prepare = shared >= 0 ? extraPages().at(shared).prepareScreenshot : nullptr;
            // The prepare step may hand back a function that reverts its changes. It may also be
            // empty, hence the test before the call.
            const std::function<void()> undo = prepare ? prepare(nav->topViewController()) : nullptr;
            QCoreApplication::processEvents();
            // The result is kept rather than acted on at once, so that the undo step runs even
            // when saving failed. Row i goes to picture i + 1, as number 0 is the index.
            const bool saved = save(QStringLiteral("gallery-%1.png").arg(i + 1));
            if (undo)
                undo();
            if (!saved)
                return 1;
            // Without animation, so the index is on top again before the next row is tapped.
            nav->popViewController(false);
        }
        return 0;
    }
    return app.exec();
}
