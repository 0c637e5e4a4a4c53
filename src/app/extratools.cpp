#include "app/extratools.h"

namespace talvex {

namespace {

// The free stretches of the toolbar: 202..362, 426..474 and 538..618. The
// first holds five buttons side by side; the task commands share one button
// with a menu, since no stretch has room for two more.
const ExtraToolSpot kSpots[] = {
    {ExtraTool::Undo, 202, "UndoButton", ":/toolbar/undo.svg"},
    {ExtraTool::Redo, 234, "RedoButton", ":/toolbar/redo.svg"},
    {ExtraTool::Check, 266, "CheckButton", ":/toolbar/check.svg"},
    {ExtraTool::Import, 298, "ImportButton", ":/toolbar/import.svg"},
    {ExtraTool::Task, 330, "TaskButton", ":/toolbar/task.svg"},
    {ExtraTool::Simulate, 434, "SimulateButton", ":/toolbar/simulate.svg"},
    {ExtraTool::Export, 546, "ExportButton", ":/toolbar/export.svg"},
    {ExtraTool::Print, 578, "PrintButton", ":/toolbar/print.svg"},
};

} // namespace

const ExtraToolSpot& ExtraToolSpotOf(ExtraTool tool)
{
    for (const ExtraToolSpot& spot : kSpots) {
        if (spot.tool == tool)
            return spot;
    }
    return kSpots[0];
}

} // namespace talvex
