// The PostgreSQL desk's URI (postgresql://[user[:password]@]host[:port]/dbname[?...], as
// libpq reads it) as the program may show it: never with its password.
#pragma once

#include <string>
#include <string_view>

// The URI without a password: neither the one in the user part
// (postgresql://zed:secret@host/desk → postgresql://zed@host/desk) nor a password= in the
// query (under any spelling libpq would read as that key, "pass%77ord" too).
std::string deskUriWithoutPassword(std::string_view uri);

// `message` with each password the URI holds (as written and as decoded) replaced by "***":
// a message of the client library may quote the part of a URI it could not read.
std::string withoutPasswordsOf(std::string_view uri, std::string message);
