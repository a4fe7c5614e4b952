/*
 * Checks UniqueResource with test traits whose handles are ints, with 0 owning nothing, and whose
 * Close records each handle in g_closed and sets the last system error to 99. The tests cover
 * moves, move assignment, Reset, destruction, a failing explicit Close and Receive, and compare
 * the order of recorded closes and the last error seen afterwards. SetUp clears the shared
 * globals, so each test starts with no closes recorded and with closes that succeed.
 */
#include "classlib/unique_resource.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The thread's last error as the platform keeps it.
void SetLastSystemError(unsigned long error)
{
#ifdef _WIN32
    SetLastError(error);
#else
    errno = static_cast<int>(error);
#endif
}

unsigned long LastSystemError()
{
#ifdef _WIN32
    return GetLastError();
#else
    return static_cast<unsigned long>(errno);
#endif
}

// Handles are small numbers; 0 owns nothing. Every close is recorded, and each
// one disturbs the last error as a real close may.
std::vector<int> g_closed;
// Lets a test make Close report failure; SetUp sets it back to true.
bool g_closeSucceeds = true;

struct TestTraits {
    using Handle = int;
    static Handle Invalid() noexcept { return 0; }
    static bool Close(Handle handle) noexcept
    {
        g_closed.push_back(handle);
        // Overwrites the last error, so a test can tell whether the caller put the earlier value
        // back.
        SetLastSystemError(99);
        return g_closeSucceeds;
    }
};
using TestResource = UniqueResource<TestTraits>;

class UniqueResourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_closed.clear();
        g_closeSucceeds = true;
    }
};

TEST_F(UniqueResourceTest, ClosesEachHandleOnceWhereverItWasMoved)
{
    {
        TestResource first(1);
        TestResource second(std::move(first));
        EXPECT_FALSE(first.IsValid());
        TestResource third(3);
        third = std::move(second);  // 3 is given back here, 1 moves on
        EXPECT_EQ(g_closed, std::vector<int>{3});
        EXPECT_EQ(third.Get(), 1);
    }
    // The moved-from first and second own nothing, so leaving the scope closes only handle 1, and
    // only once.
    EXPECT_EQ(g_closed, (std::vector<int>{3, 1}));
}

TEST_F(UniqueResourceTest, ResetAndDestructionKeepTheLastError)
{
    TestResource resource(1);
    SetLastSystemError(5);
    // Reset closes handle 1, and that close sets the error to 99; reading 5 afterwards shows the
    // error was kept across the close.
    resource.Reset(2);
    EXPECT_EQ(LastSystemError(), 5u);
    {
        const TestResource other(7);
        SetLastSystemError(6);
    }
    EXPECT_EQ(LastSystemError(), 6u);
    EXPECT_EQ(g_closed, (std::vector<int>{1, 7}));
}

TEST_F(UniqueResourceTest, CloseTellsWhetherClosingSucceededAndOwnsNothingAfter)
{
    TestResource resource(4);
    g_closeSucceeds = false;
    EXPECT_FALSE(resource.Close());
    EXPECT_EQ(LastSystemError(), 99u) << "the error is the close's own";
    EXPECT_FALSE(resource.IsValid());
    EXPECT_TRUE(resource.Close()) << "nothing left to close";
    EXPECT_EQ(g_closed, std::vector<int>{4});
}

TEST_F(UniqueResourceTest, ReceiveGivesBackTheOldHandleFirst)
{
    TestResource resource(8);
    *resource.Receive() = 9;
    // Handle 8 was closed before Receive gave out the slot that 9 was then written into.
    EXPECT_EQ(g_closed, std::vector<int>{8});
    EXPECT_EQ(resource.Get(), 9);
}

}  // namespace
