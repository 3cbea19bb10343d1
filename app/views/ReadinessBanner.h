#pragma once

#include "app/views/BannerBox.h"

#include <functional>
#include <string>

namespace orrinel {

// Why queued files wait: paused, on battery or too hot, with the count and the one button that helps.
class ReadinessBanner : public BannerView {
public:
    ReadinessBanner(QueueReadiness readiness, int64_t queued, const std::string& language,
                    std::function<void()> renameOnBattery, std::function<void()> resume,
                    QWidget* parent = nullptr);
};

} // namespace orrinel
