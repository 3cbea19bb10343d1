// orrinel-caption-model: fetches the caption model into Orrinel's model folder and checks that a local vision
// model can caption with it. "--delete" removes the download instead; "--help" says what it does and what
// captions need beyond it.
#include "adapters/vlm/CaptionModel.h"
#include "adapters/vlm/ModelDownloader.h"
#include "core/model/Orrinel.h"
#include "core/model/VLMModelCatalog.h"
#include "platform/files/XdgDirectories.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>

using namespace orrinel;

namespace {

// What the tool does, and what captions need beyond it.
constexpr const char* usage =
    "Usage: orrinel-caption-model [--delete | --help]\n"
    "\n"
    "Downloads Orrinel's caption model for photos (about 565 MB) into\n"
    "  %s\n"
    "checks every file against the size and digest the model hub publishes for it at the pinned\n"
    "revision, then checks that a vision model of a local OpenAI-compatible server on 127.0.0.1\n"
    "answers (for example after `ollama pull llava`).\n"
    "  --delete  removes the downloaded model\n"
    "  --help    shows this text\n"
    "\n"
    "The captions themselves are written by that local vision model. Orrinel asks for them only\n"
    "once the download is complete, and prefers a model of the downloaded model's kind.\n";

} // namespace

// Exits with 0 when the model is complete and a vision model answers, or after the help or the
// removal; with 1 when the download fails; with 2 when the download is complete but no caption
// model could be loaded.
int main(int argc, char** argv) {
    const VLMModelCatalog& catalog = VLMModelCatalog::photoModel();
    const std::filesystem::path base =
        std::filesystem::path(platform::xdgDataHome()) / Orrinel::bundleIdentifier;
    const std::filesystem::path folder = ModelDownloader::modelDirectory(base, catalog);
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::printf(usage, folder.c_str());
        return 0;
    }

    // Declared before the downloader, whose callback refers to all three, so that they outlive it.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<VLMModelState> last;
    ModelDownloader downloader(catalog, folder, [&](const VLMModelState& state) {
        std::lock_guard lock(mutex);
        // Only the newest state is kept; a fraction the loop has not yet read is overwritten.
        last = state;
        changed.notify_all();
    });

    if (argc > 1 && std::string_view(argv[1]) == "--delete") {
        downloader.deleteDownload();
        std::printf("Removed %s\n", folder.c_str());
        return 0;
    }

    std::printf("Caption model %s (%lld MB) into %s\n", catalog.id.c_str(),
                static_cast<long long>(catalog.megabytes()), folder.c_str());
    downloader.start();
    // No percentage equals -1, so even the first 0 % is printed.
    int shown = -1;
    // Taken after start(), so a state reported during that call is not held up. It waits in
    // `last`, and the predicate below finds it without a new notification.
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return last.has_value(); });
        const VLMModelState state = *last;
        // Emptied so that the next wait lasts until another state comes in.
        last.reset();
        if (const auto* downloading = std::get_if<VLMModelState::Downloading>(&state.state)) {
            // Cut, not rounded: 0.426 shows as 42 %. Fractions that give the same whole number
            // print nothing new.
            const int percent = static_cast<int>(downloading->fraction * 100);
            if (percent != shown) {
                shown = percent;
                std::printf("\r%3d %%", percent);
                // The line ends without a newline, so buffered output could otherwise stay unseen.
                std::fflush(stdout);
            }
        } else if (const auto* failed = std::get_if<VLMModelState::Failed>(&state.state)) {
            std::printf("\n%s\n", std::string(failed->failure.message("en")).c_str());
            return 1;
        } else if (std::holds_alternative<VLMModelState::Ready>(state.state)) {
            break;
        }
    }
    // The check below may take a while; a late report from the downloader must not wait for it.
    lock.unlock();
    std::printf("\nThe caption model is complete.\n");

    // Only success matters here: the loaded model is not asked for a caption.
    const auto model = CaptionModel::loadDirectory(folder);
    if (!model) {
        std::printf("Captions cannot be written yet: %s.\n", model.error().description.c_str());
        return 2;
    }
    std::printf("A vision model of the local model server answers: Orrinel can caption photos.\n");
    return 0;
}
