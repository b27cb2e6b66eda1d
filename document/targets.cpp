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

int32_t get_target(const Screen& screen, int32_t id, Target& out) {
    if (id <= 0 || id > int32_t(screen.targets.size())) return 1;
    out = screen.targets[size_t(id - 1)];
    return 0;
}

// The cell storage stays allocated; freed targets keep address and text so
// that add_target can give an address its old id back.
void clear_page(Screen& screen) {
    screen.chars.clear();
    for (Picture& picture : screen.pictures) picture.release();
    for (Target& target : screen.targets)
        if (target.kind != TARGET_BUTTON) target.kind = TARGET_FREE;
}
