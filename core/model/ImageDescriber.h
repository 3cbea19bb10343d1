#pragma once

#include "core/foundation/Expected.h"
#include "core/model/DescribeError.h"
#include "core/model/DescribeRequest.h"
#include "core/model/DescriberAvailability.h"
#include "core/naming/OpenedFile.h"

#include <stop_token>
#include <string>

namespace orrinel {

// The caption model that writes a short caption for one picture. Shared between threads: the main thread
// reads availability while the engine waits for a caption.
class ImageDescriber {
public:
    virtual ~ImageDescriber() = default;

    virtual DescriberAvailability availability() const = 0;

    // Blocks until a caption is there, for at most the implementation's own time limit (then timedOut); a
    // stop request on the token ends the wait early. The engine calls it without holding its lock, one file
    // at a time. An implementation may work from the picture alone, which it reads through the file as it
    // was opened in its folder, never by its path; recorded doubles use the request's digest.
    virtual Expected<std::string, DescribeError>
    describe(const DescribeRequest& request, const OpenedFile& picture, std::stop_token stop = {}) = 0;
};

} // namespace orrinel
