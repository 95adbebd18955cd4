#include "platform/loaded_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A table of two functions of the C maths library, which every run has on this platform,
// and one more that no library has, for the case of an older library.
struct MathsLibrary {
    double (*cos)(double);
    double (*sqrt)(double);
    double (*newer)(double);
};

constexpr const char* mathsName = "libm.so.6";

void bindMaths(MathsLibrary& lib, LibrarySymbols& symbols) {
    symbols.bind("cos", lib.cos);
    symbols.bind("sqrt", lib.sqrt);
}

void bindMathsAndNewer(MathsLibrary& lib, LibrarySymbols& symbols) {
    bindMaths(lib, symbols);
    symbols.bind("qc_no_such_function", lib.newer);
    symbols.bind("qc_nor_this_one", lib.newer);
}

// How a layer refuses a library that has every function but is older than its calls need.
const char* tooOldForUs(const MathsLibrary&) { return "exact rounding"; }

TEST(LoadedLibraryTest, TheTableIsBoundFromTheLibraryOnce) {
    LoadedLibrary<MathsLibrary> maths(mathsName, "the maths library", bindMaths);
    EXPECT_EQ(maths.latest(), nullptr);
    const MathsLibrary* lib = maths.load();
    ASSERT_NE(lib, nullptr) << maths.problem();
    EXPECT_EQ(maths.problem(), "");
    EXPECT_EQ(lib->cos(0.0), 1.0);
    EXPECT_EQ(lib->sqrt(16.0), 4.0);
    EXPECT_EQ(maths.load(), lib);
    EXPECT_EQ(maths.latest(), lib);
}

TEST(LoadedLibraryTest, ALibraryThatCannotBeUsedIsNamedWithItsReason) {
    struct Case {
        const char* name;
        const char* library;
        LoadedLibrary<MathsLibrary>::Bind bind;
        LoadedLibrary<MathsLibrary>::Lacking lacking;
        std::string problem;
    };
    const Case cases[] = {
        {"not there", "libqc-no-such-maths.so.1", bindMaths, nullptr,
         "the maths library (libqc-no-such-maths.so.1) is not installed"},
        {"a function missing: the first one named", mathsName, bindMathsAndNewer, nullptr,
         "the maths library (libm.so.6) is too old (it has no qc_no_such_function)"},
        {"every function, but too old", mathsName, bindMaths, tooOldForUs,
         "the maths library (libm.so.6) is too old (it has no exact rounding)"},
        {"a function missing is said before the version", mathsName, bindMathsAndNewer, tooOldForUs,
         "the maths library (libm.so.6) is too old (it has no qc_no_such_function)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedLibrary<MathsLibrary> maths(c.library, "the maths library", c.bind, c.lacking);
        EXPECT_EQ(maths.load(), nullptr);
        EXPECT_EQ(maths.problem(), c.problem);
        EXPECT_EQ(maths.latest(), nullptr);
        // Once: the answer stays until a test asks for another try.
        EXPECT_EQ(maths.load(), nullptr);
    }
}

// The test seam: another library by name, then the SONAME again; what was handed out before
// stays usable by whoever holds it.
TEST(LoadedLibraryTest, ATryByAnotherNameKeepsEveryTableHandedOut) {
    LoadedLibrary<MathsLibrary> maths(mathsName, "the maths library", bindMaths);
    const MathsLibrary* first = maths.load();
    ASSERT_NE(first, nullptr);

    maths.retryAs("libqc-no-such-maths.so.1");
    EXPECT_EQ(maths.problem(), "");
    EXPECT_EQ(maths.load(), nullptr);
    EXPECT_EQ(maths.problem(), "the maths library (libqc-no-such-maths.so.1) is not installed");
    EXPECT_EQ(maths.latest(), first);
    EXPECT_EQ(first->cos(0.0), 1.0);

    maths.retryAs(nullptr);
    const MathsLibrary* again = maths.load();
    ASSERT_NE(again, nullptr) << maths.problem();
    EXPECT_EQ(maths.problem(), "");
    EXPECT_EQ(maths.latest(), again);
    EXPECT_EQ(first->sqrt(9.0), 3.0);
}

}  // namespace
