// Entry point of the console test executables: every test runs in a private home.
#include <gtest/gtest.h>

#include "tests/support/data_home.h"
#include "tests/support/end_of_tests.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ReportEndOfTests();
    // Whatever a test or the code under test writes below HOME or an XDG
    // directory lands in a fresh temporary tree, never in a real user's.
    UserDataHome home;
    return RUN_ALL_TESTS();
}
