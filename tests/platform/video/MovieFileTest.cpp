#include "platform/video/MovieFile.h"

#include "tests/support/extraction/FileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orrinel {
namespace {

using testing::shellQuoted;

TEST(MovieFile, ReadsTagsCreationTimeAndDurationFromTheHeader) {
    testing::TemporaryFolder folder;
    auto file = folder.file("clip.mp4");
    ASSERT_TRUE(testing::run("ffmpeg -nostdin -f lavfi -i color=c=blue:s=32x32:d=2:r=10 -c:v mpeg4 "
                             "-metadata title='Harbour at dawn' -metadata artist='Ann Vogel' "
                             "-metadata creation_time=2026-07-14T09:30:00Z " +
                             shellQuoted(file.string())));
    auto movie = moviefile::read(file);
    ASSERT_TRUE(movie);
    auto tag = [&](const std::string& key) -> std::optional<std::string> {
        auto it =
            std::find_if(movie->tags.begin(), movie->tags.end(), [&](auto& t) { return t.first == key; });
        return it == movie->tags.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_EQ(tag("title"), "Harbour at dawn");
    EXPECT_EQ(tag("artist"), "Ann Vogel");
    ASSERT_TRUE(movie->creationTime);
    EXPECT_EQ(movie->creationTime->unixTime(), 1784021400);
    ASSERT_TRUE(movie->durationSeconds);
    EXPECT_NEAR(*movie->durationSeconds, 2.0, 0.15);
}

TEST(MovieFile, NoMovieDoesNotOpen) {
    testing::TemporaryFolder folder;
    struct Case {
        std::string name, bytes;
    };
    const Case cases[] = {
        {"empty", ""}, {"garbage", std::string(4096, '\x01')}, {"text", "just some words\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = folder.file("bad.mp4");
        testing::writeFile(file, c.bytes);
        EXPECT_FALSE(moviefile::read(file));
    }
    EXPECT_FALSE(moviefile::read(folder.file("missing.mov")));
}

TEST(MovieFile, ACutMovieDoesNotOpen) {
    testing::TemporaryFolder folder;
    auto file = folder.file("clip.mp4");
    ASSERT_TRUE(testing::run("ffmpeg -nostdin -f lavfi -i color=c=red:s=32x32:d=3:r=10 -c:v mpeg4 "
                             "-movflags +faststart -metadata title=Cut " +
                             shellQuoted(file.string())));
    std::string bytes = testing::readFile(file);
    for (size_t keep : {bytes.size() / 2, size_t{16}}) {
        SCOPED_TRACE(keep);
        testing::writeFile(file, bytes.substr(0, keep));
        EXPECT_FALSE(moviefile::read(file));
    }
}

TEST(MovieFile, ParsesTheCreationTimeFormsContainersWrite) {
    struct Case {
        const char* text;
        std::optional<double> unix;
    };
    const Case cases[] = {
        {"2026-07-14T09:30:00.000000Z", 1784021400},
        {"2026-07-14T09:30:00Z", 1784021400},
        {"2026-07-14 09:30:00", 1784021400},
        {"2026-07-14T11:30:00+02:00", 1784021400},
        {"2026-07-14T04:30:00-0500", 1784021400},
        {"2026-07-14T09:30:00.5Z", 1784021400.5},
        {"2026-07-14", std::nullopt},
        {"2026:07:14 09:30:00", std::nullopt},
        {"2026-13-14T09:30:00Z", std::nullopt},
        {"2026-07-14T09:30:00 CEST", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto date = moviefile::parseCreationTime(c.text);
        ASSERT_EQ(date.has_value(), c.unix.has_value());
        if (date) {
            EXPECT_DOUBLE_EQ(date->unixTime(), *c.unix);
        }
    }
}

} // namespace
} // namespace orrinel
