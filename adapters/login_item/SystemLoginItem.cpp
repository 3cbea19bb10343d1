#include "adapters/login_item/SystemLoginItem.h"

#include "core/model/Orrinel.h"

namespace orrinel {

SystemLoginItem::SystemLoginItem(std::string name)
    : SystemLoginItem(AutostartEntry::forApplication(Orrinel::bundleIdentifier),
                      AutostartEntry::currentExecutable(), std::move(name)) {}

SystemLoginItem::SystemLoginItem(AutostartEntry entry, std::filesystem::path executable, std::string name)
    : m_entry(std::move(entry)), m_executable(std::move(executable)), m_name(std::move(name)) {}

LoginItemStatus SystemLoginItem::status() const {
    return LoginItemStatus::fromStatusCode(static_cast<int>(m_entry.state()));
}

Expected<void, LoginItemError> SystemLoginItem::registerItem() {
    auto result = m_entry.install(m_name, m_executable);
    if (!result) {
        return unexpected(LoginItemError{result.error().description});
    }
    return {};
}

Expected<void, LoginItemError> SystemLoginItem::unregisterItem() {
    auto result = m_entry.remove();
    if (!result) {
        return unexpected(LoginItemError{result.error().description});
    }
    return {};
}

} // namespace orrinel
