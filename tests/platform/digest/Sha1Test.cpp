#include "platform/digest/Sha1.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(Sha1, KnownDigestsWhetherFedWholeOrInPieces) {
    struct Case {
        std::string input;
        const char* digest;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {std::string(1'000'000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // What git names these files' blobs: the header with the size and a zero byte, then the content.
        {"blob 0\0"s, "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391"},
        {"blob 12\0hello world\n"s, "3b18e512dba79e4c8300dd08aeb37f8e728b8dad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 8));
        EXPECT_EQ(Sha1::hexOf(c.input), c.digest);
        Sha1 hasher;
        for (std::size_t at = 0; at < c.input.size(); at += 4099) {
            hasher.update(std::string_view(c.input).substr(at, 4099));
        }
        EXPECT_EQ(Sha1::hex(hasher.finish()), c.digest);
        // A finished hasher starts again from nothing.
        hasher.update("abc");
        EXPECT_EQ(Sha1::hex(hasher.finish()), cases[1].digest);
    }
}

} // namespace
} // namespace orrinel
