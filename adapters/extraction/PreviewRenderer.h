#pragma once

#include "adapters/extraction/PreviewProtocol.h"
#include "core/foundation/Expected.h"

#include <filesystem>
#include <string>

namespace orrinel {

// Why a picture or page could not be made for the preview window; each shows as "cannot show".
struct PreviewFailure {
    enum class Case {
        undecodable, // the decoder found no picture or page in the file
        crashed,     // the decoder died, or ran out of memory or processor time
        timedOut,    // the decoder was still busy at the deadline and was stopped
        unavailable, // no decoder could be started, or its reply made no sense
        superseded,  // a newer preview was asked for, and this one's decoder was stopped for it
    };
    Case reason = Case::undecodable;
    std::string detail; // for the log only

    friend bool operator==(const PreviewFailure&, const PreviewFailure&) = default;
};

// Turns a picture, or the first page of a PDF, into an image no larger than width × height for the preview
// window. May take long; never called on the GUI thread.
class PreviewRenderer {
public:
    virtual ~PreviewRenderer() = default;
    virtual Expected<extraction::PreviewImage, PreviewFailure>
    render(const std::filesystem::path& file, extraction::PreviewKind kind, int width, int height) = 0;
};

} // namespace orrinel
