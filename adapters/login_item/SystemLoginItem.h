#pragma once

#include "adapters/login_item/LoginItemService.h"
#include "platform/autostart/AutostartEntry.h"

#include <filesystem>
#include <string>

namespace orrinel {

// The live login item: the application's own file in the user's autostart folder.
class SystemLoginItem : public LoginItemService {
public:
    // This application: its entry "<bundle id>.desktop" in the user's autostart folder starts the running
    // program, shown under the given name.
    explicit SystemLoginItem(std::string name);
    // Another entry and program, for tests.
    SystemLoginItem(AutostartEntry entry, std::filesystem::path executable, std::string name);

    LoginItemStatus status() const override;
    Expected<void, LoginItemError> registerItem() override;
    Expected<void, LoginItemError> unregisterItem() override;

private:
    AutostartEntry m_entry;
    std::filesystem::path m_executable;
    std::string m_name;
};

} // namespace orrinel
