#include "app/edit_option.h"

#include <string_view>

EditRequest editRequest(int argc, const char* const* argv, std::string& file, std::string& reason) {
    if (argc < 2 || argv[1] == nullptr || std::string_view(argv[1]) != "--edit") {
        return EditRequest::none;
    }
    // The form takes its archive name from the file: an archive argument has no place here.
    if (argc < 3 || argv[2] == nullptr) {
        reason = "--edit needs the FILE to open, a report or a draft";
        return EditRequest::refused;
    }
    if (argc > 3) {
        reason =
            "--edit takes one FILE and nothing after it (the form takes its archive "
            "name from the file)";
        return EditRequest::refused;
    }
    file = argv[2];
    return EditRequest::edit;
}
