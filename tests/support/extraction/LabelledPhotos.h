#pragma once

#include "platform/bitmap/Bitmap.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orrinel::testing {

// A picture and what it shows.
struct LabelledPhoto {
    std::string name; // the file's name, or what a made picture is
    Bitmap picture;
    bool people = false;
    bool facing = false; // someone faces the camera
    bool cat = false;
};

// The photos of tests/data/photos as its labels.tsv describes them (see the README there), then pictures made
// here that show neither people nor cats: noise of several sizes and kinds, and scans of invoices. Throws
// when a listed photo cannot be read.
std::vector<LabelledPhoto> labelledPhotos(const std::filesystem::path& folder);

} // namespace orrinel::testing
