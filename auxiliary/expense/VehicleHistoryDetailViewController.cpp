/*
 * Shows one expense record from top to bottom: date, category row, optional place and remark. The
 * constructor copies the record, which comes from a caller or from the JSON argument of the screen
 * registry, and viewDidLoad then has setUp build the views from it. setUp places everything by a
 * running y, so the position of each block depends on the blocks above it.
 */
#include "VehicleHistoryDetailViewController.h"

#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "ImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "ScreenRegistry.h"
#include "TextView.h"
#include "VehicleHisTableCell.h"

using namespace Qt::StringLiterals;

namespace {

// Registry argument "history": the record's JSON map.
const bool velmorScreen_VehicleHistoryDetailViewController = [] {
    // Runs while static objects are initialised; the bool exists just to give this call a place to
    // run.
    ScreenRegistry::registerScreen(u"VehicleHistoryDetailViewController"_s, {u"history"_s},
                                   [](const QVariantMap &arguments) {
        return new VehicleHistoryDetailViewController(
            ModelMapper::fromJson<VehicleHistory>(ScreenRegistry::objectArgument(arguments.value(u"history"_s))));
    });
    return true;
}();

QWidget *rule(QWidget *parent, int y, int width)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("rule"));
    line->setGeometry(10, y, width - 20, 1);
    Fenwold::View::setBackgroundColor(line, QColor(0xdc, 0xdc, 0xdc));
    return line;
}

} // namespace

VehicleHistoryDetailViewController::VehicleHistoryDetailViewController(const VehicleHistory &history, QObject *parent)
    : BaseViewController(parent)
    , m_history(history)
{
}

VehicleHistoryDetailViewController *VehicleHistoryDetailViewController::initWithHistoryInfo(const VehicleHistory &history)
{
    return new VehicleHistoryDetailViewController(history);
}

void VehicleHistoryDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setUp();
}

void VehicleHistoryDetailViewController::setUp()
{
    setTitle(u"详情"_s);
    QWidget *v = view();
    Fenwold::View::setBackgroundColor(v, Qt::white);
    const int width = v->width();
    const QColor grey = Fenwold::Color::colorWithHexString(u"#a8a8a8"_s);

    m_dateLabel = new ::Label(v);
    m_dateLabel->setGeometry(10, 10, width - 20, 20);
    QFont small = m_dateLabel->font();
    small.setPixelSize(12);
    m_dateLabel->setFont(small);
    m_dateLabel->setTextColor(grey);
    // The first ten characters are the day: "2024-03-05 14:20" gives 03月05日 and the weekday. Text
    // that does not parse leaves the label empty, but its space stays reserved.
    const QDate day = QDate::fromString(m_history.handleDate.left(10), u"yyyy-MM-dd"_s);
    if (day.isValid())
        m_dateLabel->setText(u"%1月%2日  %3"_s.arg(day.month(), 2, 10, QChar(u'0'))
                                 .arg(day.day(), 2, 10, QChar(u'0'))
                                 .arg(Fenwold::Date::weekName(QDateTime(day, QTime(0, 0)))));
    // QRect::bottom() is y + height - 1, hence the + 1: 29 + 1 + 10 puts the first rule at 40.
    int y = m_dateLabel->geometry().bottom() + 1 + 10;
    rule(v, y, width);

    m_cell = new VehicleHisTableCell(u"identifier"_s, v);
    m_cell->setGeometry(0, y + 1, width, 44); // directly below the rule, not over it
    y += 1;
    m_cell->setBackgroundColor(Qt::white);
    QFont amountFont = m_cell->rightView()->font();
    amountFont.setPixelSize(14);
    m_cell->rightView()->setFont(amountFont);
    m_cell->setHistoryInfo(m_history);
    m_cell->show();
    // With the first rule at 40 the row covers 41 to 84, and the next rule lies at 85.
    y += 44;
    rule(v, y, width);

    QFont normal = m_dateLabel->font();
    normal.setPixelSize(14);
    // Without an address m_addressLabel stays null and y stays at 85, so the remark starts at 95.
    // With one, the row covers 95 to 124, a rule follows at 135 and the remark starts at 145.
    if (!Fenwold::String::isStringEmptyOrBlank(m_history.address)) {
        auto *row = new QWidget(v);
        row->setGeometry(0, y + 10, width, 30);
        auto *pin = new ImageView(Fenwold::Image::pixmapNamed(u"account_icon_location"_s), row);
        pin->setGeometry(10, 5, 20, 20);
        m_addressLabel = new ::Label(row);
        m_addressLabel->setGeometry(40, 0, qMax(0, width - 10 - 40), 30);
        m_addressLabel->setFont(normal);
        m_addressLabel->setTextColor(grey);
        m_addressLabel->setAdjustsFontSizeToFitWidth(true);
        m_addressLabel->setText(m_history.address);
        y = row->geometry().bottom() + 1 + 10;
        rule(v, y, width);
    }

    m_remark = new TextView(v);
    const int top = y + 10;
    const int bottom = visibleHeight();
    // On a very low screen the remaining height would be negative; qMax stops it at 0.
    m_remark->setGeometry(10, top, width - 20, qMax(0, bottom - top));
    m_remark->setEditable(false);
    m_remark->setFont(normal);
    m_remark->setTextColor(grey);
    m_remark->setText(m_history.content);
    m_remark->show();
}
