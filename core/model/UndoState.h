#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orrinel {

// Where a journal entry stands. Only `undone` is ever singled out; `unavailable` behaves like `undoable`.
class UndoState {
public:
    enum Value : uint8_t {
        undoable,    // the rename stands and may be undone
        undone,      // the rename was undone; it may be redone
        unavailable, // an undo was refused or its rename failed
    };

    constexpr UndoState(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // Exact, case-sensitive.
    static constexpr std::optional<UndoState> fromRawValue(std::string_view raw) {
        return caseWithRawValue<UndoState>(raw);
    }
    static constexpr std::array<UndoState, 3> allCases() { return {undoable, undone, unavailable}; }

    constexpr std::string_view rawValue() const {
        switch (m_value) {
        case undoable:
            return "undoable";
        case undone:
            return "undone";
        case unavailable:
            return "unavailable";
        }
        return "undoable";
    }

private:
    Value m_value;
};

} // namespace orrinel
