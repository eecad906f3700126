#pragma once

// The simulated backend for tests: one VirtualClock and one CallLog shared
// by the simulated windows (HeadlessWindows) and system services
// (HeadlessSystem). A test makes one, installs it, and drives and reads it
// through windows(), system(), clock() and log():
//
//     platform::HeadlessBackend hb;
//     platform::ScopedBackend use(hb);          // platform::current() is hb
//     hb.system().addFile("C:\\movies\\a.swf", "FWS...");
//     hb.system().setArguments({"/s"});
//     ... create the application ...
//     hb.windows().runFor(3000);                // timers fire, messages pumped
//     hb.windows().userClick(Point{100, 100});
//     hb.windows().pumpMessages();
//     EXPECT_EQ(hb.log().count(platform::Call::showCursor), 1u);
//
// HeadlessWindows.h and HeadlessSystem.h describe the simulation and
// their test-facing calls. Declare the backend before the objects that use
// it (forms, components), so that they go first.

#include "platform/Backend.h"
#include "platform/headless/CallLog.h"
#include "platform/headless/CivilTime.h"
#include "platform/headless/HeadlessSystem.h"
#include "platform/headless/HeadlessWindows.h"
#include "platform/headless/VirtualClock.h"

namespace platform {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend() = default;
    // Uninstalls itself when it is the installed backend.
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    HeadlessWindows& windows() override { return m_windows; }
    HeadlessSystem& system() override { return m_system; }
    VirtualClock& clock() { return m_clock; }
    CallLog& log() { return m_log; }

private:
    // Declared first: the others hold references to them.
    VirtualClock m_clock;
    CallLog m_log;
    HeadlessSystem m_system{m_clock, m_log};
    HeadlessWindows m_windows{m_clock, m_log};
};

// Installs a backend for the life of a scope and puts the previous one back.
class ScopedBackend {
public:
    explicit ScopedBackend(Backend& backend) : m_previous(installed() ? &current() : nullptr) { install(&backend); }
    ~ScopedBackend() { install(m_previous); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    Backend* m_previous;
};

}  // namespace platform
