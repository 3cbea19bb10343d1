#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/types.h>

namespace orrinel::testing {

// Every child of this process, running or not yet reaped.
inline std::set<pid_t> childProcesses() {
    std::set<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream listed(task.path() / "children");
        pid_t child = 0;
        while (listed >> child) {
            children.insert(child);
        }
    }
    return children;
}

} // namespace orrinel::testing
