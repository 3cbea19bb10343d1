/*
 * Turns plain state into banner contents: a symbol and rows ordered from top to bottom, each with
 * its text, an identifier and, for buttons, an action. An empty optional means there is no banner
 * to show, and a missing title is what decides that for readiness and for the model. The readiness
 * content is built on readinessTitle and readinessDetail, so the texts and the decision to show
 * them come from the same switch on the state. Nothing here keeps state between calls.
 */
#include "app/views/Banners.h"

#include "core/model/Strings.h"

#include <algorithm>

namespace orrinel::Banners {

using Kind = BannerRow::Kind;
using Action = BannerRow::Action;

// The run state has no title, and readiness() takes that as the sign that there is nothing to
// explain.
std::optional<std::string> readinessTitle(QueueReadiness readiness, std::string_view language) {
    switch (readiness.state) {
    case QueueReadiness::Case::paused:
        return Strings::pausedNotice(language);
    case QueueReadiness::Case::waitingForMains:
        return Strings::pausedOnBattery(language);
    case QueueReadiness::Case::waitingForCooling:
        return Strings::pausedHot(language);
    case QueueReadiness::Case::run:
        break;
    }
    return std::nullopt;
}

// Paused has a title but no detail; its banner offers a resume button instead.
std::optional<std::string> readinessDetail(QueueReadiness readiness, std::string_view language) {
    switch (readiness.state) {
    case QueueReadiness::Case::waitingForMains:
        return Strings::batteryHint(language);
    case QueueReadiness::Case::waitingForCooling:
        return Strings::carriesOnByItself(language);
    case QueueReadiness::Case::paused:
    case QueueReadiness::Case::run:
        break;
    }
    return std::nullopt;
}

// The rows depend on the state. With 3 files queued, waitingForMains gives title, detail, count
// and button; waitingForCooling gives title, detail and count; paused gives title, count and
// button. With 0 queued, each of them gives no banner.
std::optional<BannerContent> readiness(QueueReadiness readiness, int64_t queued, std::string_view language) {
    const auto title = readinessTitle(readiness, language);
    if (!title || queued < 1) {
        return std::nullopt;
    }
    BannerContent content;
    switch (readiness.state) {
    case QueueReadiness::Case::paused:
        content.symbol = "pause.circle";
        break;
    case QueueReadiness::Case::waitingForMains:
        content.symbol = "battery.25";
        break;
    case QueueReadiness::Case::waitingForCooling:
    // Run shares this branch only to complete the switch: it has no title, so the function has
    // already returned.
    case QueueReadiness::Case::run:
        content.symbol = "thermometer.high";
        break;
    }
    content.rows.push_back({Kind::title, *title, "readiness-banner", Action::none});
    if (const auto detail = readinessDetail(readiness, language)) {
        content.rows.push_back({Kind::detail, *detail, "", Action::none});
    }
    content.rows.push_back(
        {Kind::count, Strings::filesWaitingNotice(queued, language), "readiness-count", Action::none});
    // Waiting for cooling gets no button.
    if (readiness.state == QueueReadiness::Case::waitingForMains) {
        content.rows.push_back({Kind::button, Strings::renameOnBatteryToo(language), "rename-on-battery",
                                Action::renameOnBattery});
    } else if (readiness.state == QueueReadiness::Case::paused) {
        content.rows.push_back(
            {Kind::button, Strings::resume(language), "resume-everything", Action::resume});
    }
    return content;
}

std::optional<BannerContent> model(ModelAvailability availability, std::string_view language) {
    const auto title = availability.title(language);
    if (!title) {
        return std::nullopt;
    }
    BannerContent content;
    content.symbol = "sparkles";
    // The row holds its own std::string, so the content doesn't depend on how long the
    // availability's text lives.
    content.rows.push_back({Kind::title, std::string(*title), "model-banner", Action::none});
    if (const auto explanation = availability.explanation(language)) {
        content.rows.push_back({Kind::detail, std::string(*explanation), "", Action::none});
    }
    return content;
}

// Always returns content, unlike the other two builders: it doesn't check whether access is really
// lost. foldersWithoutAccess() picks the folders this applies to.
BannerContent folderAccess(const WatchedFolder& folder, std::string_view language) {
    BannerContent content;
    content.symbol = "folder.badge.questionmark";
    content.rows.push_back(
        {Kind::title, Strings::lostAccessTo(folder.name, language), "folder-access-banner", Action::none});
    content.rows.push_back({Kind::detail, Strings::lostAccessExplanation(language), "", Action::none});
    content.rows.push_back({Kind::button, Strings::pickAgain(language), "repick-folder", Action::repick});
    return content;
}

std::vector<WatchedFolder> foldersWithoutAccess(const BannerState& state) {
    std::vector<WatchedFolder> result;
    // Walking the folder list rather than the set keeps the list's order, and an id in the set
    // that matches no folder adds nothing.
    std::copy_if(
        state.folders.begin(), state.folders.end(), std::back_inserter(result),
        [&](const WatchedFolder& folder) { return state.foldersWithoutAccess.count(folder.id) > 0; });
    return result;
}

} // namespace orrinel::Banners
