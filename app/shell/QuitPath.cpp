/*
 * Ends the event loop, by way of the model's own quit path when there is a model. The callback
 * holds the caller's pointer by reference, so that pointer must outlive the wait for the drain.
 */
#include "app/shell/QuitPath.h"

#include <QCoreApplication>

#include <vector>

namespace orrinel {
namespace {

// Models given up at quit: reachable for good, never destroyed.
std::vector<std::unique_ptr<AppModel>>& abandonedModels() {
    static auto* models = new std::vector<std::unique_ptr<AppModel>>();
    return *models;
}

} // namespace

void quitApplication(std::unique_ptr<AppModel>& model, std::chrono::milliseconds bound) {
    if (!model) {
        QCoreApplication::quit();
        return;
    }
    model->quit(
        [&model](bool drainEnded) {
            if (!drainEnded) {
                // Moving the model out leaves the caller's pointer empty, so its later cleanup
                // destroys nothing.
                abandonedModels().push_back(std::move(model));
            }
            QCoreApplication::quit();
        },
        bound);
}

} // namespace orrinel
