#include "core/model/FileEventKind.h"

#include "core/foundation/RawValue.h"

namespace orrinel {

std::optional<FileEventKind> FileEventKind::fromRawValue(std::string_view raw) {
    return caseWithRawValue<FileEventKind>(raw);
}

std::string_view FileEventKind::rawValue() const {
    switch (m_value) {
    case appeared:
        return "appeared";
    case changed:
        return "changed";
    case vanished:
        return "vanished";
    }
    return {};
}

const std::array<FileEventKind, 3>& FileEventKind::allCases() {
    static constexpr std::array<FileEventKind, 3> cases{appeared, changed, vanished};
    return cases;
}

} // namespace orrinel
