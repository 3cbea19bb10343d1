#pragma once

#include "app/views/BannerBox.h"

#include <functional>
#include <string>

namespace orrinel {

// Why names are not drawn from the content: the language model is off, unsupported or not ready yet. There is
// no system settings page for it on Linux; the button opens this application's settings instead, which the
// window passes as `openSettings`.
class ModelBanner : public BannerView {
public:
    ModelBanner(ModelAvailability availability, const std::string& language,
                std::function<void()> openSettings, QWidget* parent = nullptr);
};

} // namespace orrinel
