#include "platform/files/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace orrinel::platform {
namespace {

static_assert(!std::is_copy_constructible_v<FileDescriptor> && !std::is_copy_assignable_v<FileDescriptor>);
static_assert(std::is_nothrow_move_constructible_v<FileDescriptor> &&
              std::is_nothrow_move_assignable_v<FileDescriptor>);

int openNull() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptor, OnlyTheLastOwnerClosesAfterAMove) {
    std::optional<FileDescriptor> moved;
    int number = -1;
    {
        FileDescriptor owner(openNull());
        number = owner.get();
        moved.emplace(std::move(owner));
        EXPECT_FALSE(owner.isOpen());
        EXPECT_EQ(owner.get(), -1);
    }
    EXPECT_TRUE(isOpen(number)) << "the moved-from owner closed the descriptor";
    EXPECT_EQ(moved->get(), number);
    moved.reset();
    EXPECT_FALSE(isOpen(number));
}

TEST(FileDescriptor, MoveAssignmentClosesWhatTheTargetHeld) {
    FileDescriptor target(openNull());
    FileDescriptor source(openNull());
    const int replaced = target.get();
    const int kept = source.get();
    target = std::move(source);
    EXPECT_FALSE(isOpen(replaced));
    EXPECT_TRUE(isOpen(kept));
    EXPECT_EQ(target.get(), kept);
    EXPECT_FALSE(source.isOpen());

    // Assigning an owner to itself keeps the descriptor open.
    FileDescriptor& alias = target;
    target = std::move(alias);
    EXPECT_TRUE(isOpen(kept));
    EXPECT_EQ(target.get(), kept);
}

TEST(FileDescriptor, ReleaseGivesUpOwnershipWithoutClosing) {
    int number = -1;
    {
        FileDescriptor owner(openNull());
        number = owner.release();
        EXPECT_FALSE(owner);
    }
    EXPECT_TRUE(isOpen(number));
    ::close(number);
}

TEST(FileDescriptor, ResetClosesTheOldDescriptorAndTakesTheNewOne) {
    FileDescriptor owner(openNull());
    const int first = owner.get();
    const int second = openNull();
    owner.reset(second);
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
    EXPECT_EQ(owner.get(), second);
    owner.reset();
    EXPECT_FALSE(isOpen(second));
    EXPECT_FALSE(owner);
}

TEST(FileDescriptor, CloseReportsItsOwnResultAndLeavesNothingToCloseAgain) {
    FileDescriptor owner(openNull());
    const int number = owner.get();
    EXPECT_EQ(owner.close(), 0);
    EXPECT_FALSE(isOpen(number));
    EXPECT_FALSE(owner);
    EXPECT_EQ(owner.close(), 0) << "an empty owner has nothing to close";

    // A number that was never open: the failure of close() comes back to the caller.
    const int unused = openNull();
    ::close(unused);
    FileDescriptor stale(unused);
    EXPECT_EQ(stale.close(), -1);
}

} // namespace
} // namespace orrinel::platform
