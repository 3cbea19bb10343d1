#pragma once

#include "core/foundation/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orrinel {

// The answer of one settle observation.
struct QuiescenceState {
    enum class Case { settling, settled };

    Case state = Case::settling;
    double remaining = 0; // seconds still to wait when settling

    static QuiescenceState settling(double remaining) { return {Case::settling, remaining}; }
    static QuiescenceState settled() { return {Case::settled, 0}; }
    bool isSettled() const { return state == Case::settled; }

    friend bool operator==(const QuiescenceState&, const QuiescenceState&) = default;
};

// Settle detection: a file is settled once its size and modification date have stayed the same for the settle
// interval. Holds no clock: callers pass the current time into every observation.
class Quiescence {
public:
    static constexpr double defaultSettleInterval = 5.0;

    struct Sample {
        int64_t size = 0;
        Date modifiedAt;
        Date unchangedSince;

        friend bool operator==(const Sample&, const Sample&) = default;
    };

    explicit Quiescence(double settleInterval = defaultSettleInterval) : m_settleInterval(settleInterval) {}
    // A copy indexes its own samples; a move keeps the nodes the index points into.
    Quiescence(const Quiescence& other);
    Quiescence& operator=(const Quiescence& other);
    Quiescence(Quiescence&&) = default;
    Quiescence& operator=(Quiescence&&) = default;

    QuiescenceState observe(const std::string& path, int64_t size, Date modifiedAt, Date now);
    void forget(const std::string& path);
    // Keeps the samples unchanged since the cutoff or later.
    void prune(Date cutoff);
    // Seconds until the earliest sample that is still settling will have settled; none when no sample is
    // still settling (every sample settled already, or none at all).
    std::optional<double> secondsUntilNextSettled(Date now) const;
    // Whether a sample has settled already: its file waits only for a settle check to queue it.
    bool hasSettled(Date now) const;
    // Paths of every sample, in ascending byte order of their UTF-8 text.
    std::vector<std::string> pendingPaths() const;

    double settleInterval() const { return m_settleInterval; }
    const std::map<std::string, Sample>& samples() const { return m_samples; }
    // Grows whenever a path gains or loses its sample, so that a caller may keep what it derived from the
    // set of paths until it moves.
    uint64_t pathsGeneration() const { return m_pathsGeneration; }

    friend bool operator==(const Quiescence& a, const Quiescence& b) {
        return a.m_settleInterval == b.m_settleInterval && a.m_samples == b.m_samples;
    }

private:
    using Since = std::pair<Date, const std::string*>;
    void setUnchangedSince(std::map<std::string, Sample>::iterator sample, Date since);

    double m_settleInterval;
    std::map<std::string, Sample> m_samples;
    // The samples by the time they last changed (the path's key in m_samples), so that the next one to settle
    // is found without walking a backlog of thousands that settled already.
    std::set<Since> m_bySince;
    uint64_t m_pathsGeneration = 0;
};

} // namespace orrinel
