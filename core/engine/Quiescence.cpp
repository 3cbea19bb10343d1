#include "core/engine/Quiescence.h"

#include <algorithm>
#include <iterator>

namespace orrinel {

QuiescenceState Quiescence::observe(const std::string& path, int64_t size, Date modifiedAt, Date now) {
    auto it = m_samples.find(path);
    if (it == m_samples.end() || it->second.size != size || it->second.modifiedAt != modifiedAt) {
        m_samples[path] = Sample{size, modifiedAt, now};
        return QuiescenceState::settling(m_settleInterval);
    }
    const double elapsed = now.secondsSince(it->second.unchangedSince);
    if (elapsed < 0) {
        // The clock went back: the wait starts over from the earlier time.
        it->second.unchangedSince = now;
        return QuiescenceState::settling(m_settleInterval);
    }
    if (elapsed >= m_settleInterval) {
        return QuiescenceState::settled();
    }
    return QuiescenceState::settling(m_settleInterval - elapsed);
}

void Quiescence::prune(Date cutoff) {
    std::erase_if(m_samples, [&](const auto& entry) { return entry.second.unchangedSince < cutoff; });
}

std::optional<double> Quiescence::secondsUntilNextSettled(Date now) const {
    std::optional<double> earliest;
    for (const auto& [path, sample] : m_samples) {
        // A clock that went back counts as a wait starting now, as observe will decide.
        const double elapsed = std::max(0.0, now.secondsSince(sample.unchangedSince));
        if (elapsed >= m_settleInterval) {
            continue;
        }
        const double remaining = m_settleInterval - elapsed;
        if (!earliest || remaining < *earliest) {
            earliest = remaining;
        }
    }
    return earliest;
}

std::vector<std::string> Quiescence::pendingPaths() const {
    // std::map already keeps its keys in byte order, which for composed UTF-8 is the order of Unicode
    // scalars.
    std::vector<std::string> paths;
    paths.reserve(m_samples.size());
    std::transform(m_samples.begin(), m_samples.end(), std::back_inserter(paths),
                   [](const auto& entry) { return entry.first; });
    return paths;
}

} // namespace orrinel
