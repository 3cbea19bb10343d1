/*
 * Runs a program as a child process inside a throwaway folder tree. The constructor makes the
 * tree, start() points the child's environment into it and launches the child, and the destructor
 * stops the child before deleting the tree. The child's standard error goes to a file in that
 * tree, so errorOutput() can be read while it runs or after it ended, but not beyond the life of
 * this object.
 */
#include "bench/app/ProgramRun.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>

namespace orrinel::bench {

ProgramRun::ProgramRun(std::filesystem::path program) : m_program(std::move(program)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrinel-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_home = pattern;
    for (const char* folder : {"runtime", "config", "data", "cache"}) {
        std::filesystem::create_directory(m_home / folder);
    }
    // The runtime folder must be private, as a session's is.
    std::filesystem::permissions(runtimeHome(), std::filesystem::perms::owner_all);
}

ProgramRun::~ProgramRun() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
}

bool ProgramRun::start(const QStringList& arguments, const QProcessEnvironment& extra) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TZ", "UTC");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeHome().string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome().string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((m_home / "cache").string()));
    // Inserted last, so a caller's variable replaces one of the same name set above, the private
    // folders included.
    environment.insert(extra);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    // Into files, not pipes: a pipe nobody reads during a long rest would stall a chatty program.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QString::fromStdString((m_home / "stderr.log").string()));
    // A benchmark stopped by a signal does not take its child along by itself.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Taken before the launch, so times measured from it include starting the process.
    m_startedAt = std::chrono::steady_clock::now();
    m_process->start(QString::fromStdString(m_program.string()), arguments);
    return m_process->waitForStarted(10000);
}

pid_t ProgramRun::pid() const {
    return m_process ? static_cast<pid_t>(m_process->processId()) : 0;
}

bool ProgramRun::isRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

void ProgramRun::stop() {
    // Also guards the signal below: pid() is 0 without a running process, and kill(0, ...) would
    // signal the caller's whole process group.
    if (!isRunning()) {
        return;
    }
    ::kill(pid(), SIGTERM);
    if (!m_process->waitForFinished(30000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

std::string ProgramRun::errorOutput() {
    std::ifstream in(m_home / "stderr.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace orrinel::bench
