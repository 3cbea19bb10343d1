#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orrinel::testing {

// A picture file and what it shows.
struct LabelledPhoto {
    std::string name; // the file's name, or what a made picture is
    std::filesystem::path file;
    bool people = false;
    bool facing = false; // someone faces the camera
    bool cat = false;
    bool catFacing = false; // a cat faces the camera
};

// The photos of tests/data/photos as its labels.tsv describes them (see the README there), then pictures made
// here that show neither people nor cats, written as files into `madeFolder`: noise of several sizes and
// kinds (one of them a 12-megapixel JPEG, which is decoded reduced), and scans of invoices. Throws when a
// listed photo is missing or a picture cannot be made.
std::vector<LabelledPhoto> labelledPhotos(const std::filesystem::path& folder,
                                          const std::filesystem::path& madeFolder);

} // namespace orrinel::testing
