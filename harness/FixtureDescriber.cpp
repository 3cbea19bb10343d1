#include "harness/FixtureDescriber.h"

#include "core/foundation/Text.h"

namespace orrinel {

FixtureDescriber::FixtureDescriber(const std::vector<CaptionFixture>& fixtures, std::string promptTag,
                                   DescriberAvailability availability, Miss onMiss)
    : m_availability(std::move(availability)), m_promptTag(std::move(promptTag)), m_onMiss(onMiss) {
    for (const CaptionFixture& fixture : fixtures) {
        m_byDigest.try_emplace(text::nfc(fixture.digest), fixture);
    }
}

Expected<std::string, DescribeError> FixtureDescriber::describe(const DescribeRequest& request,
                                                                const OpenedFile&, std::stop_token) {
    if (!m_availability.isAvailable()) {
        return unexpected(DescribeError::unavailable(m_availability));
    }
    const std::string key = request.digest(m_promptTag);
    const auto found = m_byDigest.find(text::nfc(key));
    if (found == m_byDigest.end()) {
        if (m_onMiss == Miss::fallThrough) {
            return unexpected(DescribeError::timedOut());
        }
        return unexpected(DescribeError::unusable("no caption fixture for " + request.currentName +
                                                  " (digest " + key +
                                                  "). The image or the prompt tag changed — run `make -C "
                                                  "apps/orrinel vlm-fixtures` and read the diff."));
    }
    using Response = CaptionFixture::Response;
    const Response& response = found->second.response;
    if (const auto* caption = std::get_if<Response::Caption>(&response.value)) {
        return caption->text;
    }
    if (const auto* unusable = std::get_if<Response::Unusable>(&response.value)) {
        return unexpected(DescribeError::unusable(unusable->detail));
    }
    return unexpected(DescribeError::timedOut());
}

} // namespace orrinel
