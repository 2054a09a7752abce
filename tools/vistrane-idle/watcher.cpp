// vistrane-idle's loop (watcher.h).
#include "tools/vistrane-idle/watcher.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace idle {

namespace {

// While something that sends no word when it goes holds the saver back
// (X11's xset s off and XScreenSaverSuspend, or a desktop inhibitor whose
// signal could not be watched), it is asked again this often. Everything
// else says when it lets go, and is asked again then.
constexpr int64_t kRecheckMs = 2000;
// As recheckAt_ this lies beyond any NowMs(), so Decide() stays quiet until onChanged or
// onReleased sets it to 0; PollTimeout() leaves it out of the reckoning.
constexpr int64_t kNever = INT64_MAX;

int64_t NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Whole milliseconds, rounded down: 12 s and 345'678'901 ns give 12345.
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

sigset_t LoopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&set, s);
    return set;
}

}  // namespace

// A signalfd receives just the signals that are blocked; an unblocked SIGTERM would end the
// process at once, without the clean-up at the end of Run().
bool Watcher::BlockSignals()
{
    sigset_t set = LoopSignals();
    return sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
}

Watcher::Watcher(const Options& options, IdleSource& source, sd_bus* session, sd_bus* system,
                 ScreenSaverService* service, DesktopInhibitors& desktop)
    : options_(options), source_(source), session_(session), system_(system), service_(service), desktop_(desktop)
{
    // Runs inside the source's calls from Run(). The user's return forgets the hold and its
    // recheck time, so the next idle time asks afresh and says its reason again.
    source_.onChange = [this](bool idle) {
        idle_ = idle;
        pending_ = idle;
        if (!idle) {
            held_ = false;
            recheckAt_ = -1;
        }
    };
    // 0 is already past, so the next Decide() asks again at once; while nothing is held there is
    // no question waiting.
    desktop_.onChanged = [this] {
        if (held_) recheckAt_ = 0;
    };
    if (service_) {
        service_->onReleased = [this] {
            if (held_) recheckAt_ = 0;
        };
        // The source may still report the same idle time and would send no second event for it, so
        // pending_ is set again here. Decide() then counts a whole timeout from activityAt_.
        service_->onUserActivity = [this] {
            activityAt_ = NowMs();
            if (saver_.Running()) saver_.Stop();
            if (service_) service_->SetActive(false);
            if (idle_) pending_ = true;
        };
    }
}

// The first reason found is the one reported: the source, then the service, then the desktop. The
// second field tells whether its end is announced; the source's is not, so it is polled every
// kRecheckMs.
Hold Watcher::HeldBy()
{
    std::string why = source_.Inhibited();
    if (!why.empty()) return {why, false};
    if (service_) {
        why = service_->Inhibited();
        if (!why.empty()) return {"an inhibition through org.freedesktop.ScreenSaver (" + why + ")", true};
    }
    return desktop_.Inhibited();
}

Watcher::Outcome Watcher::Decide(int64_t now)
{
    if (saver_.Running() || !pending_) return Outcome::Continue;
    // A player's SimulateUserActivity counts as input: a whole timeout
    // from it before the saver may start.
    int64_t quietUntil = activityAt_ < 0 ? -1 : activityAt_ + int64_t{options_.timeout} * 1000;
    // With a timeout of 300 and activity at 1'000'000 ms, the saver waits until 1'300'000, and
    // recheckAt_ makes poll() wake then.
    if (now < quietUntil) {
        recheckAt_ = quietUntil;
        return Outcome::Continue;
    }
    // Both -1 (no time set) and 0 (ask now) pass this test.
    if (recheckAt_ > now) return Outcome::Continue;
    Hold hold = HeldBy();
    if (!hold.why.empty()) {
        // A recheck every two seconds would fill the log, so a reason is printed when the hold
        // begins or when it changes.
        if (!held_ || hold.why != heldWhy_) std::fprintf(stderr, "vistrane-idle: holding back: %s\n", hold.why.c_str());
        held_ = true;
        heldWhy_ = hold.why;
        recheckAt_ = hold.notifies ? kNever : now + kRecheckMs;
        return Outcome::Continue;
    }
    if (held_) std::fprintf(stderr, "vistrane-idle: nothing holds back any more\n");
    held_ = false;
    recheckAt_ = -1;
    // Cleared before the start is tried, so a command that fails is not tried again on each turn
    // of the loop but waits for the next idle event or simulated activity.
    pending_ = false;
    std::string failure;
    if (!saver_.Start(options_.command, &failure)) {
        std::fprintf(stderr, "vistrane-idle: cannot start the saver: %s; watching again\n", failure.c_str());
        return options_.once ? Outcome::Fail : Outcome::Continue;
    }
    if (service_) service_->SetActive(true);
    return Outcome::Continue;
}

