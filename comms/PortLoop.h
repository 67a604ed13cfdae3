#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class PortWorker;
class QThread;

// The one thread that reads every open port. It waits in poll() on all of them and on a wake-up
// descriptor, and lets each port's worker read, write what its line held back and notice the
// device going away. A port is read as soon as it has bytes; one wake-up serves every line that
// has some, where sixteen threads woke sixteen times.
//
// The workers share it while any of them lives; it starts with the first and ends with the last.
class PortLoop
{
public:
    static std::shared_ptr<PortLoop> Shared();
    ~PortLoop();
    PortLoop(const PortLoop&) = delete;
    PortLoop& operator=(const PortLoop&) = delete;

    // False when the wake-up descriptor could not be made: such a loop can do nothing.
    bool HasWakeUp() const { return m_wakeFd >= 0; }

    // Runs the task on the loop's thread, after the ports it is serving, and returns its result;
    // false when the loop cannot run it.
    bool Call(std::function<bool()> task);
    // Makes the loop look at its ports again (a write waits for a held line).
    void Wake();

    // On the loop's thread: the worker's port is polled from its next round on, or no longer.
    void Watch(PortWorker* worker);
    void Unwatch(PortWorker* worker);

private:
    struct Task
    {
        std::function<bool()> work;
        bool finished = false;
        bool result = false;
    };

    PortLoop();
    void Run();
    void RunTasks();

    int m_wakeFd = -1;  // eventfd: a task, a stop or bytes to write
    // A QThread, not a bare thread: a serial port makes socket notifiers, which need its thread data.
    std::unique_ptr<QThread> m_thread;
    std::vector<PortWorker*> m_workers;  // loop's thread only

    // Standard ones: the race checker sees through these, where Qt's wait condition, built without
    // it, hides how the lock passes between the threads; the end of Run is told through them too.
    std::mutex m_lock;  // guards everything below
    std::condition_variable m_taskDone;
    std::deque<Task*> m_tasks;  // each waited for by its caller
    bool m_stopping = false;
    bool m_runEnded = false;
};
