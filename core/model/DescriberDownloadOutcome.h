#pragma once

#include "core/foundation/RawValue.h"
#include "core/model/VLMDownloadFailure.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// How a download of the caption model ended, as usage signals report it.
class DescriberDownloadOutcome {
public:
    enum Value : uint8_t { completed, cancelled, failedOffline, failedChecksum, failedDiskFull, failedOther };
    constexpr DescriberDownloadOutcome(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The failed outcome of a download that stopped for this reason.
    static constexpr DescriberDownloadOutcome fromFailure(VLMDownloadFailure failure) {
        switch (failure) {
        case VLMDownloadFailure::offline:
            return failedOffline;
        case VLMDownloadFailure::checksumMismatch:
            return failedChecksum;
        case VLMDownloadFailure::diskFull:
            return failedDiskFull;
        case VLMDownloadFailure::other:
            break;
        }
        return failedOther;
    }

    static constexpr std::array<DescriberDownloadOutcome, 6> allCases() {
        return {completed, cancelled, failedOffline, failedChecksum, failedDiskFull, failedOther};
    }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"completed",      "cancelled",      "failedOffline",
                                            "failedChecksum", "failedDiskFull", "failedOther"};
        return raw[m_value];
    }
    static constexpr std::optional<DescriberDownloadOutcome> fromRawValue(std::string_view raw) {
        return caseWithRawValue<DescriberDownloadOutcome>(raw);
    }

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::DescriberDownloadOutcome> {
    std::size_t operator()(orrinel::DescriberDownloadOutcome value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::DescriberDownloadOutcome::Value>(value));
    }
};
