#pragma once

#include "core/engine/WorkConditions.h"
#include "core/foundation/Date.h"
#include "core/foundation/Uuid.h"
#include "core/model/HistoryLimit.h"
#include "core/model/ModelAvailability.h"
#include "core/model/Settings.h"
#include "core/model/WatchedFolder.h"
#include "core/naming/ConfidenceFloor.h"
#include "core/naming/ExtractedContent.h"
#include "core/naming/ExtractionError.h"
#include "core/naming/FileKind.h"
#include "core/naming/NameTemplate.h"
#include "core/naming/NamingRequest.h"
#include "core/naming/ProposedFieldValues.h"
#include "core/naming/RawProposal.h"
#include "harness/AppSnapshot.h"
#include "harness/CaptionFixture.h"
#include "harness/FixtureExtractor.h"
#include "harness/FixtureNameProposer.h"
#include "harness/ModelFixture.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// The built-in demonstration scenarios: one date, one watched folder and a table of named situations, each
// with the files lying in the folder, what extraction and the language model find in them and the conditions
// under which they are renamed. Data, built once and handed out as copies.
struct Scenario {
    Scenario() = delete;

    // One file of a scenario's folder.
    struct SeededFile {
        std::string name;
        std::optional<std::string> text = std::nullopt; // what extraction reads in it
        MetadataMap metadata = {};
        std::optional<Date> capturedAt = std::nullopt;
        int64_t size = 24000;
        Date modifiedAt = Scenario::now();
        bool isDownloading = false;
        bool isUbiquitousPlaceholder = false;
        std::optional<std::string> contents = std::nullopt; // the bytes the in-memory file system holds
        std::optional<ExtractionError> extractionFailure = std::nullopt;
        std::optional<ProposedFieldValues> modelAnswer = std::nullopt;
        std::vector<std::string> sceneLabels = {};
        std::optional<int64_t> faceCount = std::nullopt;
        std::optional<CaptionFixture::Response> caption = std::nullopt; // only for the headless run

        FileKind kind() const { return FileKind::fromFileName(name); }
        ExtractedContent extractedContent() const;
        // The request the rename engine builds from this file's content.
        NamingRequest namingRequest(std::string_view templateText, std::string_view instruction) const;
    };

    struct Definition {
        std::string name; // lower-case words joined by hyphens
        std::string summary;
        std::vector<SeededFile> files; // in the order they are seeded, announced and planned
        std::string templateText = "{sender} {title}";
        std::string instruction = {};
        ConfidenceFloor floor = ConfidenceFloor::balanced;
        HistoryLimit historyLimit = HistoryLimit::hundred;
        WorkConditions conditions = {}; // on mains, cool, not paused
        ModelAvailability availability = ModelAvailability::available;
        bool describesPhotos = false;

        // The scenario's settings: its template, instruction, floor, history and conditions; the rest
        // default.
        Settings settings() const;
        // Its template parsed; the default template when it does not parse.
        NameTemplate parsedTemplate() const;
        // One recorded answer per file that has one, keyed by the request the engine will make for it.
        std::vector<ModelFixture> modelFixtures() const;
        FixtureExtractor extractor() const;
        FixtureNameProposer proposer(FixtureNameProposer::Miss onMiss) const;
        // The caption model's title for a picture, when photos are described and its caption cleans up.
        std::optional<RawProposal> sceneProposal(const SeededFile& file) const;
        // Plans every file in one pass, headless, with the engine's building blocks.
        AppSnapshot run() const;
        // The state dump of run().
        std::string render() const;
    };

    // 2026-07-14 08:00:00 UTC.
    static Date now();
    // "UTC": capture dates become days in one fixed zone, so a dump reads the same on every machine.
    static std::string timeZoneId();
    static Uuid folderID();
    // "/Watched/Downloads".
    static std::filesystem::path folderURL();
    static WatchedFolder folder();
    static std::vector<Definition> all();
    static std::vector<std::string> names();
    // Exact, case-sensitive.
    static std::optional<Definition> named(std::string_view name);

    // Recorded contents by name, or the recorded failure; a later file of one name replaces an earlier one.
    static FixtureExtractor extractor(const std::vector<SeededFile>& files);
};

} // namespace orrinel
