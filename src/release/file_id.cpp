#include "release/file_id.h"

bool isFileIdName(std::string_view, bool& inRoot) {
    inRoot = false;
    return false;
}

FileId parseFileId(std::string_view) { return {}; }

std::string fileIdDescription(const FileId&, int) { return {}; }
