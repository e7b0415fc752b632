/*
 * Fills a table row for one expense: the type code is looked up in ExpenseCategories for both icon
 * and name, and the cost goes into a right-aligned label used as the accessory view. setUp runs
 * once from the constructor, so that label exists before setHistoryInfo writes to it.
 */
#include "VehicleHisTableCell.h"

#include "ExpenseCategories.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "Label.h"

using namespace Qt::StringLiterals;

VehicleHisTableCell::VehicleHisTableCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setUp();
}

void VehicleHisTableCell::setUp()
{
    const QColor grey = Fenwold::Color::colorWithHexString(u"#585858"_s);
    m_rightView = new ::Label;
    m_rightView->resize(100, 20);
    m_rightView->setTextColor(grey);
    m_rightView->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccessoryView(m_rightView);
    textLabel()->setTextColor(grey);
}

void VehicleHisTableCell::setHistoryInfo(const VehicleHistory &history)
{
    imageView()->setImage(getImageByType(history.type));
    textLabel()->setText(getCatagoryNameByType(history.type));
    m_rightView->setText(u"-%1"_s.arg(history.cost));
}

QPixmap VehicleHisTableCell::getImageByType(int type)
{
    const QImage image = Fenwold::Image::imageNamed(ExpenseCategories::forCode(type).icon);
    // A category whose icon cannot be loaded gives an empty pixmap, and the scaling is skipped.
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(Fenwold::Image::scaledToSize(image, QSizeF(30, 30)));
}

QString VehicleHisTableCell::getCatagoryNameByType(int type)
{
    return ExpenseCategories::forCode(type).name;
}
