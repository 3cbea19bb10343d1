#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "app/shell/WatchLoop.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/model/FileEvent.h"
#include "core/model/OrrinelStore.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace orrinel {
namespace {

struct Resolution {
    std::map<Uuid, std::filesystem::path> resolved;
    std::set<Uuid> lost;
    // The stored list after the last refreshed bookmark was written back, if any was.
    std::optional<std::vector<WatchedFolder>> updatedFolders;
};

} // namespace

void AppModel::resolveFolders(Then then) {
    // The list as it is now: folders added or removed meanwhile are the next resolution's business.
    m_serialLane.post(
        this,
        [access = m_inputs.access, store = m_inputs.store, folders = m_folders] {
            Resolution resolution;
            for (const WatchedFolder& folder : folders) {
                auto result = access->resolve(folder);
                if (!result) {
                    resolution.lost.insert(folder.id);
                    continue;
                }
                resolution.resolved[folder.id] = result->url;
                if (result->refreshed) {
                    WatchedFolder refreshed = folder;
                    refreshed.bookmark = *result->refreshed;
                    resolution.updatedFolders = store->updateFolder(refreshed);
                }
            }
            return resolution;
        },
        [this, then = std::move(then)](Resolution resolution) {
            if (resolution.updatedFolders) {
                setFolders(std::move(*resolution.updatedFolders));
            }
            m_resolved = std::move(resolution.resolved);
            setFoldersWithoutAccess(std::move(resolution.lost));
            // Disabled folders are registered too; folders without access are not.
            std::vector<std::pair<WatchedFolder, std::filesystem::path>> registry;
            for (const WatchedFolder& folder : m_folders) {
                if (const auto url = m_resolved.find(folder.id); url != m_resolved.end()) {
                    registry.emplace_back(folder, url->second);
                }
            }
            m_serialLane.post(
                this,
                [engine = m_inputs.engine, prepare = m_inputs.prepareExtraction, registry,
                 quit = m_drainStop.get_token()] {
                    engine->setFolders(registry);
                    // Renames of an earlier run whose folder could not be looked at until now are decided
                    // before anything in it is taken in.
                    const std::size_t recovered = engine->recoverLogged(quit);
                    if (prepare && !registry.empty()) {
                        prepare();
                    }
                    return recovered;
                },
                [this, then](std::size_t recovered) {
                    if (recovered > 0) {
                        saveEngineJournal();
                        republishJournal(then);
                        return;
                    }
                    if (then) {
                        then();
                    }
                });
        });
}

void AppModel::restartWatching() {
    std::vector<WatchedFolder> selection;
    for (const WatchedFolder& folder : m_folders) {
        if (folder.isEnabled && m_resolved.contains(folder.id)) {
            selection.push_back(folder);
        }
    }
    if (m_quitting) {
        return;
    }
    if (!m_watchLoop) {
        if (selection.empty()) {
            return;
        }
        QPointer<AppModel> model(this);
        m_watchLoop = std::make_unique<WatchLoop>(
            m_inputs.watcher, [model](std::vector<FileEvent> events, std::function<void()> handled) {
                // From the loop's thread to the GUI thread; events that find the model gone are dropped.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [model, events = std::move(events), handled = std::move(handled)] {
                        if (model) {
                            model->watchEvents(events, handled);
                        }
                    },
                    Qt::QueuedConnection);
            });
    }
    m_watchLoop->restart(std::move(selection));
}

void AppModel::watchEvents(const std::vector<FileEvent>& events, Then handled) {
    // Each folder's location once for the run; the engine takes the events in their order, then one pump
    // looks at what the whole run left.
    std::vector<std::filesystem::path> urls;
    for (const FileEvent& event : events) {
        log::debug("shell", "event kind={} {}", event.kind.rawValue(), event.url.filename().string());
        if (const auto found = m_resolved.find(event.folderID); found != m_resolved.end()) {
            if (std::find(urls.begin(), urls.end(), found->second) == urls.end()) {
                urls.push_back(found->second);
            }
        }
    }
    m_serialLane.post(
        this,
        [engine = m_inputs.engine, access = m_inputs.access, events, urls] {
            const auto handleAll = [&] {
                for (const FileEvent& event : events) {
                    engine->handle(event);
                }
            };
            if (urls.empty()) {
                handleAll();
            } else {
                access->withAccess(urls, handleAll);
            }
        },
        [this, handled = std::move(handled)] {
            pump([this, handled] {
                refreshPumpInterval();
                handled();
            });
        });
}

void AppModel::sweep(std::optional<Uuid> folderID, RenameEngine::Sweep kind, Then then) {
    const std::vector<std::filesystem::path> urls = resolvedURLs(folderID);
    if (urls.empty()) {
        if (then) {
            then();
        }
        return;
    }
    // Once the watch is in place: a file that arrives while the sweep reads the folder is then announced.
    whenWatching([this, urls, folderID, kind, then = std::move(then)] {
        m_serialLane.post(
            this,
            [engine = m_inputs.engine, access = m_inputs.access, urls, folderID, kind] {
                access->withAccess(urls, [&] { engine->sweep(folderID, kind); });
            },
            [this, then] { pump(then); });
    });
}

void AppModel::restartWatchingAfterRemoval(Then then) {
    restartWatching();
    sweep(std::nullopt, RenameEngine::Sweep::ordinary, std::move(then));
}

} // namespace orrinel
