#include "harness/StateRenderer.h"

#include "core/foundation/Numbers.h"
#include "core/foundation/Text.h"
#include "core/model/Strings.h"

namespace orrinel::StateRenderer {
namespace {

constexpr std::size_t labelWidth = 16;
constexpr std::size_t nameWidth = 44;

std::string padded(std::string_view text, std::size_t width) {
    const std::size_t count = text::graphemeCount(text);
    return std::string(text) + std::string(count >= width ? 1 : width - count, ' ');
}

std::string header(std::string_view name) {
    return "\u2500\u2500 " + std::string(name);
}

std::string confidence(double value) {
    return numbers::formatFixed(value, 2);
}

} // namespace

std::string line(std::string_view label, std::string_view value) {
    return "  " + padded(label, labelWidth) + std::string(value);
}

std::vector<std::string> settingsSection(const AppSnapshot& snapshot) {
    const Settings& settings = snapshot.settings;
    const WorkConditions& conditions = snapshot.conditions;
    return {
        header("settings"),
        line("template", settings.templateText),
        line("receipts", settings.receiptTemplate),
        line("photos", settings.photoTemplate),
        line("instruction", settings.instruction.empty() ? "(none)" : settings.instruction),
        line("dates", std::string(settings.dateStyle.rawValue()) + " \u2192 " + settings.dateStyle.example()),
        line("floor", settings.confidenceFloor.rawValue()),
        line("history", std::to_string(settings.historyLimit.rawValue())),
        line("power", std::string(conditions.power.rawValue()) +
                          ", renamesOnBatteryToo=" + (conditions.renamesOnBatteryToo ? "true" : "false")),
        line("thermal", conditions.thermal.rawValue()),
        line("language", snapshot.language),
    };
}

std::vector<std::string> bannersSection(const AppSnapshot& snapshot) {
    const std::string& language = snapshot.language;
    std::vector<std::string> lines = {header("banners")};
    if (const auto title = snapshot.availability.title(language)) {
        lines.push_back(line("model", *title));
        if (const auto explanation = snapshot.availability.explanation(language)) {
            lines.push_back(line("", *explanation));
        }
        // The window's model banner offers no button: nothing on this desktop switches a model server on.
        lines.push_back(line("", "button: none"));
    } else {
        lines.push_back(line("model", Strings::intelligenceOn(language)));
    }
    const std::string waiting = Strings::filesWaiting(snapshot.queued, language);
    const QueueReadiness readiness = snapshot.conditions.readiness();
    switch (readiness.state) {
    case QueueReadiness::Case::run:
        break;
    case QueueReadiness::Case::paused:
        lines.push_back(line("paused", Strings::pausedNotice(language)));
        lines.push_back(line("", waiting));
        break;
    case QueueReadiness::Case::waitingForMains:
        lines.push_back(line("power", Strings::pausedOnBattery(language)));
        lines.push_back(line("", Strings::batteryHint(language)));
        lines.push_back(line("", waiting));
        break;
    case QueueReadiness::Case::waitingForCooling:
        lines.push_back(line("thermal", Strings::pausedHot(language)));
        lines.push_back(line("", Strings::carriesOnByItself(language)));
        lines.push_back(line("", waiting + " (" + std::string(readiness.thermal.rawValue()) + ")"));
        break;
    }
    return lines;
}

std::vector<std::string> foldersSection(const AppSnapshot& snapshot) {
    std::vector<std::string> lines = {header("folders (" + std::to_string(snapshot.folders.size()) + ")")};
    if (snapshot.folders.empty()) {
        lines.push_back(line("", Strings::noFoldersYet(snapshot.language)));
        return lines;
    }
    for (const WatchedFolder& folder : snapshot.folders) {
        lines.push_back(
            line(folder.name, folder.isEnabled ? "watching" : Strings::paused(snapshot.language)));
        lines.push_back(line("", std::string("existing files: ") +
                                     (folder.renamesExistingFiles ? "renamed" : "left alone")));
        if (folder.templateOverride) {
            lines.push_back(line("", "template: " + *folder.templateOverride));
        }
    }
    lines.emplace_back();
    lines.push_back(header("decisions (" + std::to_string(snapshot.plans.size()) + ")"));
    for (const RenamePlan& plan : snapshot.plans) {
        std::string text = padded(plan.currentName, nameWidth);
        if (const auto newName = plan.newName()) {
            text += "\u2192 " + *newName + "  [" + std::string(plan.basis ? plan.basis->rawValue() : "-") +
                    " " + confidence(plan.confidence) + "]";
        } else {
            text += "\u00b7 " + std::string(plan.skipReason()->rawValue());
        }
        lines.push_back(std::move(text));
    }
    return lines;
}

std::vector<std::string> historySection(const AppSnapshot& snapshot) {
    const RenameJournal& journal = snapshot.journal;
    std::vector<std::string> lines = {header("history (" + std::to_string(journal.count()) + ")")};
    if (journal.limit == HistoryLimit::none) {
        lines.push_back(line("", Strings::historyOffExplanation(snapshot.language)));
    } else if (journal.entries.empty()) {
        lines.push_back(line("", Strings::nothingRenamedYet(snapshot.language)));
    } else {
        for (const JournalEntry& entry : journal.entries) {
            lines.push_back(padded(entry.originalName, nameWidth) + "\u2192 " + entry.newName);
            // Appended in place: GCC 12 takes a chain of temporaries here for an overflow it is not.
            std::string facts(nameWidth, ' ');
            facts.append("  [").append(entry.kind.rawValue()).append(" ").append(entry.basis.rawValue());
            facts.append(" ").append(confidence(entry.confidence)).append(" ");
            facts.append(entry.undoState.rawValue()).append("]");
            lines.push_back(std::move(facts));
        }
    }
    return lines;
}

std::vector<std::string> menuBarSection(const AppSnapshot& snapshot) {
    int64_t renamed = 0;
    for (const RenamePlan& plan : snapshot.plans) {
        renamed += plan.newName() ? 1 : 0;
    }
    const int64_t leftAlone = static_cast<int64_t>(snapshot.plans.size()) - renamed;
    return {
        header("menu bar"),
        line("state", snapshot.settings.isPaused ? "paused" : "watching"),
        line("status", std::to_string(renamed) + " renamed, " + std::to_string(leftAlone) + " left alone"),
        line("tumbit", snapshot.settings.showsMenuBarIcon ? "visible" : "hidden"),
    };
}

std::string render(const AppSnapshot& snapshot) {
    std::vector<std::string> lines = {"scenario  " + snapshot.scenario,
                                      std::string(10, ' ') + snapshot.summary, ""};
    auto append = [&](const std::vector<std::string>& section) {
        lines.insert(lines.end(), section.begin(), section.end());
    };
    append(settingsSection(snapshot));
    lines.emplace_back();
    append(bannersSection(snapshot));
    lines.emplace_back();
    append(foldersSection(snapshot));
    lines.emplace_back();
    append(historySection(snapshot));
    lines.emplace_back();
    append(menuBarSection(snapshot));

    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            joined += '\n';
        }
        joined += lines[i];
    }
    const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    std::size_t first = 0;
    while (first < joined.size() && isBreak(joined[first])) {
        ++first;
    }
    std::size_t last = joined.size();
    while (last > first && isBreak(joined[last - 1])) {
        --last;
    }
    return joined.substr(first, last - first) + "\n";
}

} // namespace orrinel::StateRenderer
