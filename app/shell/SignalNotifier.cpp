/*
 * Turns a signal pipe into a Qt signal: install() makes the pipe or passes its error on, the
 * notifier watches the read end from the event loop, and what drain() returns decides whether
 * delivered() is emitted.
 */
#include "app/shell/SignalNotifier.h"

namespace orrinel {

Expected<std::unique_ptr<SignalNotifier>, std::error_code> SignalNotifier::install(int signalNumber,
                                                                                   QObject* parent) {
    auto pipe = platform::SignalPipe::install(signalNumber);
    if (!pipe) {
        return unexpected(pipe.error());
    }
    return std::unique_ptr<SignalNotifier>(new SignalNotifier(std::move(pipe).value(), parent));
}

SignalNotifier::SignalNotifier(std::unique_ptr<platform::SignalPipe> pipe, QObject* parent)
    : QObject(parent), m_pipe(std::move(pipe)), m_notifier(m_pipe->readDescriptor(), QSocketNotifier::Read) {
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
        // A wake that finds nothing to drain stays silent.
        if (m_pipe->drain() > 0) {
            Q_EMIT delivered();
        }
    });
}

} // namespace orrinel
