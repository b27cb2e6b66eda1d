// The setup dialog over FLTK 1.3: the window "Setup" with its two lists, the
// editable screen box, six check boxes, two group frames and the buttons.
//
// Positions are given in dialog units and converted here: one horizontal
// unit is 1.5 pixels, one vertical unit 1.625 pixels, truncated, so the
// dialog of 142 x 151 units is 213 x 245 pixels. A drop-down list is placed
// with its closed height (SETUP_CLOSED_LIST_HEIGHT units); its open list is
// sized by the toolkit.
//
// Contents
//   geometry       units to pixels, fonts
//   widgets        labels, group frames, lists, check boxes
//   callbacks      "Default", "OK", "Abbrechen", close box and Escape
//   run            display, warnings, the loop
#include "platform/setup_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/exit_codes.h"

namespace {

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

constexpr int SETUP_DIALOG_WIDTH = 142;
constexpr int SETUP_DIALOG_HEIGHT = 151;
constexpr int SETUP_CLOSED_LIST_HEIGHT = 12;
constexpr int SETUP_FONT_SIZE = 10;

// 1 unit = 1.5 px:  5 -> 7, 130 -> 195.
int px_x(int units) { return units * 3 / 2; }
// 1 unit = 1.625 px: 131 -> 212, 14 -> 22.
int px_y(int units) { return units * 13 / 8; }

struct UnitRect {
    int left, top, width, height;
};

// ---------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------

// The dialog's widgets and the menus they show; the menus must outlive them.
struct SetupView {
    SetupDialogState* state = nullptr;
    SetupDialogResult result = SETUP_DIALOG_CANCEL;
    Fl_Double_Window* window = nullptr;
    Fl_Choice* skins = nullptr;
    Fl_Input_Choice* screen = nullptr;
    Fl_Choice* data_dirs = nullptr;
    Fl_Check_Button* checks[SETUP_CHECK_COUNT] = {};
    std::vector<std::string> skin_labels, screen_labels, data_dir_labels;
    std::vector<Fl_Menu_Item> skin_menu, screen_menu, data_dir_menu;
};

template <typename Widget>
Widget* place(UnitRect r, const char* text = nullptr) {
    Widget* widget = new Widget(px_x(r.left), px_y(r.top), px_x(r.width), px_y(r.height), text);
    widget->labelsize(SETUP_FONT_SIZE);
    return widget;
}

void add_label(UnitRect r, const char* text) {
    Fl_Box* label = place<Fl_Box>(r, text);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

// A group frame: an engraved rectangle whose top line runs through the
// middle of its label, which sits on the dialog's background near the left.
void add_group_frame(UnitRect r, const char* text) {
    const int label_height = SETUP_FONT_SIZE + 2;
    const int top = px_y(r.top) + label_height / 2;
    new Fl_Box(FL_ENGRAVED_FRAME, px_x(r.left), top, px_x(r.width),
                               px_y(r.top + r.height) - top, nullptr);
    int text_width = 0, text_height = 0;
    fl_font(FL_HELVETICA, SETUP_FONT_SIZE);
    fl_measure(text, text_width, text_height, 0);
    Fl_Box* label = new Fl_Box(FL_FLAT_BOX, px_x(r.left) + 6, px_y(r.top), text_width + 4, label_height, text);
    label->labelsize(SETUP_FONT_SIZE);
    label->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
}

// A menu label shown as written: "&" and "@" are markup in FLTK labels.
std::string literal_label(const std::string& name) {
    std::string label;
    for (char c : name) {
        if (c == '&' || c == '@') label += c;
        label += c;
    }
    return label;
}

// Fills `menu` with one item per label and the closing empty item.
void build_menu(const std::vector<std::string>& labels, std::vector<Fl_Menu_Item>& menu) {
    menu.assign(labels.size() + 1, Fl_Menu_Item{});
    for (size_t i = 0; i < labels.size(); ++i) {
        menu[i].text = labels[i].c_str();
        menu[i].labelsize_ = SETUP_FONT_SIZE;
    }
}

Fl_Choice* add_list(UnitRect r, const std::vector<std::string>& names, int index,
                    std::vector<std::string>& labels, std::vector<Fl_Menu_Item>& menu) {
    Fl_Choice* list = place<Fl_Choice>(r);
    list->textsize(SETUP_FONT_SIZE);
    labels.clear();
    for (const std::string& name : names) labels.push_back(literal_label(name));
    build_menu(labels, menu);
    list->menu(menu.data());
    if (index >= 0 && size_t(index) < names.size()) list->value(index);
    return list;
}

// The screen box's entries are decimal numbers (offered sizes and the width
// as read from the file), so their labels need no escaping; picking one
// copies its label into the text field.
Fl_Input_Choice* add_screen_box(UnitRect r, SetupView& view) {
    const SetupDialogState& state = *view.state;
    Fl_Input_Choice* box = place<Fl_Input_Choice>(r);
    box->textsize(SETUP_FONT_SIZE);
    view.screen_labels = state.screen_sizes;
    build_menu(view.screen_labels, view.screen_menu);
    box->menubutton()->menu(view.screen_menu.data());
    if (state.screen_index >= 0 && size_t(state.screen_index) < state.screen_sizes.size())
        box->menubutton()->value(state.screen_index);
    box->value(state.screen_text.c_str());
    if (!state.screen_enabled) box->deactivate();
    return box;
}

Fl_Check_Button* add_check(UnitRect r, const char* text, bool checked) {
    Fl_Check_Button* check = place<Fl_Check_Button>(r, text);
    check->value(checked ? 1 : 0);
    return check;
}

// ---------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------

void on_default(Fl_Widget* widget, void* data) {
    SetupView& view = *static_cast<SetupView*>(data);
    bool checked = static_cast<Fl_Check_Button*>(widget)->value() != 0;
    view.state->screen_enabled = !checked;
    if (checked) view.screen->deactivate();
    else view.screen->activate();
}

void on_ok(Fl_Widget*, void* data) {
    SetupView& view = *static_cast<SetupView*>(data);
    SetupDialogState& state = *view.state;
    state.skin_index = view.skins->value();
    state.data_dir_index = view.data_dirs->value();
    state.screen_text = view.screen->value() ? view.screen->value() : "";
    for (int i = 0; i < SETUP_CHECK_COUNT; ++i) state.checks[i] = view.checks[i]->value() != 0;
    view.result = SETUP_DIALOG_OK;
    view.window->hide();
}

// "Abbrechen", the close box and Escape: the dialog ends without saving.
void on_cancel(Fl_Widget*, void* data) {
    SetupView& view = *static_cast<SetupView*>(data);
    view.result = SETUP_DIALOG_CANCEL;
    view.window->hide();
}

// The controls in the order of the dialog template, which is also the order
// Tab moves through them.
void build_controls(SetupView& view) {
    const SetupDialogState& state = *view.state;
    place<Fl_Return_Button>({5, 131, 50, 14}, "OK")->callback(on_ok, &view);
    place<Fl_Button>({85, 131, 50, 14}, "Abbrechen")->callback(on_cancel, &view);
    add_label({10, 32, 15, 8}, "Skin");
    view.skins = add_list({30, 30, 100, SETUP_CLOSED_LIST_HEIGHT}, state.skins, state.skin_index,
                          view.skin_labels, view.skin_menu);
    view.screen = add_screen_box({35, 45, 50, SETUP_CLOSED_LIST_HEIGHT}, view);
    add_label({10, 47, 24, 8}, "Screen");
    view.checks[SETUP_CHECK_DEFAULT] = add_check({90, 47, 39, 10}, "Default", state.checks[SETUP_CHECK_DEFAULT]);
    view.checks[SETUP_CHECK_DEFAULT]->callback(on_default, &view);
    view.checks[SETUP_CHECK_FULLSCREEN] =
        add_check({10, 60, 48, 10}, "Fullscreen", state.checks[SETUP_CHECK_FULLSCREEN]);
    view.data_dirs = add_list({55, 5, 80, SETUP_CLOSED_LIST_HEIGHT}, state.data_dirs, state.data_dir_index,
                              view.data_dir_labels, view.data_dir_menu);
    add_label({5, 5, 46, 8}, "Data Directory");
    add_group_frame({5, 81, 130, 44}, "FX");
    view.checks[SETUP_CHECK_TRUE_COLOR] =
        add_check({10, 95, 65, 8}, "32Bit TrueColor", state.checks[SETUP_CHECK_TRUE_COLOR]);
    view.checks[SETUP_CHECK_SOUND] = add_check({10, 110, 58, 8}, "Sound System", state.checks[SETUP_CHECK_SOUND]);
    view.checks[SETUP_CHECK_EFFECTS] = add_check({80, 95, 50, 8}, "Special FX", state.checks[SETUP_CHECK_EFFECTS]);
    add_group_frame({5, 20, 130, 55}, "Skin");
    view.checks[SETUP_CHECK_PLAY_ALL] =
        add_check({60, 60, 66, 10}, "Play all modules", state.checks[SETUP_CHECK_PLAY_ALL]);
}

// ---------------------------------------------------------------------------
// Run
// ---------------------------------------------------------------------------

// The toolkit ends the process through this on a lost display connection;
// the program's exit code stays 0.
void on_fatal(const char*, ...) {
    std::fputs("Error: the display connection failed\n", stderr);
    std::exit(EXIT_OK);
}

bool open_display() {
    if (fl_display) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    fl_open_display(display);
    return true;
}

void show_box(const char* caption, const char* text, Fl_Color icon_color) {
    fl_close = "OK";
    fl_message_icon()->color(icon_color);
    fl_message_title(caption);
    fl_alert("%s", text);
}

}  // namespace

SetupDialogResult run_setup_dialog(SetupDialogState& state) {
    Fl::fatal = on_fatal;
    if (!open_display()) return SETUP_DIALOG_NO_WINDOW;
    FL_NORMAL_SIZE = SETUP_FONT_SIZE;
    auto view = std::make_unique<SetupView>();
    view->state = &state;
    view->window = new Fl_Double_Window(px_x(SETUP_DIALOG_WIDTH), px_y(SETUP_DIALOG_HEIGHT), "Setup");
    build_controls(*view);
    view->window->end();
    view->window->callback(on_cancel, view.get());
    for (const SetupDialogWarning& warning : state.warnings)
        show_box(warning.caption.c_str(), warning.text.c_str(), FL_YELLOW);
    view->window->show();
    Fl::run();
    SetupDialogResult result = view->result;
    delete view->window;
    return result;
}

void show_setup_error(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (fl_display) show_box(caption, text, FL_RED);
}
