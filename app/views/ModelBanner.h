#pragma once

#include "app/views/BannerBox.h"

#include <string>

namespace orrinel {

// Why names are not drawn from the content: no local model server answers, it cannot be used, or it is not
// ready yet.
class ModelBanner : public BannerView {
public:
    ModelBanner(ModelAvailability availability, const std::string& language, QWidget* parent = nullptr);
};

} // namespace orrinel
