// Test support: a table of cases, each row its name, what goes in and what should come out,
// run by one loop that names the failing row. For the tests of every layer.
#pragma once

#include <gtest/gtest.h>

template <typename In, typename Out>
struct TestCase {
    const char* name;
    In input;
    Out expected;
};

// Expects f(row.input) to be row.expected, row by row.
template <typename Cases, typename F>
void expectResultsMatch(const Cases& cases, F&& f) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f(c.input), c.expected);
    }
}
