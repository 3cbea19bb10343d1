#include "tests/support/extraction/LabelledPhotos.h"

#include "platform/vision/DetectorClassifier.h"
#include "platform/vision/ObjectDetectors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orrinel {
namespace {

bool named(const std::vector<Classification>& labels, const std::string& identifier) {
    return std::any_of(labels.begin(), labels.end(),
                       [&](const auto& c) { return c.identifier == identifier; });
}

// The labelled set of tests/data/photos (sources and licences in its README) and the pictures made beside it.
class LabelledPhotosTest : public ::testing::Test {
protected:
    // Each picture is looked at once; the tests read what was found.
    static void SetUpTestSuite() {
        photos = new std::vector<testing::LabelledPhoto>(
            testing::labelledPhotos(ORRINEL_SOURCE_DIR "/tests/data/photos"));
        found = new std::vector<std::vector<Classification>>();
        const ObjectDetectors detectors;
        for (const auto& photo : *photos) {
            found->push_back(DetectorClassifier().classify(photo.picture, detectors.see(photo.picture)));
        }
    }
    static void TearDownTestSuite() {
        delete photos;
        delete found;
        photos = nullptr;
        found = nullptr;
    }

    static std::vector<testing::LabelledPhoto>* photos;
    static std::vector<std::vector<Classification>>* found; // the labels of each photo, in the same order
};

std::vector<testing::LabelledPhoto>* LabelledPhotosTest::photos = nullptr;
std::vector<std::vector<Classification>>* LabelledPhotosTest::found = nullptr;

TEST_F(LabelledPhotosTest, TheSetHoldsEnoughOfEachKind) {
    auto count = [](auto predicate) { return std::count_if(photos->begin(), photos->end(), predicate); };
    EXPECT_GE(count([](const auto& p) { return !p.name.ends_with("(made here)"); }), 30);
    EXPECT_GE(count([](const auto& p) { return p.facing; }), 4);
    EXPECT_GE(count([](const auto& p) { return p.cat; }), 1);
    EXPECT_GE(count([](const auto& p) { return !p.people && !p.cat; }), 40);
}

TEST_F(LabelledPhotosTest, NoPictureWithoutPeopleOrCatsGetsEitherLabel) {
    for (std::size_t at = 0; at < photos->size(); ++at) {
        const auto& photo = (*photos)[at];
        const auto& labels = (*found)[at];
        SCOPED_TRACE(photo.name);
        if (!photo.people) {
            EXPECT_FALSE(named(labels, "people"));
        }
        if (!photo.cat) {
            EXPECT_FALSE(named(labels, "cat"));
        }
    }
}

TEST_F(LabelledPhotosTest, PeopleWhoFaceTheCameraAreFound) {
    for (std::size_t at = 0; at < photos->size(); ++at) {
        if ((*photos)[at].facing) {
            SCOPED_TRACE((*photos)[at].name);
            EXPECT_TRUE(named((*found)[at], "people"));
        }
    }
}

} // namespace
} // namespace orrinel
