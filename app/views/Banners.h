#pragma once

#include "core/engine/WorkConditions.h"
#include "core/foundation/Uuid.h"
#include "core/model/ModelAvailability.h"
#include "core/model/WatchedFolder.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// What the banners of a window show, worked out from plain values so that every case can be checked without
// widgets. A banner that has nothing to explain has no content.
struct BannerRow {
    enum class Kind { title, detail, count, button };
    // The action a button stands for; the window that shows the banner supplies it.
    enum class Action { none, renameOnBattery, resume, repick };

    Kind kind = Kind::title;
    std::string text;
    std::string identifier; // empty for rows without one
    Action action = Action::none;

    friend bool operator==(const BannerRow&, const BannerRow&) = default;
};

struct BannerContent {
    std::string symbol;
    std::vector<BannerRow> rows; // top to bottom

    friend bool operator==(const BannerContent&, const BannerContent&) = default;
};

// Everything the banners of the Folders tab read, filled by the window from the application's state.
struct BannerState {
    QueueReadiness readiness = QueueReadiness::run();
    int64_t queued = 0;
    ModelAvailability availability = ModelAvailability::available;
    std::vector<WatchedFolder> folders; // in the user's order
    std::set<Uuid> foldersWithoutAccess;
    std::string language;

    friend bool operator==(const BannerState&, const BannerState&) = default;
};

namespace Banners {

// Queued files wait because renaming is paused, the machine runs on battery or it is hot; nothing while
// renaming runs or nothing waits.
std::optional<BannerContent> readiness(QueueReadiness readiness, int64_t queued, std::string_view language);
// The language model is not available; nothing while it is. No button: the model is a local server that no
// settings page of the desktop or of Orrinel can switch on.
std::optional<BannerContent> model(ModelAvailability availability, std::string_view language);
// A watched folder's access was lost; the caller decides when to show it.
BannerContent folderAccess(const WatchedFolder& folder, std::string_view language);

// The readiness title and detail, the banner's own texts.
std::optional<std::string> readinessTitle(QueueReadiness readiness, std::string_view language);
std::optional<std::string> readinessDetail(QueueReadiness readiness, std::string_view language);

// The folders of the state whose access was lost, in the user's order.
std::vector<WatchedFolder> foldersWithoutAccess(const BannerState& state);

// The state read from the application model (anything with AppModel's getters), so that this layer needs
// no link to the shell.
template <class Model> BannerState stateFrom(const Model& model) {
    return BannerState{model.readiness(), model.queuedCount(),          model.availability(),
                       model.folders(),   model.foldersWithoutAccess(), model.settings().language};
}

} // namespace Banners
} // namespace orrinel
