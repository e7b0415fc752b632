#pragma once

class TableViewCell;

// The framed look of list rows: the pictures "cell_frame_top" for a row followed by another in
// its section and "cell_frame_bottom" for the last one, with their "_selected" forms as the
// pressed background, stretched with a left cap of 25 and a top cap of 10.
namespace CellFrame {

constexpr int leftCap = 25;
constexpr int topCap = 10;

// Gives the cell its normal and pressed backgrounds.
void apply(TableViewCell *cell, bool lastRow);

} // namespace CellFrame
