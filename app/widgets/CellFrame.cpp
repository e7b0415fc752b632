/*
 * Picks the top or bottom frame picture by the row's place in its section and gives the cell both
 * forms with the same caps; a null cell is ignored.
 */
#include "CellFrame.h"

#include "FenwoldImage.h"
#include "TableViewCell.h"

using namespace Qt::StringLiterals;

namespace CellFrame {

void apply(TableViewCell *cell, bool lastRow)
{
    if (!cell)
        return;
    const QString name = lastRow ? u"cell_frame_bottom"_s : u"cell_frame_top"_s;
    cell->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(name), leftCap, topCap));
    cell->setSelectedBackgroundImage(
        Fenwold::Image::stretchable(Fenwold::Image::imageNamed(name + u"_selected"_s), leftCap, topCap));
}

} // namespace CellFrame
