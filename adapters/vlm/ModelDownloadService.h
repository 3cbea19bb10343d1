#pragma once

#include "core/model/VLMModelState.h"

#include <functional>

namespace orrinel {

// The caption model's downloader as the shell uses it: the live one fetches the model from the model hub
// into the data folder; the UI-test mode's scripted one touches neither the network nor any folder.
// Every call may wait (for the disk, or for a running download to stop): call it off the GUI thread.
class ModelDownloadService {
public:
    // Called on the downloader's own threads; it must not block and must not call back into the downloader.
    using StateCallback = std::function<void(const VLMModelState&)>;

    virtual ~ModelDownloadService() = default;

    // ready when the model is complete, else idle; reports nothing.
    virtual VLMModelState currentState() const = 0;
    // Reports downloading and starts the download, unless one is running.
    virtual void start() = 0;
    // Stops the download, removes what is partial, then reports ready or idle.
    virtual void cancel() = 0;
    // Stops the download, removes the whole model, then reports idle.
    virtual void deleteDownload() = 0;
};

} // namespace orrinel
