#pragma once

#include "app/views/BannerBox.h"

#include <functional>
#include <string>

namespace orrinel {

// A watched folder that can no longer be reached, with the button to pick it again. Several may show at once;
// they all carry the same identifiers.
class FolderAccessBanner : public BannerView {
public:
    FolderAccessBanner(const WatchedFolder& folder, const std::string& language, std::function<void()> repick,
                       QWidget* parent = nullptr);
};

} // namespace orrinel
