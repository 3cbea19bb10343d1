#include "core/model/RenamedFiles.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

FileIdentity identity(int n) {
    return FileIdentity{"h1-" + std::to_string(n), "vol"};
}

std::vector<RenamedFiles::Key> keysOf(std::initializer_list<int> numbers) {
    std::vector<RenamedFiles::Key> keys;
    for (const int n : numbers) {
        keys.push_back(RenamedFiles::keyOf(identity(n)));
    }
    return keys;
}

TEST(RenamedFiles, KeepsTheNewestUpToItsCapacity) {
    RenamedFiles renamed(3);
    for (int n = 1; n <= 4; ++n) {
        renamed.insert(identity(n));
    }
    EXPECT_FALSE(renamed.contains(identity(1)));
    EXPECT_TRUE(renamed.contains(identity(4)));
    EXPECT_EQ(renamed.keys(), keysOf({2, 3, 4}));

    // Renamed again: newest again, so the next one to go is another.
    renamed.insert(identity(2));
    renamed.insert(identity(5));
    EXPECT_EQ(renamed.keys(), keysOf({4, 2, 5}));
    EXPECT_FALSE(renamed.contains(identity(3)));
    EXPECT_TRUE(renamed.contains(identity(2)));
    // The same file on another volume is another file, and the texts cannot trade bytes between them.
    EXPECT_FALSE(renamed.contains(FileIdentity{"h1-5", "other"}));
    EXPECT_FALSE(renamed.contains(FileIdentity{"h1-5v", "ol"}));
}

// Many identities at once end as they would one by one: renamed again, newest again; past the capacity, the
// oldest go.
TEST(RenamedFiles, ManyAtOnceEndAsOneByOne) {
    struct Case {
        std::size_t capacity;
        std::vector<int> before;
        std::vector<int> added;
    };
    const std::vector<Case> cases = {
        {5, {1, 2}, {3, 4}},   {3, {1, 2, 3}, {4, 2, 5}},    {3, {}, {1, 2, 1, 3, 4, 1}},
        {4, {1, 2, 3, 4}, {}}, {2, {1}, {2, 3, 4, 5, 6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.added));
        RenamedFiles oneByOne(c.capacity);
        RenamedFiles atOnce(c.capacity);
        std::vector<FileIdentity> added;
        for (const int n : c.before) {
            oneByOne.insert(identity(n));
            atOnce.insert(identity(n));
        }
        for (const int n : c.added) {
            oneByOne.insert(identity(n));
            added.push_back(identity(n));
        }
        atOnce.insert(added);
        EXPECT_EQ(atOnce.keys(), oneByOne.keys());
        for (int n = 0; n <= 6; ++n) {
            EXPECT_EQ(atOnce.contains(identity(n)), oneByOne.contains(identity(n))) << n;
        }
    }
}

// The digests are stored: they must stay what they are from one version to the next. These were worked out
// apart from the code (FNV-1a, 128 bits, over the eight-byte little-endian length and the bytes of each
// text).
TEST(RenamedFiles, TheDigestOfAnIdentityIsFixed) {
    EXPECT_EQ(RenamedFiles::keyOf(identity(7)),
              (RenamedFiles::Key{0x2d952c3d88eac7daull, 0x3fddac68dc6c6d5eull}));
    EXPECT_EQ(RenamedFiles::keyOf(identity(3)),
              (RenamedFiles::Key{0x9794310bd9b198d1ull, 0x87545c870b3aff22ull}));
}

TEST(RenamedFiles, TextRoundTripsAndReadsTolerantly) {
    RenamedFiles renamed;
    renamed.insert(identity(7));
    renamed.insert(identity(3));
    const auto text = renamed.toJsonText();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"keys":"2d952c3d88eac7da3fddac68dc6c6d5e9794310bd9b198d187545c870b3aff22"})");
    EXPECT_EQ(RenamedFiles::fromJsonText(*text), renamed);
    // Read into a smaller capacity, the oldest go.
    EXPECT_EQ(RenamedFiles::fromJsonText(*text, 1)->keys(), keysOf({3}));

    // The earlier form, written before the digests, still reads as the same record.
    const auto earlier = RenamedFiles::fromJsonText(R"({"identities":[{"fileID":"h1-7","volumeID":"vol"},)"
                                                    R"({"fileID":"h1-3","volumeID":"vol"}]})");
    EXPECT_EQ(earlier, renamed);

    const auto tolerant = RenamedFiles::fromJsonText(
        R"({"identities":[{"fileID":"a","volumeID":"v"},{"fileID":1},"x"],"later":true})");
    ASSERT_TRUE(tolerant);
    EXPECT_EQ(tolerant->keys(), std::vector{RenamedFiles::keyOf(FileIdentity{"a", "v"})});
    // A stretch of the digits that is no key is skipped; a short tail is no key either.
    const auto damaged = RenamedFiles::fromJsonText(
        R"({"keys":"2d952c3d88eac7da3fddac68dc6c6d5eXX94310bd9b198d187545c870b3aff229794310bd9b198d187545c870b3aff22ab"})");
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->keys(), keysOf({7, 3}));
    for (const char* bad : {"", "[]", "{}", R"({"identities":{}})", R"({"keys":7})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RenamedFiles::fromJsonText(bad), std::nullopt);
    }
}

} // namespace
} // namespace orrinel
