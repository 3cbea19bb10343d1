#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// Decides whether a file's desired name is free in its folder, and if not, which numbered form is.
// Names collide when they are equal after composition and lower-casing.
class CollisionResolver {
public:
    // The highest suffix counter; " 2" is the first suffix tried.
    static constexpr int maxCounter = 50;

    struct Outcome {
        enum Case : uint8_t {
            free,      // name: the desired name, as given
            suffixed,  // name and counter (2 to 50): the first free numbered form
            caseOnly,  // name: the desired name, differing from the current one only in case or composition
            unchanged, // the file already carries the desired name, or the first free numbered form
            unresolvable, // the desired name and all 49 numbered forms are taken
        };
        Case kind;
        std::string name = {};
        int counter = 0;

        bool operator==(const Outcome&) const = default;
    };

    // names: the folder's listing as taken before the rename; it may include the current name.
    static Outcome resolve(std::string_view desired, std::string_view current,
                           std::span<const std::string> names);
    static Outcome resolve(std::string_view desired, std::string_view current,
                           const std::set<std::string>& names);

    // The folded form of each name, one per name, in the given order.
    static std::vector<std::string> normalizedNames(std::span<const std::string> names);
    static std::vector<std::string> normalizedNames(const std::set<std::string>& names);
};

} // namespace orrinel
