#pragma once

#include "core/model/ImageDescriber.h"
#include "harness/CaptionFixture.h"

#include <map>
#include <string>
#include <vector>

namespace orrinel {

// The image describer answering from recorded captions, by the digest of the request under its prompt tag.
// Immutable once made, so any thread may ask it.
class FixtureDescriber final : public ImageDescriber {
public:
    enum class Miss {
        fail,        // a missing record says which request had none
        fallThrough, // a missing record looks like a caption model that took too long
    };

    // Of several records with one digest the first answers.
    FixtureDescriber(const std::vector<CaptionFixture>& fixtures, std::string promptTag,
                     DescriberAvailability availability, Miss onMiss);

    DescriberAvailability availability() const override { return m_availability; }
    // The picture is never read.
    Expected<std::string, DescribeError> describe(const DescribeRequest& request, const OpenedFile& picture,
                                                  std::stop_token stop = {}) override;

    const std::string& promptTag() const { return m_promptTag; }
    const std::map<std::string, CaptionFixture>& byDigest() const { return m_byDigest; }
    Miss onMiss() const { return m_onMiss; }

private:
    DescriberAvailability m_availability;
    std::string m_promptTag;
    std::map<std::string, CaptionFixture> m_byDigest; // keys in composed form
    Miss m_onMiss;
};

} // namespace orrinel
