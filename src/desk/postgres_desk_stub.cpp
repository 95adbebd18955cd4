// Stands in for the PostgreSQL store until it is built: a server desk is refused plainly.
#include "desk/stores.h"

namespace {

const char* const notBuilt = "this build has no PostgreSQL desk";

}  // namespace

std::unique_ptr<Desk> openPostgresDesk(const std::string&, DeskResult& result) {
    result = DeskResult::failure(notBuilt);
    return nullptr;
}

DeskResult initPostgresDesk(const std::string&) { return DeskResult::failure(notBuilt); }
