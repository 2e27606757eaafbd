// Tells tests/with-desktop.sh when a GoogleTest program's tests are over.
#include "tests/support/end_of_tests.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class EndOfTestsListener : public ::testing::EmptyTestEventListener {
public:
    explicit EndOfTestsListener(const char* path) : m_path(path) {}

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        const int fd = open(m_path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            close(fd);
    }

private:
    const char* m_path;
};

} // namespace

void ReportEndOfTests()
{
    const char* path = std::getenv("WITH_DESKTOP_TESTS_DONE");
    if (path == nullptr || *path == '\0')
        return;
    // GoogleTest owns the listeners it is given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndOfTestsListener(path));
}
