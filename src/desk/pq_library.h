// libpq, PostgreSQL's client library, loaded when a desk on a server is first used, not when
// the program starts: it brings TLS, GSSAPI and LDAP libraries with it, which a run with an
// SQLite desk or none never needs. <libpq-fe.h> still declares what is called, so each
// pointer has the type of the function it stands for.
//
//   const PqLibrary* lib = loadPqLibrary();
//   if (!lib) return DeskResult::failure(pqLibraryProblem());
//   PGconn* conn = lib->connectdbParams(keywords, values, 1);
#pragma once

#include <libpq-fe.h>

#include <string>

// Every function the PostgreSQL store calls, named as the library names it without its "PQ"
// prefix. This one list makes the table's members, their binding and the names looked up,
// so a function cannot be used without being bound.
#define QC_PQ_FUNCTIONS(F) \
    F(libVersion)          \
    F(connectdbParams)     \
    F(finish)              \
    F(status)              \
    F(transactionStatus)   \
    F(errorMessage)        \
    F(parameterStatus)     \
    F(setNoticeProcessor)  \
    F(execParams)          \
    F(resultStatus)        \
    F(resultErrorField)    \
    F(clear)               \
    F(ntuples)             \
    F(cmdTuples)           \
    F(getvalue)            \
    F(getlength)           \
    F(getisnull)           \
    F(unescapeBytea)       \
    F(freemem)

struct PqLibrary {
#define QC_PQ_MEMBER(name) decltype(&::PQ##name) name;
    QC_PQ_FUNCTIONS(QC_PQ_MEMBER)
#undef QC_PQ_MEMBER
};

// The library's SONAME: the ABI these declarations describe.
inline constexpr const char* pqLibraryName = "libpq.so.5";

// The oldest library with every connection parameter the store sets (tcp_user_timeout).
inline constexpr int oldestPqVersion = 120000;

// Loads the library on the first call (once; every later call gives the same answer) and
// returns its functions, or nullptr when it cannot be loaded. Thread-safe. The library is
// never unloaded.
const PqLibrary* loadPqLibrary();

// Why loadPqLibrary() gave nullptr, as words a desk's failure line can end with ("the
// PostgreSQL client library (libpq.so.5) is not installed"); empty when it loaded or was
// not tried.
std::string pqLibraryProblem();
