#include "tests/support/extraction/LabelledPhotos.h"

#include "adapters/extraction/media/MediaPaths.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orrinel {
namespace {

// The labelled set of tests/data/photos (sources and licences in its README) and the pictures made beside it,
// each read from its file the way the helper reads a picture: decoded (large JPEGs reduced), scaled, looked
// at, labelled. So a false label cannot come back through any of those steps unseen.
class LabelledPhotosTest : public ::testing::Test {
protected:
    // Each picture is read once; the tests look at what was read.
    static void SetUpTestSuite() {
        made = new testing::TemporaryFolder();
        photos = new std::vector<testing::LabelledPhoto>(
            testing::labelledPhotos(ORRINEL_SOURCE_DIR "/tests/data/photos", made->path()));
        read = new std::vector<Expected<ExtractedContent, ExtractionError>>();
        for (const auto& photo : *photos) {
            read->push_back(extraction::extractImage(OpenedFile(photo.file)));
        }
    }
    static void TearDownTestSuite() {
        delete read;
        delete photos;
        delete made;
        read = nullptr;
        photos = nullptr;
        made = nullptr;
    }

    static bool named(std::size_t at, const std::string& label) {
        const auto& content = (*read)[at];
        return content && std::find(content->sceneLabels.begin(), content->sceneLabels.end(), label) !=
                              content->sceneLabels.end();
    }

    static testing::TemporaryFolder* made;
    static std::vector<testing::LabelledPhoto>* photos;
    static std::vector<Expected<ExtractedContent, ExtractionError>>* read; // in the order of `photos`
};

testing::TemporaryFolder* LabelledPhotosTest::made = nullptr;
std::vector<testing::LabelledPhoto>* LabelledPhotosTest::photos = nullptr;
std::vector<Expected<ExtractedContent, ExtractionError>>* LabelledPhotosTest::read = nullptr;

TEST_F(LabelledPhotosTest, TheSetHoldsEnoughOfEachKindAndEveryPictureIsRead) {
    auto count = [](auto predicate) { return std::count_if(photos->begin(), photos->end(), predicate); };
    EXPECT_GE(count([](const auto& p) { return !p.name.ends_with("(made here)"); }), 30);
    EXPECT_GE(count([](const auto& p) { return p.facing; }), 4);
    EXPECT_GE(count([](const auto& p) { return p.catFacing; }), 1);
    EXPECT_GE(count([](const auto& p) { return p.cat; }), 5);
    EXPECT_GE(count([](const auto& p) { return !p.people && !p.cat; }), 40);
    for (std::size_t at = 0; at < photos->size(); ++at) {
        SCOPED_TRACE((*photos)[at].name);
        EXPECT_TRUE((*read)[at]);
    }
}

TEST_F(LabelledPhotosTest, NoPictureWithoutPeopleOrCatsGetsEitherLabel) {
    for (std::size_t at = 0; at < photos->size(); ++at) {
        const auto& photo = (*photos)[at];
        SCOPED_TRACE(photo.name);
        if (!photo.people) {
            EXPECT_FALSE(named(at, "people"));
            // The count of faces goes into the name too ("one person").
            if ((*read)[at]) {
                EXPECT_EQ((*read)[at]->faceCount.value_or(0), 0);
            }
        }
        if (!photo.cat) {
            EXPECT_FALSE(named(at, "cat"));
        }
    }
}

TEST_F(LabelledPhotosTest, PeopleAndCatsWhoFaceTheCameraAreFound) {
    for (std::size_t at = 0; at < photos->size(); ++at) {
        const auto& photo = (*photos)[at];
        SCOPED_TRACE(photo.name);
        if (photo.facing) {
            EXPECT_TRUE(named(at, "people"));
        }
        if (photo.catFacing) {
            EXPECT_TRUE(named(at, "cat"));
        }
    }
}

} // namespace
} // namespace orrinel
