// scripts/test's verdict: the counting it does over a ctest run, fed the
// output of a real ctest run of a small project with a passing, a skipped
// and a failing test.
#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using fixtures::shellQuote;

TEST(TestScript, TheVerdictCountsSkippedTestsApart) {
    fixtures::TestFolder folder("test-script");
    const std::string root = folder.path();
    std::ofstream(root + "/CMakeLists.txt") << R"(cmake_minimum_required(VERSION 3.16)
project(verdict NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "exit 0")
add_test(NAME passes2 COMMAND sh -c "exit 0")
add_test(NAME skips COMMAND sh -c "exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME fails COMMAND sh -c "exit 1")
)";
    const std::string cmake = CORVALA_CMAKE_COMMAND;
    const std::string ctest = (fs::path(cmake).parent_path() / "ctest").string();
    auto configured = fixtures::runCommand(shellQuote(cmake) + " -S " + shellQuote(root) + " -B " +
                                           shellQuote(root + "/build"));
    ASSERT_EQ(configured.exitCode, 0) << configured.output;
    fs::create_directory(root + "/logs");
    // ctest as the script runs it, its output kept as the script keeps it.
    fixtures::runCommand(shellQuote(ctest) + " --test-dir " + shellQuote(root + "/build") +
                         " --output-on-failure -j 2 >" + shellQuote(root + "/logs/ctest") +
                         " 2>&1");

    // The script's counters, its counting functions and its verdict line,
    // run on that log (its steps themselves build and test the whole
    // project); a log without a count line is one failure.
    const std::string script = shellQuote(std::string(CORVALA_SOURCE_DIR) + "/scripts/test");
    auto r = fixtures::runCommand(
        "cd " + shellQuote(root) +
        " && sed -n -e '/^PASSED=0/,/^FAILED=0/p' -e '/^count() {/,/^}/p' "
        "-e '/^ctest_counts() {/,/^}/p' " +
        script + " >counting.sh && grep '^echo \"\\$PASSED passed' " + script +
        " >verdict.sh && sh -c 'LOGS=logs; . ./counting.sh; ctest_counts ctest; "
        "ctest_counts nolog 2>/dev/null; . ./verdict.sh'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "2 passed, 1 skipped, 2 failed\n");
}
