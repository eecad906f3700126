/*
 * Formats call records as text for failure messages and searches the log by call kind. callName
 * gives each enumerator's own spelling, CallRecord::describe builds one line from it plus the
 * record's fields, and CallLog::describe joins those lines. The of, count and last methods each
 * scan m_records in insertion order; last scans from the end.
 */
#include "platform/headless/CallLog.h"

namespace platform {

const char* callName(Call call) {
    // The switch has a case for each enumerator; the "?" after it is reached only for a value
    // outside them, such as one cast from an integer.
    switch (call) {
    case Call::showCursor: return "showCursor";
    case Call::setScreenSaverRunning: return "setScreenSaverRunning";
    case Call::shellExecute: return "shellExecute";
    case Call::enableWindow: return "enableWindow";
    case Call::setForegroundWindow: return "setForegroundWindow";
    case Call::showWindow: return "showWindow";
    case Call::loadLibrary: return "loadLibrary";
    case Call::freeLibrary: return "freeLibrary";
    case Call::procAddress: return "procAddress";
    case Call::pwdChangePassword: return "pwdChangePassword";
    case Call::verifyScreenSavePwd: return "verifyScreenSavePwd";
    case Call::openProcessToken: return "openProcessToken";
    case Call::lookupPrivilegeValue: return "lookupPrivilegeValue";
    case Call::adjustTokenPrivileges: return "adjustTokenPrivileges";
    case Call::closeHandle: return "closeHandle";
    case Call::exitWindows: return "exitWindows";
    case Call::messageBox: return "messageBox";
    case Call::openFileDialog: return "openFileDialog";
    case Call::messageBeep: return "messageBeep";
    case Call::copyFile: return "copyFile";
    case Call::deleteFile: return "deleteFile";
    case Call::writeProfileString: return "writeProfileString";
    case Call::screenSaveCommand: return "screenSaveCommand";
    }
    return "?";
}

std::string CallRecord::describe() const {
    std::string out = std::string(callName(call)) + "(";
    bool first = true;
    // sep puts ", " before every argument but the first. For example, enableWindow with window 7,
    // numbers {1}, result 1 and time 40 gives "enableWindow(window 7, 1) -> 1 at 40 ms".
    auto sep = [&] {
        if (!first) {
            out += ", ";
        }
        first = false;
    };
    // A zero window counts as absent and is left out of the text.
    if (window) {
        sep();
        out += "window " + std::to_string(window);
    }
    for (const std::string& t : texts) {
        sep();
        out += "\"" + t + "\"";
    }
    for (std::int64_t n : numbers) {
        sep();
        out += std::to_string(n);
    }
    return out + ") -> " + std::to_string(result) + " at " + std::to_string(time) + " ms";
}

// Returns copies, so they stay usable after the log grows or is cleared.
std::vector<CallRecord> CallLog::of(Call call) const {
    std::vector<CallRecord> out;
    for (const CallRecord& r : m_records) {
        if (r.call == call) {
            out.push_back(r);
        }
    }
    return out;
}

std::size_t CallLog::count(Call call) const {
    std::size_t n = 0;
    for (const CallRecord& r : m_records) {
        n += r.call == call ? 1 : 0;
    }
    return n;
}

// The pointer points into m_records, so clear invalidates it and a later add may too.
const CallRecord* CallLog::last(Call call) const {
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (it->call == call) {
            return &*it;
        }
    }
    return nullptr;
}

std::string CallLog::describe() const {
    std::string out;
    for (const CallRecord& r : m_records) {
        out += r.describe() + "\n";
    }
    return out;
}

}  // namespace platform
