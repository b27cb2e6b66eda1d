// The target table shared by the page's links and the skin's buttons.
#include "render/screen.h"

// The same address finds its old entry (also a freed one), so a page that
// links twice to one address uses one id, and a page loaded again gets its
// old ids back. A button's entry is found only by another button: a page
// linking to "B_END" gets an entry of its own and cannot change the button.
int32_t add_target(std::vector<Target>& targets, int32_t kind, const std::string& address, const std::string& text) {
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

namespace {

constexpr uint32_t FNV_OFFSET_BASIS = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;
constexpr size_t INDEX_MIN_SLOTS = 16;

// FNV-1a: every byte changes the low bits the slot is taken from.
uint32_t address_hash(std::string_view address) {
    uint32_t hash = FNV_OFFSET_BASIS;
    for (char c : address) hash = (hash ^ uint8_t(c)) * FNV_PRIME;
    return hash;
}

void place(TargetIndex& index, uint32_t hash, size_t k) {
    size_t mask = index.slots.size() - 1;
    size_t s = hash & mask;
    while (index.slots[s] != 0) s = (s + 1) & mask;
    index.slots[s] = int32_t(k + 1);
}

// The lowest entry that is no button and holds the address, or -1.
int32_t find_entry(const TargetIndex& index, const std::vector<Target>& targets, std::string_view address,
                   uint32_t hash) {
    int32_t found = -1;
    size_t mask = index.slots.size() - 1;
    for (size_t s = hash & mask; index.slots[s] != 0; s = (s + 1) & mask) {
        int32_t k = index.slots[s] - 1;
        const Target& entry = targets[size_t(k)];
        if (entry.kind != TARGET_BUTTON && entry.address == address && (found < 0 || k < found)) found = k;
    }
    return found;
}

}  // namespace

// A slot for every entry and for each address add_target can give an entry
// while the index is valid: each free entry takes one once, and new entries
// one each up to TARGET_MAX_ID. Twice that many slots keep at most half in
// use, so every probe ends at an empty slot soon.
TargetIndex index_targets(const std::vector<Target>& targets) {
    TargetIndex index;
    size_t entries = targets.size();
    size_t room = entries + (entries > size_t(TARGET_MAX_ID) ? entries : size_t(TARGET_MAX_ID));
    size_t slots = INDEX_MIN_SLOTS;
    while (slots < 2 * room) slots *= 2;
    index.slots.assign(slots, 0);
    for (size_t k = 0; k < entries; ++k)
        if (targets[k].kind != TARGET_BUTTON) place(index, address_hash(targets[k].address), k);
    return index;
}

// The steps of the search above: the address's entry, else the first free
// entry, else a new one. Entries only leave the free state while a page is
// parsed, so the first free one is found by moving free_from forward.
int32_t add_target(std::vector<Target>& targets, int32_t kind, std::string_view address, std::string_view text,
                   TargetIndex& index) {
    if (kind == TARGET_BUTTON) {
        int32_t id = add_target(targets, kind, std::string(address), std::string(text));
        index = index_targets(targets);
        return id;
    }
    if (index.slots.empty()) index = index_targets(targets);  // made by default, not by index_targets
    uint32_t hash = address_hash(address);
    int32_t found = find_entry(index, targets, address, hash);
    if (found >= 0) {
        Target& entry = targets[size_t(found)];
        entry.kind = kind;
        entry.text.assign(text.data(), text.size());
        return found + 1;
    }
    while (index.free_from < targets.size() && targets[index.free_from].kind != TARGET_FREE) ++index.free_from;
    size_t k = index.free_from;
    if (k == targets.size()) {
        if (int32_t(targets.size()) >= TARGET_MAX_ID) return 0;
        targets.reserve(size_t(TARGET_MAX_ID));  // the page's links in one allocation
        targets.emplace_back();
    }
    Target& entry = targets[k];
    entry.kind = kind;
    entry.address.assign(address.data(), address.size());
    entry.text.assign(text.data(), text.size());
    place(index, hash, k);
    return int32_t(k + 1);
}

int32_t Screen::add_target(int32_t kind, const std::string& address, const std::string& text) {
    return ::add_target(target_table, kind, address, text);
}

int32_t Screen::add_target(int32_t kind, std::string_view address, std::string_view text, TargetIndex& index) {
    return ::add_target(target_table, kind, address, text, index);
}

TargetIndex Screen::index_targets() const { return ::index_targets(target_table); }

int32_t Screen::get_target(int32_t id, Target& out) const {
    if (id <= 0 || id > int32_t(target_table.size())) return 1;
    out = target_table[size_t(id - 1)];
    return 0;
}

// Freed targets keep address and text so that add_target can give an
// address its old id back.
void Screen::free_page_targets() {
    for (Target& target : target_table)
        if (target.kind != TARGET_BUTTON) target.kind = TARGET_FREE;
}
