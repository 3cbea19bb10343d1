#pragma once

#include "core/foundation/Expected.h"
#include "platform/signals/SignalPipe.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <system_error>

namespace orrinel {

// Announces a process signal on the event loop's thread. Qt leaves SIGTERM (sent at logout) to its default,
// which ends the process on the spot; connecting `delivered` to quit turns it into a normal quit instead.
class SignalNotifier : public QObject {
    Q_OBJECT

public:
    static Expected<std::unique_ptr<SignalNotifier>, std::error_code> install(int signalNumber,
                                                                              QObject* parent = nullptr);

Q_SIGNALS:
    // Once per wake of the event loop, however many deliveries arrived since the last.
    void delivered();

private:
    SignalNotifier(std::unique_ptr<platform::SignalPipe> pipe, QObject* parent);

    std::unique_ptr<platform::SignalPipe> m_pipe;
    QSocketNotifier m_notifier;
};

} // namespace orrinel
