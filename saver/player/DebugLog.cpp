/*
 * Appends text lines to a file named by an environment variable. StartDebugLog opens the file once
 * and installs three TShockwaveFlash observers that format their events and pass them to DebugLog.
 * DebugLog writes and flushes one line at a time, and does nothing while no file is open.
 */
#include "saver/player/DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "saver/player/ShockwaveFlash.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
std::unique_ptr<std::FILE, FileCloser> g_log;

}  // namespace

void StartDebugLog() {
    const char* path = std::getenv("LUMORA_SAVER_LOG");
    // Returns early when the variable is unset or empty, and when a log is already open, so a
    // second call does nothing.
    if (!path || !*path || g_log) {
        return;
    }
    // "ab" appends in binary mode, so each "\n" is written as is and a run adds to earlier logs.
    g_log.reset(std::fopen(path, "ab"));
    if (!g_log) {
        return;
    }
    // The observers are installed only once the file has opened, so without a log the players
    // report to nobody.
    TShockwaveFlash::CallObserver = [](TShockwaveFlash* Sender, const std::string& Call) {
        DebugLog(Sender->Name() + " " + Call);
    };
    TShockwaveFlash::UnsupportedObserver = [](TShockwaveFlash* Sender, const std::string& Entry) {
        DebugLog(Sender->Name() + " unsupported " + Sender->Movie() + ": " + Entry);
    };
    TShockwaveFlash::SoundObserver = [](TShockwaveFlash* Sender, const std::string& Note) {
        DebugLog(Sender->Name() + " " + Note);
    };
}

void DebugLog(const std::string& Line) {
    if (!g_log) {
        return;
    }
    std::fputs((Line + "\n").c_str(), g_log.get());
    // Flushing after each line keeps every line written so far on disk even if the process dies.
    std::fflush(g_log.get());
}
