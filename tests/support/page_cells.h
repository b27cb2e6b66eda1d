// The colour and link of one cell, read from the page's runs: the run that
// holds cell i, or the empty look (colour 0, no link) before every run.
#pragma once

#include <cstdint>

#include "base/page_model.h"

inline CellRun cell_look(const Page& page, int32_t i) {
    int32_t run = page.cell_run_of(i);
    return run < 0 ? CellRun{} : page.cell_runs[size_t(run)];
}
