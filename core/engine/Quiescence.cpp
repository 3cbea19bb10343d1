#include "core/engine/Quiescence.h"

#include <algorithm>
#include <iterator>

namespace orrinel {

Quiescence::Quiescence(const Quiescence& other)
    : m_settleInterval(other.m_settleInterval), m_samples(other.m_samples),
      m_pathsGeneration(other.m_pathsGeneration) {
    for (const auto& [path, sample] : m_samples) {
        m_bySince.emplace(sample.unchangedSince, &path);
    }
}

Quiescence& Quiescence::operator=(const Quiescence& other) {
    if (this != &other) {
        Quiescence copy(other);
        *this = std::move(copy);
    }
    return *this;
}

QuiescenceState Quiescence::observe(const std::string& path, int64_t size, Date modifiedAt, Date now) {
    auto it = m_samples.find(path);
    if (it == m_samples.end()) {
        it = m_samples.emplace(path, Sample{size, modifiedAt, now}).first;
        m_bySince.emplace(now, &it->first);
        ++m_pathsGeneration;
        return QuiescenceState::settling(m_settleInterval);
    }
    if (it->second.size != size || it->second.modifiedAt != modifiedAt) {
        it->second.size = size;
        it->second.modifiedAt = modifiedAt;
        setUnchangedSince(it, now);
        return QuiescenceState::settling(m_settleInterval);
    }
    const double elapsed = now.secondsSince(it->second.unchangedSince);
    if (elapsed < 0) {
        // The clock went back: the wait starts over from the earlier time.
        setUnchangedSince(it, now);
        return QuiescenceState::settling(m_settleInterval);
    }
    if (elapsed >= m_settleInterval) {
        return QuiescenceState::settled();
    }
    return QuiescenceState::settling(m_settleInterval - elapsed);
}

void Quiescence::setUnchangedSince(std::map<std::string, Sample>::iterator sample, Date since) {
    m_bySince.erase(Since{sample->second.unchangedSince, &sample->first});
    sample->second.unchangedSince = since;
    m_bySince.emplace(since, &sample->first);
}

void Quiescence::forget(const std::string& path) {
    const auto it = m_samples.find(path);
    if (it == m_samples.end()) {
        return;
    }
    m_bySince.erase(Since{it->second.unchangedSince, &it->first});
    m_samples.erase(it);
    ++m_pathsGeneration;
}

void Quiescence::prune(Date cutoff) {
    const std::size_t before = m_samples.size();
    std::erase_if(m_samples, [&](const auto& entry) { return entry.second.unchangedSince < cutoff; });
    if (m_samples.size() != before) {
        m_bySince.erase(m_bySince.begin(), m_bySince.lower_bound(Since{cutoff, nullptr}));
        ++m_pathsGeneration;
    }
}

std::optional<double> Quiescence::secondsUntilNextSettled(Date now) const {
    // A clock that went back counts as a wait starting now, as observe will decide.
    const auto remaining = [&](const Since& since) {
        return m_settleInterval - std::max(0.0, now.secondsSince(since.first));
    };
    // Settled samples wait for a settle check, not for time: the earliest still settling is the first, in
    // the order of their times, that has time left. Found near its place by the time it has, then checked
    // by the same sum that decides it, so that rounding never picks a neighbour.
    auto first = m_bySince.lower_bound(Since{now.adding(-m_settleInterval), nullptr});
    while (first != m_bySince.begin() && remaining(*std::prev(first)) > 0) {
        --first;
    }
    while (first != m_bySince.end() && remaining(*first) <= 0) {
        ++first;
    }
    if (first == m_bySince.end()) {
        return std::nullopt;
    }
    return remaining(*first);
}

bool Quiescence::hasSettled(Date now) const {
    // The oldest sample has waited longest.
    return !m_bySince.empty() && now.secondsSince(m_bySince.begin()->first) >= m_settleInterval;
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
