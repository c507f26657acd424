#pragma once

namespace quillon::ui {

class DifferenceMarks;
class FrmHexView;
class MapBar;

// How the views show the last compare's ranges, hooked in from outside so
// that neither window knows of compares.

// Paints the marks over the bar, in its upper quarter, after the bar has
// painted itself, and repaints it when they change.
void DrawDifferencesOn(DifferenceMarks& marks, MapBar& bar);
// F8 and Shift+F8 in the window go to the next and previous range from the
// selected byte (or the top row without a selection).
void StepDifferencesWith(DifferenceMarks& marks, FrmHexView& view);

} // namespace quillon::ui
