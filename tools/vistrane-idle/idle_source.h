// Where vistrane-idle learns that the user is idle: the session's idle
// protocol or service, behind one small interface that the watcher's loop
// polls.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace idle {

class IdleSource {
public:
    virtual ~IdleSource() = default;

    // The name that the start-up line gives ("ext-idle-notify-v1").
    virtual const char* Name() const = 0;
    // The descriptor to poll for reading, or -1 (a source on the session
    // bus is served with the bus).
    virtual int Fd() const { return -1; }
    // Before each poll: send what is queued; the milliseconds until the
    // source wants Dispatch without input (-1: only on input).
    virtual int Prepare() { return -1; }
    // After each poll; false when the source is gone (the compositor or
    // server ended).
    virtual bool Dispatch(bool readable) = 0;
    // Why the desktop itself holds the screen saver back (X11: xset s off),
    // or empty. Nothing says when that changes: while it holds, the watcher
    // asks again every few seconds.
    virtual std::string Inhibited() { return {}; }

    // Called on each change: true when the user has been idle for the
    // timeout, false when they are back.
    std::function<void(bool idle)> onChange;
};

}  // namespace idle
