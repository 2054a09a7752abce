// org.freedesktop.ScreenSaver (screensaver_service.h).
//
// Served at /org/freedesktop/ScreenSaver and at /ScreenSaver, the two
// paths that players use. Each Inhibit returns a new cookie; UnInhibit
// with a cookie of another caller, or an unknown one, fails. A caller's
// inhibitions go when it leaves the bus (a player that crashes keeps
// nothing held).
#include "tools/vistrane-idle/screensaver_service.h"

#include <cerrno>
#include <ctime>

namespace idle {

namespace {

// Keeps a table of inhibitions by cookie and answers the bus calls that add, remove and ask about
// them. Serve registers the methods at both paths and then takes the name; sd-bus hands each
// handler the service object as data. Inhibit adds an entry and tracks its sender, while UnInhibit
// and PeerGone remove entries, and onReleased runs when the last one goes. SetActive feeds the
// state that GetActive, SetActive on the bus and GetActiveTime report. Handlers and callbacks
// share this state without a lock, so the bus must be processed on the thread that uses the
// object.
constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

// The monotonic clock keeps GetActiveTime right when the wall clock is set while the saver runs.
uint64_t NowSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec);
}

}  // namespace

// The two strings after each method name are its argument and result types: Inhibit takes two
// strings ("ss") and returns a 32-bit cookie ("u"). They must agree with what the handler reads
// and replies.
const sd_bus_vtable ScreenSaverService::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", ScreenSaverService::Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", ScreenSaverService::UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActive", "", "b", ScreenSaverService::GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetActive", "b", "b", ScreenSaverService::SetActiveCall, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActiveTime", "", "u", ScreenSaverService::GetActiveTime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SimulateUserActivity", "", "", ScreenSaverService::SimulateUserActivity,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

std::unique_ptr<ScreenSaverService> ScreenSaverService::Serve(sd_bus* bus, bool* ownedElsewhere)
{
    *ownedElsewhere = false;
    if (!bus) return nullptr;
    std::unique_ptr<ScreenSaverService> s(new ScreenSaverService(bus));
    // The objects are there before the name is asked for, so a caller that sees the name appear
    // finds the methods. When a step fails, the destructor drops the slots made so far.
    for (int i = 0; i < 2; ++i)
        if (sd_bus_add_object_vtable(bus, &s->slots_[i], kPaths[i], kInterface, kVtable, s.get()) < 0) return nullptr;
    // Not queued: a desktop that owns the name (KDE Plasma, GNOME Shell)
    // keeps it, and its own inhibitions are read instead.
    int r = sd_bus_request_name(bus, kName, 0);
    if (r < 0) {
        *ownedElsewhere = r == -EEXIST;
        return nullptr;
    }
    return s;
}

ScreenSaverService::~ScreenSaverService()
{
    // This also runs after a Serve that failed before it had the name; the release then returns an
    // error, which is ignored.
    sd_bus_release_name(bus_, kName);
    for (auto* slot : slots_) sd_bus_slot_unref(slot);
    // The tracks carry this object as data for PeerGone, so they must go with it.
    for (auto& [sender, track] : peers_) sd_bus_track_unref(track);
}

std::string ScreenSaverService::Inhibited() const
{
    if (inhibitions_.empty()) return {};
    // The map is sorted by cookie, so the lowest one is named: with 2 and 5 held, the application
    // behind 2 is shown until it lets go.
    const Inhibition& i = inhibitions_.begin()->second;
    return i.application + ": " + i.reason;
}

void ScreenSaverService::SetActive(bool active)
{
    // A repeated state is dropped here; otherwise a second "true" would restart activeSince_ and
    // send ActiveChanged again.
    if (active == active_) return;
    if (active) activeSince_ = NowSeconds();
    active_ = active;
    // The signal goes out from both paths, since a listener may watch just one of them.
    for (const char* path : kPaths) sd_bus_emit_signal(bus_, path, kInterface, "ActiveChanged", "b", active ? 1 : 0);
}

// Inhibit (org.freedesktop.ScreenSaver)
int ScreenSaverService::Inhibit(sd_bus_message* m, void* data, sd_bus_error*)
{
    auto* self = static_cast<ScreenSaverService*>(data);
    const char *application = nullptr, *reason = nullptr;
    int r = sd_bus_message_read(m, "ss", &application, &reason);
    // A negative return makes sd-bus answer the call with an error.
    if (r < 0) return r;
    std::string sender = sd_bus_message_get_sender(m) ? sd_bus_message_get_sender(m) : "";
    // One track serves all inhibitions of a sender, and it is made at the first. If tracking
    // fails, the inhibition is still granted below.
    if (!sender.empty() && !self->peers_.count(sender)) {
        sd_bus_track* track = nullptr;
        if (sd_bus_track_new(self->bus_, &track, PeerGone, self) >= 0) {
            if (sd_bus_track_add_name(track, sender.c_str()) >= 0)
                self->peers_[sender] = track;
            else
                sd_bus_track_unref(track);
        }
    }
    uint32_t cookie = self->nextCookie_++;
    // After 4294967295 the counter wraps to 0 and is moved on to 1, so 0 is never given out as a
    // cookie.
    if (self->nextCookie_ == 0) self->nextCookie_ = 1;
    // The strings are copied here, because application and reason point into the message and do
    // not outlive it.
    self->inhibitions_[cookie] = {sender, application, reason};
    return sd_bus_reply_method_return(m, "u", cookie);
}