Watcher::Outcome Watcher::SaverEnded()
{
    std::string how;
    // The saver is asked about before waitpid(-1) below, which would otherwise take its exit
    // status.
    if (!saver_.Reap(&how)) return Outcome::Continue;
    if (service_) service_->SetActive(false);
    if (!how.empty()) std::fprintf(stderr, "vistrane-idle: the saver %s; watching again\n", how.c_str());
    // Reaped children that are not the saver's are of no interest.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return options_.once ? Outcome::End : Outcome::Continue;
}

// The nearest of the source's time, the recheck and the two buses' deadlines, in milliseconds from
// now. A negative result lets poll() wait without limit; with a source time of -1 and a recheck
// 2000 ms away it is 2000.
int Watcher::PollTimeout(int64_t now, int sourceMs) const
{
    int64_t timeout = sourceMs;
    auto sooner = [&](int64_t ms) {
        if (ms < 0) return;
        if (timeout < 0 || ms < timeout) timeout = ms;
    };
    // A recheck time counts just while Decide() would act on it; otherwise a past one would give 0
    // on every turn and the loop would spin.
    if (pending_ && !saver_.Running() && recheckAt_ >= 0 && recheckAt_ != kNever)
        sooner(recheckAt_ > now ? recheckAt_ - now : 0);
    for (sd_bus* bus : {session_, system_}) {
        uint64_t at = 0;
        // The bus gives an absolute CLOCK_MONOTONIC time in microseconds, the clock NowMs() reads,
        // or UINT64_MAX for none. 5'000'001 becomes 5001 ms.
        if (bus && sd_bus_get_timeout(bus, &at) >= 0 && at != UINT64_MAX) {
            // Rounded up: a wake-up just before the bus's time would come
            // back at once with nothing to do.
            int64_t atMs = static_cast<int64_t>((at + 999) / 1000);
            sooner(atMs > now ? atMs - now : 0);
        }
    }
    return timeout > INT_MAX ? INT_MAX : static_cast<int>(timeout);
}

bool Watcher::BusGone(sd_bus* bus)
{
    // A null bus is not "gone": Run() sets the pointer to null after the first report, so the loss
    // is said once.
    if (!bus || ProcessBus(bus)) return false;
    desktop_.Forget(bus);
    return true;
}

int Watcher::Run()
{
    sigset_t set = LoopSignals();
    int signals = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        std::perror("vistrane-idle: signalfd");
        return 1;
    }
    int status = 0;
    for (;;) {
        int64_t now = NowMs();
        Outcome outcome = Decide(now);
        if (outcome != Outcome::Continue) {
            status = outcome == Outcome::Fail ? 1 : 0;
            break;
        }
        // Messages queued by Decide() or the callbacks go out before the loop sleeps.
        for (sd_bus* bus : {session_, system_})
            if (bus) sd_bus_flush(bus);
        int sourceMs = source_.Prepare();
        // poll() skips negative descriptors, so a missing bus, or a source without a descriptor,
        // keeps its slot.
        pollfd fds[4] = {{signals, POLLIN, 0}, {source_.Fd(), POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        sd_bus* buses[2] = {session_, system_};
        for (int i = 0; i < 2; ++i)
            if (buses[i]) {
                fds[2 + i].fd = sd_bus_get_fd(buses[i]);
                fds[2 + i].events = static_cast<short>(sd_bus_get_events(buses[i]));
            }
        int ready = poll(fds, 4, PollTimeout(now, sourceMs));
        if (ready < 0 && errno != EINTR) {
            std::perror("vistrane-idle: poll");
            status = 1;
            break;
        }
        // Called after a timeout or an interrupted poll() too: the X11 source reads its idle time
        // here, and the Wayland source must end the read that Prepare() announced.
        bool sourceOk = source_.Dispatch(ready > 0 && (fds[1].revents & POLLIN));
        if (ready > 0 && (fds[1].revents & (POLLHUP | POLLERR))) sourceOk = false;
        if (BusGone(session_)) {
            // Without the bus a source on it is gone; any other goes on
            // without the bus's services.
            if (source_.Fd() < 0) sourceOk = false;
            std::fprintf(stderr, "vistrane-idle: the session bus is gone\n");
            session_ = nullptr;
            service_ = nullptr;
        }
        if (BusGone(system_)) {
            std::fprintf(stderr, "vistrane-idle: the system bus is gone; logind's inhibitors are not asked any more\n");
            system_ = nullptr;
        }
        if (!sourceOk) {
            std::fprintf(stderr, "vistrane-idle: %s is gone; ending\n", source_.Name());
            status = 1;
            break;
        }
        bool end = false;
        signalfd_siginfo info{};
        // Several children's ends may arrive as one SIGCHLD. The descriptor does not block, so the
        // read fails once the queue is empty and the loop goes on.
        while (read(signals, &info, sizeof info) == sizeof info) {
            if (info.ssi_signo == SIGCHLD) {
                Outcome o = SaverEnded();
                if (o != Outcome::Continue) end = true;
            } else {
                end = true;
            }
        }
        if (end) break;
    }
    // Each break out of the loop comes through here, so a running saver does not outlive the
    // watcher.
    saver_.Stop();
    if (service_) service_->SetActive(false);
    close(signals);
    return status;
}

}  // namespace idle
