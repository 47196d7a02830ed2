// Libraries opened at their first use: the table binds every function or says which one is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/LateLibrary.h"

namespace {

#define PROCESS_FUNCTIONS(X) X(getpid)
struct Process {
    STITCHLOFT_LATE_TABLE(PROCESS_FUNCTIONS)
};

// A table whose second function no library has.
struct ProcessAndMore {
    pid_t (*getpid)() = nullptr;
    int (*missing)() = nullptr;
    void bind(platform::LateBinder& b) {
        b(getpid, "getpid");
        b(missing, "stitchloft_no_such_function");
    }
};

}  // namespace

TEST(LateLibrary, ReasonNamesTheMissingLibraryOrFunction) {
    auto none = platform::loadLate<Process>("libstitchloft-none.so.0", "Thing");
    EXPECT_EQ(none.table(), nullptr);
    EXPECT_EQ(none.error.rfind("Thing cannot be loaded: ", 0), 0u) << none.error;
    EXPECT_NE(none.error.find("libstitchloft-none.so.0"), std::string::npos) << "the system's reason follows";

    auto partial = platform::loadLate<ProcessAndMore>("libc.so.6", "libc");
    EXPECT_EQ(partial.table(), nullptr);
    EXPECT_EQ(partial.error, "libc has no stitchloft_no_such_function");
    EXPECT_EQ(partial.functions.getpid, nullptr) << "a half-bound table is never handed out";
}

TEST(LateLibrary, BindsEachFunctionOnceForTheProcess) {
    std::string why = "stale";
    const Process* p = platform::lateLibrary<Process>("libc.so.6", "libc", why);
    ASSERT_NE(p, nullptr) << why;
    EXPECT_TRUE(why.empty());
    EXPECT_EQ(p->getpid(), ::getpid());
    // Later calls give the first answer without opening anything again.
    EXPECT_EQ(platform::lateLibrary<Process>("libstitchloft-none.so.0", "Thing", why), p);
    EXPECT_TRUE(why.empty());
}
