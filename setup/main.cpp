// The setup program: reads "zinbrel.ini", shows the dialog, writes the file
// on "OK". Ends with exit code 0 in every case.
#include "base/exit_codes.h"
#include "config/settings.h"
#include "platform/setup_dialog.h"
#include "setup/setup_model.h"

int main() {
    SetupSettings stored;
    read_setup_settings(stored);
    SetupDialogState state = open_setup_state(stored);
    SetupDialogResult result = run_setup_dialog(state);
    if (result == SETUP_DIALOG_NO_WINDOW) show_setup_error("Error", "Can't create window");
    // A file that cannot be written is not reported; the dialog has closed.
    if (result == SETUP_DIALOG_OK) write_settings(collect_setup_settings(state));
    return EXIT_OK;
}
