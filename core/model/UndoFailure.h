#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// Why an undo or redo is refused, with the texts the user sees for it.
class UndoFailure {
public:
    enum Value : uint8_t {
        fileMissing,               // neither under its expected name nor anywhere below the folder
        renamedSinceBySomeoneElse, // the file no longer carries the name the journal expects
        supersededByLaterRename,   // a newer entry for the same file is still in force
        originalNameTaken,         // the target and all its numbered variants are taken
        folderAccessLost,          // the watched folder or the file's own folder cannot be reached
        agedOut,                   // the journal no longer holds the entry
        alreadyUndone,             // undone already, or the file already carries the target name
        notUndone,                 // a redo of an entry that is not undone
        historyNotSaved,           // the rename could not be written down ahead, so it was not made
    };

    constexpr UndoFailure(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The case names; exact, case-sensitive.
    static std::optional<UndoFailure> fromRawValue(std::string_view raw);
    static const std::array<UndoFailure, 9>& allCases();
    std::string_view rawValue() const;

    // "de" gives German, "fr" French, exactly; every other code English.
    std::string_view undoMessage(std::string_view language) const;
    std::string_view redoMessage(std::string_view language) const;

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::UndoFailure> {
    std::size_t operator()(orrinel::UndoFailure failure) const noexcept {
        return std::hash<std::string_view>{}(failure.rawValue());
    }
};
