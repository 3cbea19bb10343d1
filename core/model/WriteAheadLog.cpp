#include "core/model/WriteAheadLog.h"

#include "core/foundation/Json.h"
#include "core/foundation/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace orrinel {
namespace {

constexpr std::string_view logCategory = "journal";

StorageError notKeptAside() {
    return StorageError{fmt::format("{} cannot be read and is not yet kept aside", WriteAheadLog::fileName)};
}

constexpr std::array<std::pair<WriteAheadLog::Change, std::string_view>, 4> changeNames{{
    {WriteAheadLog::Change::rename, "rename"},
    {WriteAheadLog::Change::undo, "undo"},
    {WriteAheadLog::Change::redo, "redo"},
    {WriteAheadLog::Change::edit, "edit"},
}};

std::string_view nameOf(WriteAheadLog::Change change) {
    for (const auto& [value, name] : changeNames) {
        if (value == change) {
            return name;
        }
    }
    return "rename";
}

std::optional<WriteAheadLog::Change> changeNamed(std::string_view name) {
    for (const auto& [value, text] : changeNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::string pathBytes(const std::filesystem::path& path) {
    const std::string& text = path.native();
    return json::dataToJson(std::vector<uint8_t>(text.begin(), text.end()));
}

std::optional<std::filesystem::path> pathFrom(const json::Value& object, std::string_view key) {
    const auto bytes = json::data(object, key);
    if (!bytes) {
        return std::nullopt;
    }
    return std::filesystem::path(std::string(bytes->begin(), bytes->end()));
}

// One line of the file read: an intent, or the end of one.
struct Parsed {
    uint64_t number = 0;
    std::optional<WriteAheadLog::Intent> intent;
    std::optional<bool> made;
};

std::optional<Parsed> parseLine(std::string_view line) {
    const auto value = json::parse(line);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    const auto number = json::integer(*value, "n");
    if (!number || *number <= 0) {
        return std::nullopt;
    }
    Parsed parsed;
    parsed.number = static_cast<uint64_t>(*number);
    if (const auto made = json::boolean(*value, "made")) {
        parsed.made = made;
        return parsed;
    }
    const auto change = json::string(*value, "change");
    auto from = pathFrom(*value, "from");
    auto to = pathFrom(*value, "to");
    const json::Value* identityValue = json::field(*value, "identity");
    auto identity = identityValue ? FileIdentity::fromJson(*identityValue) : std::nullopt;
    const auto changed = change ? changeNamed(*change) : std::nullopt;
    if (!changed || !from || !to || !identity) {
        return std::nullopt;
    }
    WriteAheadLog::Intent intent{*changed, std::move(*from), std::move(*to), std::move(*identity),
                                 std::nullopt};
    if (const json::Value* entry = json::field(*value, "entry")) {
        intent.entry = JournalEntry::fromJson(*entry);
    }
    parsed.intent = std::move(intent);
    return parsed;
}

} // namespace

WriteAheadLog::WriteAheadLog(std::shared_ptr<FileStorage> storage, std::optional<std::string> unreadableName)
    : m_storage(std::move(storage)), m_unreadableName(std::move(unreadableName)) {
    auto read = m_storage->readIfPresent(fileName);
    if (!read) {
        // Read as missing, its records would be replaced by the first rewrite.
        log::error(logCategory, "{} could not be read ({}); starting a new one once it is kept aside",
                   fileName, read.error().description);
        m_unreadable = true;
        m_writable = keepUnreadableAside_locked();
        return;
    }
    if (!*read) {
        return;
    }
    m_text = std::move(**read);
    m_lines.reserve(static_cast<std::size_t>(std::ranges::count(m_text, '\n')) + 1);
    const std::string_view bytes = m_text;
    std::size_t skipped = 0;
    for (std::size_t offset = 0; offset < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', offset), bytes.size());
        const std::string_view line = bytes.substr(offset, end - offset);
        const std::size_t start = std::exchange(offset, end + 1);
        if (line.empty()) {
            continue;
        }
        auto parsed = parseLine(line);
        if (!parsed) {
            ++skipped;
            continue;
        }
        if (parsed->intent) {
            m_last = std::max(m_last, parsed->number);
        }
        m_lines.push_back(Line{parsed->number, start, line.size(), parsed->made});
    }
    // A last line without its newline was cut short, even when it reads as a record: the next append would
    // run on from it.
    const bool torn = !bytes.empty() && bytes.back() != '\n';
    if (skipped == 0 && !torn) {
        return;
    }
    if (skipped > 0) {
        log::error(logCategory, "{} held {} unreadable lines; passing them over", fileName, skipped);
    }
    if (auto rewritten = rewrite_locked(); !rewritten) {
        log::error(logCategory, "could not rewrite {} without them: {}", fileName,
                   rewritten.error().description);
        m_clean = false;
        m_torn = torn;
    }
}

bool WriteAheadLog::keepUnreadableAside_locked() {
    if (!m_unreadable) {
        return true;
    }
    if (!m_unreadableName) {
        return false;
    }
    const std::string& base = *m_unreadableName;
    const std::size_t dot = std::min(base.rfind('.'), base.size());
    std::string name = base;
    // Never onto a file kept earlier, readable or not.
    for (int n = 2; n < 1000; ++n) {
        const auto there = m_storage->readIfPresent(name);
        if (there && !*there) {
            break;
        }
        name = base.substr(0, dot) + "-" + std::to_string(n) + base.substr(dot);
    }
    if (auto moved = m_storage->rename(fileName, name); !moved) {
        // Moved or removed by someone else meanwhile: nothing is in the way of a new log any more.
        if (const auto there = m_storage->readIfPresent(fileName); there && !*there) {
            log::notice(logCategory, "the unreadable {} is gone; beginning a new one", fileName);
            m_unreadable = false;
            return true;
        }
        if (!std::exchange(m_toldNotKept, true)) {
            log::error(logCategory,
                       "could not keep the unreadable {} as {} ({}); nothing is renamed until it can be kept",
                       fileName, name, moved.error().description);
        }
        return false;
    }
    log::notice(logCategory, "kept the unreadable {} as {}; its records are there", fileName, name);
    m_unreadable = false;
    return true;
}

Expected<void, StorageError> WriteAheadLog::append_locked(const std::string& line, bool flush) {
    if (!keepUnreadableAside_locked()) {
        return unexpected(notKeptAside());
    }
    const std::string text = m_torn ? "\n" + line : std::string();
    const std::string_view bytes = m_torn ? std::string_view(text) : std::string_view(line);
    auto appended =
        flush ? m_storage->append(bytes, fileName) : m_storage->appendWithoutFlush(bytes, fileName);
    if (appended) {
        m_torn = false;
    }
    return appended;
}

Expected<void, StorageError> WriteAheadLog::rewrite_locked() {
    std::size_t size = 0;
    for (const Line& line : m_lines) {
        size += line.size + 1;
    }
    std::string text;
    text.reserve(size);
    for (Line& line : m_lines) {
        const std::size_t offset = text.size();
        text.append(m_text, line.offset, line.size).push_back('\n');
        line.offset = offset;
    }
    auto written = m_storage->write(text, fileName);
    // The lines point into the new text either way; only the file may still hold the old one.
    m_text = std::move(text);
    return written;
}

std::optional<std::string> WriteAheadLog::intentLine(uint64_t number, const Intent& intent) {
    json::OrderedValue out;
    out["n"] = number;
    out["change"] = nameOf(intent.change);
    out["from"] = pathBytes(intent.from);
    out["to"] = pathBytes(intent.to);
    out["identity"] = intent.identity.toJson();
    if (intent.entry && intent.entry->isStorable()) {
        out["entry"] = intent.entry->toJson();
    }
    auto text = json::dump(out);
    if (!text) {
        // Only the entry's texts could fail; the identity and the paths alone still say what was renamed.
        out.erase("entry");
        text = json::dump(out);
    }
    if (!text) {
        return std::nullopt;
    }
    return *text + "\n";
}

std::string WriteAheadLog::endLine(uint64_t number, bool made) {
    json::OrderedValue out;
    out["n"] = number;
    out["made"] = made;
    return json::dump(out).value_or("") + "\n";
}

Expected<uint64_t, StorageError> WriteAheadLog::begin(const Intent& intent) {
    std::lock_guard lock(m_mutex);
    const uint64_t number = m_last + 1;
    const auto line = intentLine(number, intent);
    if (!line) {
        return unexpected(StorageError{"the record of a rename could not be encoded"});
    }
    if (auto appended = append_locked(*line, true); !appended) {
        m_writable = false;
        return unexpected(std::move(appended.error()));
    }
    m_writable = true;
    m_last = number;
    const std::size_t offset = m_text.size();
    m_text += *line;
    m_lines.push_back(Line{number, offset, line->size() - 1, std::nullopt});
    return number;
}

void WriteAheadLog::end(uint64_t number, bool made) {
    std::lock_guard lock(m_mutex);
    std::string line = endLine(number, made);
    // Only the intent must be on the disk before a rename: a file renamed without its outcome on record is
    // found on the disk at the next start. Waiting here for a second flush per rename would slow every drain.
    if (auto appended = append_locked(line, false); !appended) {
        // The start then looks at the disk for this rename, as after a crash.
        log::error(logCategory, "could not note the outcome of a rename in {}: {}", fileName,
                   appended.error().description);
        return;
    }
    const std::size_t offset = m_text.size();
    m_text += line;
    m_lines.push_back(Line{number, offset, line.size() - 1, made});
}

uint64_t WriteAheadLog::lastNumber() const {
    std::lock_guard lock(m_mutex);
    return m_last;
}

bool WriteAheadLog::isWritable() const {
    std::lock_guard lock(m_mutex);
    return m_writable;
}

std::vector<WriteAheadLog::Record> WriteAheadLog::records() const {
    return *records(std::stop_token());
}

std::optional<std::vector<WriteAheadLog::Record>> WriteAheadLog::records(std::stop_token stop) const {
    // Often enough that a stop is seen within a millisecond or so, seldom enough to cost nothing.
    constexpr std::size_t linesBetweenLooks = 256;
    std::lock_guard lock(m_mutex);
    const auto intents =
        static_cast<std::size_t>(std::ranges::count_if(m_lines, [](const Line& line) { return !line.made; }));
    std::vector<Record> records;
    records.reserve(intents);
    // Where each number's intent is: a log of a hundred thousand records is read at start in one pass.
    std::unordered_map<uint64_t, std::size_t> intentAt;
    intentAt.reserve(intents);
    std::size_t read = 0;
    for (const Line& line : m_lines) {
        if (++read % linesBetweenLooks == 0 && stop.stop_requested()) {
            return std::nullopt;
        }
        if (line.made) {
            if (const auto it = intentAt.find(line.number); it != intentAt.end()) {
                records[it->second].made = line.made;
            }
            continue;
        }
        auto parsed = parseLine(std::string_view(m_text).substr(line.offset, line.size));
        if (parsed && parsed->intent) {
            intentAt.try_emplace(line.number, records.size());
            records.push_back(Record{line.number, std::move(*parsed->intent), std::nullopt});
        }
    }
    return records;
}

Expected<void, StorageError> WriteAheadLog::forgetThrough(uint64_t number) {
    std::lock_guard lock(m_mutex);
    if (!keepUnreadableAside_locked()) {
        m_writable = false;
        return unexpected(notKeptAside());
    }
    const std::size_t before = m_lines.size();
    std::erase_if(m_lines, [number](const Line& line) { return line.number <= number; });
    if (m_lines.size() != before || !m_clean || !m_writable) {
        if (auto written = rewrite_locked(); !written) {
            m_clean = false;
            m_writable = false;
            return unexpected(std::move(written.error()));
        }
        m_clean = true;
        m_torn = false;
    }
    // A rewrite replaces the file through a new one, which says nothing of whether it can be added to; an
    // empty append opens it as a begin would.
    if (auto probed = m_storage->appendWithoutFlush("", fileName); !probed) {
        m_writable = false;
        return unexpected(std::move(probed.error()));
    }
    m_writable = true;
    return {};
}

} // namespace orrinel
