#include "core/naming/CollisionResolver.h"

#include "core/foundation/Text.h"
#include "core/naming/FileKind.h"

#include <algorithm>
#include <unordered_map>

namespace orrinel {
namespace {

// A folder can hold thousands of names and a file is planned against all of them, so the listing is walked
// once per question and a name is folded only when it could match: folding leaves an ASCII name's length
// alone, so an ASCII name of another length than every wanted form is passed over unfolded.
class FoldedNames {
public:
    // `wanted`: folded forms; `current`: the folded name of the file itself, which never counts as taken.
    FoldedNames(const std::vector<std::string>& wanted, const std::string& current) : m_current(current) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            m_index.emplace(wanted[i], i);
            m_lengths.push_back(wanted[i].size());
        }
    }

    // Calls found(i) for each wanted form i that some name other than the file's own folds to.
    template <class Names, class F> void match(const Names& names, F&& found) {
        for (const std::string& name : names) {
            if (text::isAscii(name)) {
                if (std::find(m_lengths.begin(), m_lengths.end(), name.size()) == m_lengths.end()) {
                    continue;
                }
                m_buffer.assign(name);
                std::transform(m_buffer.begin(), m_buffer.end(), m_buffer.begin(), text::asciiLower);
                lookUp(m_buffer, found);
            } else {
                lookUp(text::foldedName(name), found);
            }
        }
    }

private:
    template <class F> void lookUp(const std::string& folded, F& found) {
        if (folded == m_current) {
            return;
        }
        if (auto hit = m_index.find(folded); hit != m_index.end()) {
            found(hit->second);
        }
    }

    const std::string& m_current;
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<std::size_t> m_lengths;
    std::string m_buffer;
};

template <class Names>
CollisionResolver::Outcome resolveIn(std::string_view desired, std::string_view current, const Names& names) {
    using Outcome = CollisionResolver::Outcome;
    const std::string composedDesired = text::nfc(desired);
    if (composedDesired == text::nfc(current)) {
        return {Outcome::unchanged, {}, 0};
    }

    const std::string foldedDesired = text::foldedName(desired);
    const std::string foldedCurrent = text::foldedName(current);
    if (foldedDesired == foldedCurrent) {
        // On a folder that tells case apart, another file may carry exactly the desired name: a rename aimed
        // at it would hit that file, so the name counts as taken.
        const bool desiredTaken = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return text::isAscii(name) ? name == composedDesired : text::nfc(name) == composedDesired;
        });
        if (!desiredTaken) {
            return {Outcome::caseOnly, std::string(desired), 0};
        }
    } else {
        bool taken = false;
        FoldedNames({foldedDesired}, foldedCurrent).match(names, [&](std::size_t) { taken = true; });
        if (!taken) {
            return {Outcome::free, std::string(desired), 0};
        }
    }

    const std::string stem = fileStem(composedDesired);
    const std::string extension = fileExtension(composedDesired);
    const std::string suffix = extension.empty() ? std::string() : "." + extension;
    constexpr int firstCounter = 2;
    std::vector<std::string> candidates;
    std::vector<std::string> folded;
    for (int counter = firstCounter; counter <= CollisionResolver::maxCounter; ++counter) {
        candidates.push_back(stem + " " + std::to_string(counter) + suffix);
        folded.push_back(text::foldedName(candidates.back()));
    }
    std::vector<bool> taken(candidates.size(), false);
    FoldedNames(folded, foldedCurrent).match(names, [&](std::size_t i) { taken[i] = true; });
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (folded[i] == foldedCurrent) {
            return {Outcome::unchanged, {}, 0};
        }
        if (!taken[i]) {
            return {Outcome::suffixed, std::move(candidates[i]), firstCounter + static_cast<int>(i)};
        }
    }
    return {Outcome::unresolvable, {}, 0};
}

template <class Names> std::vector<std::string> foldAll(const Names& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names) {
        out.push_back(text::foldedName(name));
    }
    return out;
}

} // namespace

CollisionResolver::Outcome CollisionResolver::resolve(std::string_view desired, std::string_view current,
                                                      std::span<const std::string> names) {
    return resolveIn(desired, current, names);
}

CollisionResolver::Outcome CollisionResolver::resolve(std::string_view desired, std::string_view current,
                                                      const std::set<std::string>& names) {
    return resolveIn(desired, current, names);
}

std::vector<std::string> CollisionResolver::normalizedNames(std::span<const std::string> names) {
    return foldAll(names);
}

std::vector<std::string> CollisionResolver::normalizedNames(const std::set<std::string>& names) {
    return foldAll(names);
}

} // namespace orrinel
