// The target table shared by the page's links and the skin's buttons, and
// emptying a page before the next one is parsed.
#include "document/document.h"
#include "render/screen.h"

// The same address finds its old entry (also a freed one), so a page that
// links twice to one address uses one id, and a page loaded again gets its
// old ids back. A button's entry is found only by another button: a page
// linking to "B_END" gets an entry of its own and cannot change the button.
int32_t add_target(Screen& screen, int32_t kind, const std::string& address, const std::string& text) {
    std::vector<Target>& targets = screen.targets;
    for (size_t k = 0; k < targets.size(); ++k) {
        Target& entry = targets[k];
        if (entry.address != address) continue;
        if (entry.kind == TARGET_BUTTON && kind != TARGET_BUTTON) continue;
        entry.kind = kind;
        entry.text = text;
        return int32_t(k + 1);
    }
    for (size_t k = 0; k < targets.size(); ++k) {
        if (targets[k].kind != TARGET_FREE) continue;
        targets[k].kind = kind;
        targets[k].address = address;
        targets[k].text = text;
        return int32_t(k + 1);
    }
    // Ids are one byte and 255 marks the scroll thumb.
    if (int32_t(targets.size()) >= TARGET_MAX_ID) return 0;
    targets.push_back(Target{kind, address, text});
    return int32_t(targets.size());
}

TargetIndex index_targets(const Screen& screen) {
    TargetIndex index;
    for (size_t k = 0; k < screen.targets.size(); ++k)
        if (screen.targets[k].kind != TARGET_BUTTON) index.entry.emplace(screen.targets[k].address, int32_t(k));
    return index;
}

namespace {

// Entry k is about to get another address: its old one now finds the next
// entry holding it, if any (only a table written by hand holds an address
// twice outside the buttons).
void forget_address(TargetIndex& index, const std::vector<Target>& targets, size_t k) {
    auto found = index.entry.find(targets[k].address);
    if (found == index.entry.end() || found->second != int32_t(k)) return;
    for (size_t j = k + 1; j < targets.size(); ++j) {
        if (targets[j].kind != TARGET_BUTTON && targets[j].address == targets[k].address) {
            found->second = int32_t(j);
            return;
        }
    }
    index.entry.erase(found);
}

}  // namespace

// The steps of the search above: the address's entry, else the first free
// entry, else a new one. Entries only leave the free state while a page is
// parsed, so the first free one is found by moving free_from forward.
int32_t add_target(Screen& screen, int32_t kind, const std::string& address, const std::string& text,
                   TargetIndex& index) {
    if (kind == TARGET_BUTTON) {
        int32_t id = add_target(screen, kind, address, text);
        index = index_targets(screen);
        return id;
    }
    std::vector<Target>& targets = screen.targets;
    auto found = index.entry.find(address);
    if (found != index.entry.end()) {
        Target& entry = targets[size_t(found->second)];
        entry.kind = kind;
        entry.text = text;
        return found->second + 1;
    }
    while (index.free_from < targets.size() && targets[index.free_from].kind != TARGET_FREE) ++index.free_from;
    size_t k = index.free_from;
    if (k < targets.size()) {
        forget_address(index, targets, k);
        targets[k] = Target{kind, address, text};
    } else {
        if (int32_t(targets.size()) >= TARGET_MAX_ID) return 0;
        targets.push_back(Target{kind, address, text});
    }
    index.entry.emplace(address, int32_t(k));
    return int32_t(k + 1);
}

int32_t get_target(const Screen& screen, int32_t id, Target& out) {
    if (id <= 0 || id > int32_t(screen.targets.size())) return 1;
    out = screen.targets[size_t(id - 1)];
    return 0;
}

// The cell storage stays allocated; freed targets keep address and text so
// that add_target can give an address its old id back.
void clear_page(Screen& screen) {
    screen.clear_cells();
    for (Picture& picture : screen.pictures) picture.release();
    for (Target& target : screen.targets)
        if (target.kind != TARGET_BUTTON) target.kind = TARGET_FREE;
}
