/*
 * Runs one shared thread that waits in ppoll on an eventfd and on every watched worker's
 * descriptor, hands each worker the events it got, and then runs the tasks other threads queue
 * through Call, each caller blocking until its task is marked finished. Shared keeps only a weak
 * pointer, so the loop lives while some holder keeps it, and a fresh one is made once the last is
 * gone. Workers give their poll events and the earliest time the loop must look at them again; the
 * eventfd breaks the wait for a task, a stop or a held write.
 */
#include "comms/PortLoop.h"

#include "comms/PortWorker.h"
#include "core/Logging.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

std::shared_ptr<PortLoop> PortLoop::Shared()
{
    static QMutex lock;
    static std::weak_ptr<PortLoop> current;
    QMutexLocker locker(&lock);
    std::shared_ptr<PortLoop> loop = current.lock();
    if (!loop) {
        loop.reset(new PortLoop);
        current = loop;
    }
    return loop;
}

PortLoop::PortLoop()
    : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // Without the eventfd no thread is started, so Call returns false at once for such a loop.
    if (m_wakeFd < 0) {
        qCWarning(lcComms) << "no wake-up descriptor:" << std::strerror(errno);
        return;
    }
    m_thread.reset(QThread::create([this] {
        Run();
        const std::lock_guard lock(m_lock);
        m_runEnded = true;
        m_taskDone.notify_all();
    }));
    m_thread->setObjectName(QStringLiteral("port readers"));
    m_thread->start();
}

PortLoop::~PortLoop()
{
    if (m_thread) {
        {
            const std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        Wake();
        {
            std::unique_lock lock(m_lock);
            m_taskDone.wait(lock, [this] { return m_runEnded; });
        }
        m_thread->wait();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool PortLoop::Call(std::function<bool()> work)
{
    if (!m_thread)
        return false;
    Task task{std::move(work)};
    std::unique_lock lock(m_lock);
    // Once stopping, Run returns before it takes any more tasks, so a task queued now would never
    // finish.
    if (m_stopping)
        return false;
    // The task lives on this caller's stack; the caller stays in the wait below until RunTasks
    // sets finished.
    m_tasks.push_back(&task);
    Wake();
    m_taskDone.wait(lock, [&task] { return task.finished; });
    return task.result;
}

void PortLoop::Wake()
{
    const quint64 one = 1;
    // EAGAIN means the counter is at its maximum, so a wake-up is already pending.
    if (::write(m_wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
        qCWarning(lcComms) << "waking the port readers failed:" << std::strerror(errno);
}

void PortLoop::Watch(PortWorker* worker)
{
    if (std::find(m_workers.begin(), m_workers.end(), worker) == m_workers.end())
        m_workers.push_back(worker);
}

void PortLoop::Unwatch(PortWorker* worker)
{
    m_workers.erase(std::remove(m_workers.begin(), m_workers.end(), worker), m_workers.end());
}

void PortLoop::Run()
{
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> fds;
    std::vector<PortWorker*> polled;
    for (;;) {
        {
            const std::lock_guard lock(m_lock);
            if (m_stopping)
                return;
        }
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> until;
        fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        // A copy, because serving a worker can unwatch it (Lose closes the port), and the copy
        // keeps fds[i + 1] matched to polled[i].
        polled = m_workers;
        for (PortWorker* worker : polled)
            fds.push_back({worker->Handle(), worker->PollEvents(until), 0});
        timespec wait{};
        if (until) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::max(*until - now, Clock::duration::zero()));
            // Example: a deadline 2.5 s ahead gives tv_sec 2 and tv_nsec 500000000; no deadline at
            // all waits without a time limit.
            wait.tv_sec = time_t(ns.count() / 1000000000);
            wait.tv_nsec = long(ns.count() % 1000000000);
        }
        if (::ppoll(fds.data(), fds.size(), until ? &wait : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            // Nothing of the ports can be known any more: each is closed as lost, and may be
            // opened again by the retries.
            qCWarning(lcComms) << "waiting for the ports failed:" << std::strerror(errno);
            for (PortWorker* worker : polled)
                worker->Lose();
        } else {
            // A worker that is lost while being served stops being polled; the others are not
            // touched by that.
            for (size_t i = 0; i < polled.size(); ++i)
                polled[i]->Serve(fds[i + 1].revents);
        }
        // Tasks after the ports: a task's caller may destroy its worker as soon as it returns.
        if (fds[0].revents & POLLIN) {
            quint64 wakeUps;
            // Reading the non-blocking eventfd sets its counter back to zero, so the next ppoll
            // waits again.
            while (::read(m_wakeFd, &wakeUps, sizeof wakeUps) < 0 && errno == EINTR) {
            }
        }
        RunTasks();
    }
}

void PortLoop::RunTasks()
{
    for (;;) {
        Task* task = nullptr;
        {
            const std::lock_guard lock(m_lock);
            if (m_tasks.empty())
                return;
            task = m_tasks.front();
            m_tasks.pop_front();
        }
        // Run without the lock, so the work can itself call Watch or Unwatch and other callers can
        // queue meanwhile.
        const bool result = task->work();
        const std::lock_guard lock(m_lock);
        task->result = result;
        task->finished = true;
        // All waiters share one condition variable, so each is woken and checks its own task.
        m_taskDone.notify_all();
    }
}
