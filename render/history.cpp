// The history of visited pages: one entry per visit, each naming its path
// once for all visits of it.
#include "render/screen.h"

namespace {

// The index of `full` in `paths`, added at the end when it is new. A
// magazine has a few hundred pages and anchors at most, and a visit costs a
// page load, so a plain search is enough.
int32_t path_id(std::vector<std::string>& paths, const std::string& full) {
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == full) return int32_t(i);
    paths.push_back(full);
    return int32_t(paths.size() - 1);
}

}  // namespace

void Screen::record_visit(const std::string& full) {
    if (!history.empty() && current_visit >= 0 && history_path(size_t(current_visit)) == full) return;
    history.resize(size_t(current_visit + 2));
    if (current_visit >= 0) history[size_t(current_visit)].position = scroll_pos;
    ++current_visit;
    history[size_t(current_visit)].path_id = path_id(visited_paths, full);
    history[size_t(current_visit)].position = 0.0f;
}

bool Screen::step_history(int32_t step, std::string& path, float& position) {
    int64_t next = int64_t(current_visit) + step;
    if (current_visit < 0 || next < 0 || next >= int64_t(history.size())) return false;
    history[size_t(current_visit)].position = scroll_pos;
    current_visit = int32_t(next);
    path = history_path(size_t(current_visit));
    position = history[size_t(current_visit)].position;
    return true;
}

void Screen::restore_history(const std::vector<HistoryEntry>& entries, int32_t index) {
    history = entries;
    current_visit = index;
}
