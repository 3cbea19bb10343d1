#pragma once

#include "core/model/ImageDescriber.h"
#include "harness/CaptionFixture.h"

#include <map>
#include <string>

namespace orrinel {

// The image describer answering by the file's current name from a script; a name it has no answer for looks
// like a caption model that took too long. Immutable once made.
class ScriptedDescriber final : public ImageDescriber {
public:
    using Captions = std::map<std::string, CaptionFixture::Response>;

    // Names are compared as text: letter case counts, canonically equivalent spellings are one name.
    ScriptedDescriber(DescriberAvailability availability, const Captions& captions);

    DescriberAvailability availability() const override { return m_availability; }
    // Reads only the request's current name; neither its image digest nor the picture.
    Expected<std::string, DescribeError> describe(const DescribeRequest& request, const OpenedFile& picture,
                                                  std::stop_token stop = {}) override;

    const Captions& captions() const { return m_captions; }

private:
    DescriberAvailability m_availability;
    Captions m_captions; // keys in composed form
};

} // namespace orrinel
