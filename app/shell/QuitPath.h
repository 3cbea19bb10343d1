#pragma once

#include "app/shell/AppModel.h"

#include <chrono>
#include <memory>

namespace orrinel {

// How the program ends, from the tray's quit and from SIGTERM (a logout sends it): the model's quit path,
// then the end of the event loop, after which the caller destroys the model and with it the services in
// order. If a file was still being processed when the bound ran out, the model is not destroyed at all (a
// call still runs on the engine) and the process ends around it.
void quitApplication(std::unique_ptr<AppModel>& model, std::chrono::milliseconds bound = AppModel::quitBound);

} // namespace orrinel
