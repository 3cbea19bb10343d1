#pragma once

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

namespace orrinel::bench {

// The built program run as a child on the offscreen platform, with private runtime, configuration, data and
// cache folders under a temporary folder of its own and TZ=UTC, so that nothing of the user's is read or
// written. Ending the run stops the program and removes the folders.
class ProgramRun {
public:
    explicit ProgramRun(std::filesystem::path program);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    const std::filesystem::path& home() const { return m_home; }
    std::filesystem::path runtimeHome() const { return m_home / "runtime"; }
    std::filesystem::path configHome() const { return m_home / "config"; }
    std::filesystem::path dataHome() const { return m_home / "data"; }

    // Starts the program with the arguments and these variables beside the private folders; false when it
    // could not be started.
    bool start(const QStringList& arguments, const QProcessEnvironment& extra = {});
    pid_t pid() const;
    bool isRunning() const;
    std::chrono::steady_clock::time_point startedAt() const { return m_startedAt; }
    // Asks the program to quit as a logout would (SIGTERM) and waits for it; kills it when it does not end.
    void stop();
    // What the program wrote to its standard error so far.
    std::string errorOutput();

private:
    std::filesystem::path m_program;
    std::filesystem::path m_home;
    std::unique_ptr<QProcess> m_process;
    std::chrono::steady_clock::time_point m_startedAt;
};

} // namespace orrinel::bench
