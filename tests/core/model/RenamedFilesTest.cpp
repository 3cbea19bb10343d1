#include "core/model/RenamedFiles.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

FileIdentity identity(int n) {
    return FileIdentity{"h1-" + std::to_string(n), "vol"};
}

TEST(RenamedFiles, KeepsTheNewestUpToItsCapacity) {
    RenamedFiles renamed(3);
    for (int n = 1; n <= 4; ++n) {
        renamed.insert(identity(n));
    }
    EXPECT_FALSE(renamed.contains(identity(1)));
    EXPECT_TRUE(renamed.contains(identity(4)));
    EXPECT_EQ(renamed.identities(), (std::vector<FileIdentity>{identity(2), identity(3), identity(4)}));

    // Renamed again: newest again, so the next one to go is another.
    renamed.insert(identity(2));
    renamed.insert(identity(5));
    EXPECT_EQ(renamed.identities(), (std::vector<FileIdentity>{identity(4), identity(2), identity(5)}));
    // The same file on another volume is another file.
    EXPECT_FALSE(renamed.contains(FileIdentity{"h1-5", "other"}));
}

TEST(RenamedFiles, TextRoundTripsAndReadsTolerantly) {
    RenamedFiles renamed;
    renamed.insert(identity(7));
    renamed.insert(identity(3));
    const auto text = renamed.toJsonText();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              R"({"identities":[{"fileID":"h1-7","volumeID":"vol"},{"fileID":"h1-3","volumeID":"vol"}]})");
    EXPECT_EQ(RenamedFiles::fromJsonText(*text), renamed);

    const auto tolerant = RenamedFiles::fromJsonText(
        R"({"identities":[{"fileID":"a","volumeID":"v"},{"fileID":1},"x"],"later":true})");
    ASSERT_TRUE(tolerant);
    EXPECT_EQ(tolerant->identities(), std::vector<FileIdentity>{(FileIdentity{"a", "v"})});
    // Read into a smaller capacity, the oldest go.
    EXPECT_EQ(RenamedFiles::fromJsonText(*text, 1)->identities(), std::vector<FileIdentity>{identity(3)});
    for (const char* bad : {"", "[]", "{}", R"({"identities":{}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RenamedFiles::fromJsonText(bad), std::nullopt);
    }
}

} // namespace
} // namespace orrinel
