#include "app/StationThreads.h"

#include "core/ThreadCall.h"

#include <QCoreApplication>

namespace {

// Everything posted on this thread is handled, also what handling it posts in turn (a received
// block posts its frames, a frame its message).
void HandleAllPosted()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

// Runs work on the thread, after everything posted there, and waits for it.
template <typename Work>
void RunAfterPosted(QThread& thread, const Work& work)
{
    QThread* caller = QThread::currentThread();
    QObject context;
    context.moveToThread(&thread);
    CallOnThread(&context, [&] {
        HandleAllPosted();
        work(caller);
        context.moveToThread(caller);
    });
}

void TakeBack(QThread& thread, const std::vector<QObject*>& objects)
{
    if (!thread.isRunning())
        return;
    RunAfterPosted(thread, [&](QThread* caller) {
        for (QObject* object : objects) {
            if (object && object->thread() == &thread)
                object->moveToThread(caller);
        }
    });
    // A moved object's running timers are registered again by a call queued for it here.
    for (QObject* object : objects) {
        if (object)
            QCoreApplication::sendPostedEvents(object);
    }
}

} // namespace

StationThreads::StationThreads()
{
    m_comms.setObjectName(QStringLiteral("comms"));
    m_comms.start(QThread::HighPriority);
}

StationThreads::~StationThreads()
{
    Stop();
}

void StationThreads::Drain()
{
    if (m_comms.isRunning())
        RunAfterPosted(m_comms, [](QThread*) {});
}

void StationThreads::Stop(const std::vector<QObject*>& objects)
{
    TakeBack(m_comms, objects);
    m_comms.quit();
    m_comms.wait();
}
