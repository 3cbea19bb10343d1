/*
 * Brings the photo model's download into line with the setting that describes photos. The
 * downloader's state is read on the serial lane, and the reply either adopts that state, starts a
 * download, or cancels one after the setting was switched off. Each path ends by calling the
 * completion once, if there is one.
 */
#include "app/shell/AppModel.h"
#include "core/model/DescriberDownloadOutcome.h"
#include "core/model/Signal.h"
#include "core/model/TelemetryReporter.h"

namespace orrinel {
namespace {

void call(const AppModel::Then& then) {
    if (then) {
        then();
    }
}

bool isUnderWay(const VLMModelState& state) {
    return std::holds_alternative<VLMModelState::Downloading>(state.state) ||
           std::holds_alternative<VLMModelState::Verifying>(state.state);
}

} // namespace

void AppModel::refreshModelState(std::optional<bool> previous, Then then) {
    auto downloader = ensureDownloader();
    if (!downloader) {
        // With no downloader to be had, the failure is shown only while photos are to be
        // described; otherwise the state is left as it was.
        if (m_settings.describesPhotos) {
            assign(m_modelState, VLMModelState::failed(VLMDownloadFailure::other),
                   &AppModel::modelStateChanged);
        }
        call(then);
        return;
    }
    m_serialLane.post(
        this, [downloader] { return downloader->currentState(); },
        [this, downloader, previous, then = std::move(then)](VLMModelState current) {
            // The setting is read again here, not captured when the work was posted, so a switch
            // flipped meanwhile decides what happens.
            if (m_settings.describesPhotos) {
                if (std::holds_alternative<VLMModelState::Ready>(current.state)) {
                    assign(m_modelState, std::move(current), &AppModel::modelStateChanged);
                    call(then);
                } else if (std::holds_alternative<VLMModelState::Downloading>(m_modelState.state)) {
                    call(then);
                } else {
                    // The downloader reports its progress through its callback.
                    m_serialLane.post(
                        this, [downloader] { downloader->start(); }, [then] { call(then); });
                }
                return;
            }
            // No previous value counts as off, so a plain refresh only adopts the state and
            // cancels nothing.
            if (previous.value_or(false)) {
                // Switching captions off when nothing was downloading cancels nothing that the user could
                // notice, so it is no cancelled download either.
                const bool wasUnderWay = isUnderWay(m_modelState);
                m_serialLane.post(
                    this,
                    [downloader, telemetry = m_inputs.telemetry, wasUnderWay] {
                        downloader->cancel();
                        if (wasUnderWay && telemetry) {
                            telemetry->send(Signal::describerDownload(DescriberDownloadOutcome::cancelled));
                        }
                    },
                    [then] { call(then); });
                return;
            }
            assign(m_modelState, std::move(current), &AppModel::modelStateChanged);
            call(then);
        });
}

} // namespace orrinel
