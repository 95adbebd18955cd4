// Where the report goes and under which name: the two facts both the review run and the
// draft's save need, kept apart from either so neither has to include the other.
#pragma once

#include <string>

#include "platform/locale_encoding.h"

// Whether the report written to fd shows on a terminal, and so goes in the locale's
// encoding; a file or a pipe gets the code page bytes that readers of reports expect.
bool reportShowsOnTerminal(int fd);

// Answers the report file's name in the form the file system expects: the locale's
// encoding, so an accented letter typed in the zip field shows as that letter.
std::string fileSystemName(const std::string& name, LocaleEncoding encoding);
