#pragma once
#include <QThread>

#include <vector>

class QObject;

// The thread the channels' path runs on beside the user-interface thread and the port readers,
// with an event loop of its own: every channel's framing, frame timing and replies, the archiving
// of each batch before its ACKs, and then listing and forwarding to the remote monitor. So no
// display, pipe, box or paint holds up an acknowledgement or a record's time.
class StationThreads
{
public:
    StationThreads();
    ~StationThreads();  // Stop()
    StationThreads(const StationThreads&) = delete;
    StationThreads& operator=(const StationThreads&) = delete;

    QThread* Comms() { return &m_comms; }

    // Has what the thread has been handed worked off, so the ACKs that waited for it go out; the
    // lines stay open.
    void Drain();

    // Takes the objects back to the calling thread once everything posted to them is handled (what
    // the lines delivered is archived), then ends the thread. The objects may then be destroyed on
    // the calling thread.
    void Stop(const std::vector<QObject*>& objects = {});

private:
    QThread m_comms;
};
