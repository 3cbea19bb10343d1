#include "ScenarioDump.h"

#include "harness/AppSnapshot.h"
#include "harness/Scenario.h"
#include "harness/StateRenderer.h"

#include <sstream>
#include <stdexcept>

namespace orrinel::testing {
namespace {

constexpr std::size_t valueColumn = 18; // two spaces and a label of 16
const std::string unlabelled(valueColumn, ' ');

struct Line {
    std::string label; // empty for an unlabelled line
    std::string value;
};

Line split(const std::string& line) {
    if (line.starts_with(unlabelled)) {
        return {"", line.substr(valueColumn)};
    }
    const std::size_t end = line.find(' ', 2);
    if (!line.starts_with("  ") || end == std::string::npos) {
        return {"", line};
    }
    const std::string label = line.substr(2, end - 2);
    return {label, line.substr(std::max(valueColumn, end + 1))};
}

std::string trimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

} // namespace

ScenarioDump ScenarioDump::of(const std::string& scenario, const std::string& language) {
    auto definition = Scenario::named(scenario);
    if (!definition) {
        throw std::invalid_argument("no scenario " + scenario);
    }
    // The UI-test mode gives the engine no image describer: no photo is captioned there, whatever the
    // scenario's setting, so the dump to compare with is the one without captions.
    definition->describesPhotos = false;
    AppSnapshot snapshot = definition->run();
    snapshot.language = language;
    return parse(StateRenderer::render(snapshot));
}

ScenarioDump ScenarioDump::parse(const std::string& text) {
    ScenarioDump dump;
    dump.text = text;
    std::istringstream lines(text);
    std::string section;
    std::string line;
    Banner* banner = nullptr;
    bool modelShows = false;
    std::vector<std::string> historyLines;
    while (std::getline(lines, line)) {
        if (line.starts_with("── ")) {
            section = line.substr(std::string("── ").size());
            section = section.substr(0, section.find(' '));
            banner = nullptr;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const Line parsed = split(line);
        if (section == "banners") {
            if (!parsed.label.empty()) {
                std::optional<Banner>& slot = parsed.label == "model" ? dump.model : dump.readiness;
                slot = Banner{parsed.label, parsed.value, {}, std::nullopt, false};
                banner = &*slot;
            } else if (banner && parsed.value.starts_with("button: ")) {
                banner->hasButton = parsed.value != "button: none";
                modelShows = true;
            } else if (banner) {
                banner->details.push_back(parsed.value);
            }
        } else if (section == "settings" && parsed.label == "history") {
            dump.historyOff = parsed.value == "0";
        } else if (section == "folders" && !parsed.label.empty()) {
            dump.folders.push_back(parsed.label);
        } else if (section == "history") {
            historyLines.push_back(line);
        } else if (section == "menu" && parsed.label == "state") {
            dump.paused = parsed.value == "paused";
        } else if (section == "menu" && parsed.label == "status") {
            std::istringstream counts(parsed.value);
            std::string word;
            counts >> dump.renamed >> word >> dump.leftAlone;
        }
    }

    // The model lines stand for a banner only when they offer a button line; with the model available
    // the dump says so in one line and the window shows nothing.
    if (!modelShows) {
        dump.model.reset();
    }
    // The last line of a readiness banner is its count; a cooling one names the thermal state after it.
    if (dump.readiness && !dump.readiness->details.empty()) {
        std::string count = dump.readiness->details.back();
        dump.readiness->details.pop_back();
        if (dump.readiness->kind == "thermal") {
            count = count.substr(0, count.rfind(" ("));
        }
        dump.readiness->count = count;
    }

    for (std::size_t i = 0; i < historyLines.size(); ++i) {
        const std::string& first = historyLines[i];
        const std::size_t arrow = first.find("→ ");
        if (arrow == std::string::npos || i + 1 == historyLines.size()) {
            dump.historyLine = split(first).value;
            continue;
        }
        const std::string& second = historyLines[++i];
        const std::size_t state = second.rfind(' ');
        dump.history.push_back({trimmedRight(first.substr(0, arrow)),
                                first.substr(arrow + std::string("→ ").size()),
                                second.substr(state + 1, second.size() - state - 2)});
    }
    return dump;
}

} // namespace orrinel::testing
