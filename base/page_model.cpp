// The page's cell runs: starting a run, and finding the run of a cell.
#include "base/page_model.h"

#include <algorithm>

// A run that no cell has reached yet is replaced, so that a colour or link
// changed twice between two cells ("<b><font color=1></b>x") leaves one run,
// and a run never repeats the colour and link of the run before it.
void Page::start_cell_run(uint32_t colour, uint8_t target) {
    int32_t here = int32_t(chars.size());
    if (!cell_runs.empty() && cell_runs.back().first == here) cell_runs.pop_back();
    if (!cell_runs.empty() && cell_runs.back().colour == colour && cell_runs.back().target == target) return;
    cell_runs.push_back(CellRun{here, colour, target});
}

// The last run whose first cell is at or before i.
int32_t Page::cell_run_of(int32_t i) const {
    auto after = std::upper_bound(cell_runs.begin(), cell_runs.end(), i,
                                  [](int32_t cell, const CellRun& run) { return cell < run.first; });
    return int32_t(after - cell_runs.begin()) - 1;
}
