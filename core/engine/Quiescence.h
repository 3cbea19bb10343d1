#pragma once

#include "core/foundation/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

    QuiescenceState observe(const std::string& path, int64_t size, Date modifiedAt, Date now);
    void forget(const std::string& path) { m_samples.erase(path); }
    // Keeps the samples unchanged since the cutoff or later.
    void prune(Date cutoff);
    // Seconds until the earliest sample that is still settling will have settled; none when no sample is
    // still settling (every sample settled already, or none at all).
    std::optional<double> secondsUntilNextSettled(Date now) const;
    // Paths of every sample, in ascending byte order of their UTF-8 text.
    std::vector<std::string> pendingPaths() const;

    double settleInterval() const { return m_settleInterval; }
    const std::map<std::string, Sample>& samples() const { return m_samples; }

    friend bool operator==(const Quiescence&, const Quiescence&) = default;

private:
    double m_settleInterval;
    std::map<std::string, Sample> m_samples;
};

} // namespace orrinel