// UnInhibit (org.freedesktop.ScreenSaver)
int ScreenSaverService::UnInhibit(sd_bus_message* m, void* data, sd_bus_error* error)
{
    auto* self = static_cast<ScreenSaverService*>(data);
    uint32_t cookie = 0;
    int r = sd_bus_message_read(m, "u", &cookie);
    if (r < 0) return r;
    auto found = self->inhibitions_.find(cookie);
    const char* sender = sd_bus_message_get_sender(m);
    // A cookie held by someone else gets the same answer as an unknown one, and its inhibition
    // stays.
    if (found == self->inhibitions_.end() || (sender && found->second.sender != sender))
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no inhibition of this caller has cookie %u",
                                 cookie);
    // An onReleased handler runs inside Drop, before the caller has its reply.
    self->Drop(cookie);
    return sd_bus_reply_method_return(m, "");
}

// GetActive (org.freedesktop.ScreenSaver)
int ScreenSaverService::GetActive(sd_bus_message* m, void* data, sd_bus_error*)
{
    return sd_bus_reply_method_return(m, "b", static_cast<ScreenSaverService*>(data)->active_ ? 1 : 0);
}

// SetActive (org.freedesktop.ScreenSaver): the saver starts on idle only;
// the answer says whether it runs.
int ScreenSaverService::SetActiveCall(sd_bus_message* m, void* data, sd_bus_error*)
{
    // sd-bus stores a "b" as an int, so a C++ bool would be too small for the read.
    int wanted = 0;
    int r = sd_bus_message_read(m, "b", &wanted);
    if (r < 0) return r;
    return sd_bus_reply_method_return(m, "b", static_cast<ScreenSaverService*>(data)->active_ ? 1 : 0);
}

// GetActiveTime (org.freedesktop.ScreenSaver): seconds the saver has run.
int ScreenSaverService::GetActiveTime(sd_bus_message* m, void* data, sd_bus_error*)
{
    auto* self = static_cast<ScreenSaverService*>(data);
    // The time counts from the last change to active: started at 100 and asked at 160, it answers
    // 60. When the saver does not run, the answer is 0.
    uint32_t seconds = self->active_ ? static_cast<uint32_t>(NowSeconds() - self->activeSince_) : 0;
    return sd_bus_reply_method_return(m, "u", seconds);
}

// SimulateUserActivity (org.freedesktop.ScreenSaver)
int ScreenSaverService::SimulateUserActivity(sd_bus_message* m, void* data, sd_bus_error*)
{
    auto* self = static_cast<ScreenSaverService*>(data);
    if (self->onUserActivity) self->onUserActivity();
    return sd_bus_reply_method_return(m, "");
}

int ScreenSaverService::PeerGone(sd_bus_track* track, void* data)
{
    auto* self = static_cast<ScreenSaverService*>(data);
    // The callback gets only the track, so the sender is found by searching the values.
    for (auto& [sender, t] : self->peers_)
        if (t == track) {
            // The name is copied because DropSender erases the map entry that sender refers to.
            // The loop must end right after, as its iterator is no longer valid.
            std::string gone = sender;
            self->DropSender(gone);
            return 0;
        }
    return 0;
}

void ScreenSaverService::Drop(uint32_t cookie)
{
    inhibitions_.erase(cookie);
    // The entry is erased first, so a handler that calls Inhibited() already gets an empty answer.
    // While other cookies remain, nothing is reported.
    if (inhibitions_.empty() && onReleased) onReleased();
}

void ScreenSaverService::DropSender(const std::string& sender)
{
    // The track remains after UnInhibit, so a sender may be found here with no inhibitions left.
    auto track = peers_.find(sender);
    if (track != peers_.end()) {
        sd_bus_track_unref(track->second);
        peers_.erase(track);
    }
    // Tells a real release from a caller that leaves with nothing held; without it, onReleased
    // would run again for a player that had called UnInhibit before it quit.
    bool had = false;
    for (auto i = inhibitions_.begin(); i != inhibitions_.end();) {
        if (i->second.sender == sender) {
            // erase returns the next entry, so the iterator advances by itself only in the other
            // branch.
            i = inhibitions_.erase(i);
            had = true;
        } else {
            ++i;
        }
    }
    // Reported once after the loop, however many cookies the sender held, and only if no other
    // caller still holds one.
    if (had && inhibitions_.empty() && onReleased) onReleased();
}

}  // namespace idle
