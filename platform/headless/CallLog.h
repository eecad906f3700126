#pragma once

// The record of the calls that matter, kept by the headless backend in the
// order they were made, for tests to search. Calls are named after the
// seam's methods (camelCase, which also keeps them clear of the Windows
// headers' macros such as MessageBox). Each record names the call and
// carries its arguments in fixed places, listed per call below (texts in
// `texts`, numbers in `numbers`, in the order given):
//
//   showCursor             numbers {show 1/0}; result = the new display count
//   setScreenSaverRunning  numbers {on 1/0}; result = 1
//   shellExecute           window = owner; texts {verb, file, parameters, directory};
//                          numbers {show command}; result = the scripted return (> 32 is success)
//   enableWindow           window; numbers {enable 1/0}; result = 1 if it was disabled before
//   setForegroundWindow    window; result = 1/0
//   showWindow             window; numbers {SW_* command}; result = 1 if it was visible before
//   loadLibrary            texts {path as asked}; result = the handle, 0 when it did not load
//   freeLibrary            numbers {handle}
//   procAddress            texts {entry name}; numbers {library}; result = the address or 0
//   pwdChangePassword      window = owner; texts {provider}; numbers {reserved1, reserved2}; result
//   verifyScreenSavePwd    window = owner; result = 1/0
//   openProcessToken       numbers {access}; result = the token or 0
//   lookupPrivilegeValue   texts {privilege name}; result = the identifier, or -1 on failure
//   adjustTokenPrivileges  numbers {token, identifier, attributes}; result = 1/0
//   closeHandle            numbers {handle}
//   exitWindows            numbers {flags, reason}; result = 1/0
//   messageBox             window = owner; texts {text, caption}; numbers {type}; result = button id
//   openFileDialog         window = owner; texts {chosen path, or empty on cancel};
//                          `dialog` holds the options; result = 1 chosen / 0 cancelled
//   messageBeep            (nothing)
//   copyFile               texts {from, to}; numbers {fail if exists 1/0}; result = 1/0
//   deleteFile             texts {path}; result = 1/0
//   writeProfileString     texts {section, key, value, file} ("<null>" for an absent one); result = 1/0
//   screenSaveCommand      window: the default processing of WM_SYSCOMMAND SC_SCREENSAVE reached
//
// `time` is the virtual clock (milliseconds since the backend started).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"

namespace platform {

enum class Call {
    showCursor,
    setScreenSaverRunning,
    shellExecute,
    enableWindow,
    setForegroundWindow,
    showWindow,
    loadLibrary,
    freeLibrary,
    procAddress,
    pwdChangePassword,
    verifyScreenSavePwd,
    openProcessToken,
    lookupPrivilegeValue,
    adjustTokenPrivileges,
    closeHandle,
    exitWindows,
    messageBox,
    openFileDialog,
    messageBeep,
    copyFile,
    deleteFile,
    writeProfileString,
    screenSaveCommand,
};

const char* callName(Call call);

struct CallRecord {
    Call call = Call::messageBeep;
    WindowHandle window = 0;
    std::vector<std::string> texts;
    std::vector<std::int64_t> numbers;
    std::int64_t result = 0;
    std::uint64_t time = 0;
    std::optional<OpenFileOptions> dialog;

    std::string text(std::size_t i) const { return i < texts.size() ? texts[i] : std::string(); }
    std::int64_t number(std::size_t i) const { return i < numbers.size() ? numbers[i] : 0; }
    // One line for failure messages: Name(window, texts..., numbers...) -> result.
    std::string describe() const;
};

class CallLog {
public:
    void add(CallRecord record) { m_records.push_back(std::move(record)); }
    void clear() { m_records.clear(); }

    const std::vector<CallRecord>& all() const { return m_records; }
    std::vector<CallRecord> of(Call call) const;
    std::size_t count(Call call) const;
    // The latest record of a call; nullptr when there is none.
    const CallRecord* last(Call call) const;
    // All records, one per line, for failure messages.
    std::string describe() const;

private:
    std::vector<CallRecord> m_records;
};

}  // namespace platform
