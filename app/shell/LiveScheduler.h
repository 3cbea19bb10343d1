#pragma once

#include "app/shell/Scheduler.h"

#include <QPointer>

#include <map>

class QObject;
class QTimer;

namespace orrinel {

// One single-shot timer per scheduled action, owned by the given object: when that object goes, so do its
// pending actions.
class LiveScheduler final : public Scheduler {
public:
    explicit LiveScheduler(QObject* owner);
    ~LiveScheduler() override;
    LiveScheduler(const LiveScheduler&) = delete;
    LiveScheduler& operator=(const LiveScheduler&) = delete;

    Token schedule(std::chrono::milliseconds delay, std::function<void()> action) override;
    void cancel(Token token) override;

private:
    QPointer<QObject> m_owner;
    std::map<Token, QPointer<QTimer>> m_timers;
    Token m_last = 0;
};

} // namespace orrinel
