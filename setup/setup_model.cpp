// The setup dialog's lists, selections, warnings and collected values.
#include "setup/setup_model.h"

#include "base/text.h"
#include "platform/files.h"

#include <algorithm>

namespace {

// Turns stored settings and the contents of the current directory into the state the setup dialog
// works on, and turns that state back into settings. open_setup_state fills and sorts each list
// before it selects in it, because selections are plain indexes, with -1 for none; stored names
// that match nothing leave a warning in the state. collect_setup_settings later reads the same
// state. Names are compared through upper_char throughout, so sorting and searching agree on case.
bool equal_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper_char(a[i]) != upper_char(b[i])) return false;
    return true;
}

// When one name begins the other, the shorter comes first: "data" before "data2". find_by_prefix
// gains from this, as a full match is met before longer names that merely begin the same way.
bool less_ignoring_case(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        unsigned char x = upper_char(a[i]);
        unsigned char y = upper_char(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Names that differ only in case fall back to byte order, "Night" before "night". Without this
    // they would count as equal, and std::sort does not keep equal elements in any set order.
    return a < b;
}

// The entry to select for a stored name, adding a warning when a stored
// name matches nothing. An empty stored name (no settings yet) selects
// `preferred` when the list holds it, else the first entry.
int select_stored_name(const std::vector<std::string>& names, const std::string& stored,
                       const std::string& preferred, const char* caption, const char* text,
                       SetupDialogState& state) {
    // This has to come before the prefix search: an empty prefix matches every entry, so
    // `preferred` would never be looked at.
    if (stored.empty()) {
        for (size_t i = 0; i < names.size(); ++i)
            if (!preferred.empty() && equal_ignoring_case(names[i], preferred)) return int(i);
        return names.empty() ? -1 : 0;
    }
    int index = find_by_prefix(names, stored);
    if (index >= 0) return index;
    state.warnings.push_back({caption, text});
    return names.empty() ? -1 : 0;
}

void open_screen_list(const std::string& width, SetupDialogState& state) {
    state.screen_sizes.assign(SETUP_SCREEN_SIZES, SETUP_SCREEN_SIZES + SETUP_SCREEN_SIZE_COUNT);
    state.screen_text = width;
    state.screen_index = -1;
    if (width.empty()) return;
    for (size_t i = 0; i < state.screen_sizes.size(); ++i)
        if (equal_ignoring_case(state.screen_sizes[i], width)) state.screen_index = int(i);
    // A width that is not offered becomes an extra entry: "720" is added after the five fixed
    // sizes, at index 5. An empty width returned earlier, with no selection and empty text.
    if (state.screen_index < 0) {
        state.screen_sizes.push_back(width);
        state.screen_index = int(state.screen_sizes.size()) - 1;
    }
    state.screen_text = state.screen_sizes[size_t(state.screen_index)];
}

const std::string& selected(const std::vector<std::string>& names, int index) {
    // The result is a reference, so the empty name must outlive the call; a static does. Otherwise
    // the reference points into `names` and is valid only as long as that list is unchanged.
    static const std::string none;
    return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : none;
}

}  // namespace

void sort_names(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), less_ignoring_case); }

std::vector<std::string> list_skin_files() {
    std::vector<std::string> names;
    for (const std::string& name : list_files_with_suffix(SETUP_SKINS_DIRECTORY, SETUP_SKIN_SUFFIX))
        if (is_storable_name(name)) names.push_back(name);
    sort_names(names);
    return names;
}

std::vector<std::string> list_data_directories() {
    std::vector<std::string> names;
    // The listing gives bare names relative to the current directory, so the program must already
    // have entered the magazine folder.
    for (const std::string& name : list_subdirectories("."))
        if (is_storable_name(name) && file_exists(name + "/" + SETUP_INDEX_PAGE)) names.push_back(name);
    sort_names(names);
    return names;
}

int find_by_prefix(const std::vector<std::string>& names, const std::string& prefix) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].size() >= prefix.size() && equal_ignoring_case(names[i].substr(0, prefix.size()), prefix))
            return int(i);
    return -1;
}

SetupDialogState open_setup_state(const SetupSettings& settings) {
    SetupDialogState state;
    state.skins = list_skin_files();
    // The skin is selected before the data directory, so its warning comes first when both are
    // missing. The data list is given no preferred name and falls to its first entry.
    state.skin_index = select_stored_name(state.skins, settings.skin_file, Settings{}.skin_file,
                                          SETUP_SKIN_WARNING_CAPTION, SETUP_SKIN_WARNING_TEXT, state);
    open_screen_list(settings.screen_width, state);
    state.checks[SETUP_CHECK_FULLSCREEN] = settings.fullscreen;
    state.checks[SETUP_CHECK_TRUE_COLOR] = !settings.no_true_color;
    state.checks[SETUP_CHECK_SOUND] = !settings.no_sound;
    state.checks[SETUP_CHECK_EFFECTS] = !settings.no_effects;
    state.checks[SETUP_CHECK_PLAY_ALL] = settings.play_all_modules;
    set_default_checked(state, settings.use_skin_size);
    state.data_dirs = list_data_directories();
    state.data_dir_index = select_stored_name(state.data_dirs, settings.data_dir, "", SETUP_DATA_WARNING_CAPTION,
                                              SETUP_DATA_WARNING_TEXT, state);
    return state;
}

void set_default_checked(SetupDialogState& state, bool checked) {
    // The two fields are set together here to stay opposites; setting the check box alone would
    // leave the screen box in the wrong state.
    state.checks[SETUP_CHECK_DEFAULT] = checked;
    state.screen_enabled = !checked;
}

SetupSettings collect_setup_settings(const SetupDialogState& state) {
    SetupSettings settings;
    settings.use_skin_size = state.checks[SETUP_CHECK_DEFAULT];
    settings.fullscreen = state.checks[SETUP_CHECK_FULLSCREEN];
    // These three undo the inversion made in open_setup_state: a stored no_sound of true opens as
    // an unchecked box and is collected as true again.
    settings.no_true_color = !state.checks[SETUP_CHECK_TRUE_COLOR];
    settings.no_sound = !state.checks[SETUP_CHECK_SOUND];
    settings.no_effects = !state.checks[SETUP_CHECK_EFFECTS];
    settings.play_all_modules = state.checks[SETUP_CHECK_PLAY_ALL];
    settings.skin_file = selected(state.skins, state.skin_index);
    // The width comes from the text, not from screen_index, so whatever changes the selection must
    // update screen_text too. It is collected even while "Default" disables the box.
    settings.screen_width = state.screen_text;
    settings.data_dir = selected(state.data_dirs, state.data_dir_index);
    return settings;
}
