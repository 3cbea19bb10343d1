#include "harness/ScriptedDescriber.h"

#include "core/foundation/Text.h"

namespace orrinel {

ScriptedDescriber::ScriptedDescriber(DescriberAvailability availability, const Captions& captions)
    : m_availability(std::move(availability)) {
    for (const auto& [name, response] : captions) {
        m_captions.try_emplace(text::nfc(name), response);
    }
}

Expected<std::string, DescribeError> ScriptedDescriber::describe(const DescribeRequest& request,
                                                                 const OpenedFile&, std::stop_token) {
    if (!m_availability.isAvailable()) {
        return unexpected(DescribeError::unavailable(m_availability));
    }
    const auto found = m_captions.find(text::nfc(request.currentName));
    if (found == m_captions.end()) {
        return unexpected(DescribeError::timedOut());
    }
    using Response = CaptionFixture::Response;
    if (const auto* caption = std::get_if<Response::Caption>(&found->second.value)) {
        return caption->text;
    }
    if (const auto* unusable = std::get_if<Response::Unusable>(&found->second.value)) {
        return unexpected(DescribeError::unusable(unusable->detail));
    }
    return unexpected(DescribeError::timedOut());
}

} // namespace orrinel
