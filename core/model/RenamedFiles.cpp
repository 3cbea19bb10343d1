#include "core/model/RenamedFiles.h"

#include "core/foundation/Json.h"

namespace orrinel {

void RenamedFiles::insert(const FileIdentity& identity) {
    if (auto found = m_sequence.find(identity); found != m_sequence.end()) {
        m_order.erase(found->second);
        m_sequence.erase(found);
    }
    const uint64_t sequence = m_next++;
    m_sequence.emplace(identity, sequence);
    m_order.emplace(sequence, identity);
    while (m_order.size() > m_capacity) {
        m_sequence.erase(m_order.begin()->second);
        m_order.erase(m_order.begin());
    }
}

std::vector<FileIdentity> RenamedFiles::identities() const {
    std::vector<FileIdentity> out;
    out.reserve(m_order.size());
    for (const auto& [sequence, identity] : m_order) {
        out.push_back(identity);
    }
    return out;
}

std::optional<RenamedFiles> RenamedFiles::fromJsonText(std::string_view text, std::size_t capacity) {
    const auto document = json::parse(text);
    if (!document || !document->is_object()) {
        return std::nullopt;
    }
    const json::Value* list = json::field(*document, "identities");
    if (!list || !list->is_array()) {
        return std::nullopt;
    }
    RenamedFiles renamed(capacity);
    for (const auto& item : *list) {
        if (auto identity = FileIdentity::fromJson(item)) {
            renamed.insert(*identity);
        }
    }
    return renamed;
}

std::optional<std::string> RenamedFiles::toJsonText() const {
    json::OrderedValue list = json::OrderedValue::array();
    for (const auto& [sequence, identity] : m_order) {
        list.push_back(identity.toJson());
    }
    json::OrderedValue document = json::OrderedValue::object();
    document["identities"] = std::move(list);
    return json::dump(document);
}

} // namespace orrinel
