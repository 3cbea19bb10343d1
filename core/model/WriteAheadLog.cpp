#include "core/model/WriteAheadLog.h"

#include "core/foundation/Json.h"
#include "core/foundation/Log.h"

#include <algorithm>
#include <array>

namespace orrinel {
namespace {

constexpr std::string_view logCategory = "journal";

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
    const auto from = pathFrom(*value, "from");
    const auto to = pathFrom(*value, "to");
    const json::Value* identityValue = json::field(*value, "identity");
    const auto identity = identityValue ? FileIdentity::fromJson(*identityValue) : std::nullopt;
    if (!change || !changeNamed(*change) || !from || !to || !identity) {
        return std::nullopt;
    }
    WriteAheadLog::Intent intent{*changeNamed(*change), *from, *to, *identity, std::nullopt};
    if (const json::Value* entry = json::field(*value, "entry")) {
        intent.entry = JournalEntry::fromJson(*entry);
    }
    parsed.intent = std::move(intent);
    return parsed;
}

} // namespace

WriteAheadLog::WriteAheadLog(std::shared_ptr<FileStorage> storage) : m_storage(std::move(storage)) {
    const auto bytes = m_storage->read(fileName);
    if (!bytes) {
        return;
    }
    std::string_view rest = *bytes;
    std::size_t skipped = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty()) {
            continue;
        }
        const auto parsed = parseLine(line);
        if (!parsed) {
            ++skipped;
            continue;
        }
        m_lines.push_back(Line{parsed->number, std::string(line) + "\n"});
        if (parsed->intent) {
            m_last = std::max(m_last, parsed->number);
        }
    }
    if (skipped > 0) {
        log::error(logCategory, "{} held {} unreadable lines; passing them over", fileName, skipped);
        m_clean = false;
    }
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
    if (auto appended = m_storage->append(*line, fileName); !appended) {
        m_writable = false;
        return unexpected(std::move(appended.error()));
    }
    m_writable = true;
    m_last = number;
    m_lines.push_back(Line{number, *line});
    return number;
}

void WriteAheadLog::end(uint64_t number, bool made) {
    std::lock_guard lock(m_mutex);
    std::string line = endLine(number, made);
    // Only the intent must be on the disk before a rename: a file renamed without its outcome on record is
    // found on the disk at the next start. Waiting here for a second flush per rename would slow every drain.
    if (auto appended = m_storage->appendWithoutFlush(line, fileName); !appended) {
        // The start then looks at the disk for this rename, as after a crash.
        log::error(logCategory, "could not note the outcome of a rename in {}: {}", fileName,
                   appended.error().description);
        return;
    }
    m_lines.push_back(Line{number, std::move(line)});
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
    std::lock_guard lock(m_mutex);
    std::vector<Record> records;
    for (const Line& line : m_lines) {
        auto parsed = parseLine(std::string_view(line.text).substr(0, line.text.size() - 1));
        if (!parsed) {
            continue;
        }
        if (parsed->intent) {
            records.push_back(Record{parsed->number, std::move(*parsed->intent), std::nullopt});
        } else if (auto it = std::ranges::find(records, parsed->number, &Record::number);
                   it != records.end()) {
            it->made = parsed->made;
        }
    }
    return records;
}

Expected<void, StorageError> WriteAheadLog::forgetThrough(uint64_t number) {
    std::lock_guard lock(m_mutex);
    const std::size_t before = m_lines.size();
    std::erase_if(m_lines, [number](const Line& line) { return line.number <= number; });
    if (m_lines.size() == before && m_clean && m_writable) {
        return {};
    }
    std::string text;
    for (const Line& line : m_lines) {
        text += line.text;
    }
    if (auto written = m_storage->write(text, fileName); !written) {
        m_clean = false;
        m_writable = false;
        return unexpected(std::move(written.error()));
    }
    m_clean = true;
    m_writable = true;
    return {};
}

} // namespace orrinel
