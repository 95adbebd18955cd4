// The desk's cases, run against every store: each store's test file gives a factory of
// fresh desks and instantiates the suite with it.
//
//   INSTANTIATE_TEST_SUITE_P(Sqlite, DeskStoreTest, testing::Values(&sqliteDeskFactory),
//                            deskFactoryName);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk/desk.h"

struct DeskStoreFactory {
    std::string name;  // a test name part: letters and digits
    // A new, empty desk (initDesk done); its `where`. Empty with `skip` set when the store
    // cannot be tested here (no server given).
    std::function<std::string(std::string& skip)> freshDesk;
    // Runs SQL straight on the desk, outside the store (ages a lease, checks a table).
    std::function<DeskResult(const std::string& where, const std::string& sql)> execute;
    // Removes what freshDesk made.
    std::function<void(const std::string& where)> discard;
};

std::string deskFactoryName(const testing::TestParamInfo<const DeskStoreFactory*>& info);

class DeskStoreTest : public testing::TestWithParam<const DeskStoreFactory*> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The desk opened afresh, as another run would (null fails the test).
    std::unique_ptr<Desk> reopen();
    DeskResult execute(const std::string& sql) { return GetParam()->execute(where, sql); }

    std::string where;
    std::unique_ptr<Desk> desk;
};

// Helpers of every desk test file.

// A name with a number: "R7". (GCC 12 warns wrongly about "R" + std::to_string(i).)
std::string numbered(std::string prefix, int number);

// A file of the volume X.ZIP, as a listing gives it (and as a test read it, with a CRC-32).
DeskFile deskFile(const std::string& name, int64_t size,
                  std::optional<uint32_t> crc = std::nullopt);

// The reviews listed, in order, as "NAME@finishedAt".
std::vector<std::string> listed(Desk& desk, const DeskListQuery& query);

// SQL run on an SQLite desk's file with SQLite itself, outside the store; `rows` gets each
// row's first column.
DeskResult runSqliteSql(const std::string& path, const std::string& sql,
                        std::vector<std::string>* rows = nullptr);
