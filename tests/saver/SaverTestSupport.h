#pragma once

// The saver on the headless backend: a fixture that starts the program's
// form with a command line, files and registry set up beforehand, runs its
// message loop through the application's filter on the virtual clock, and
// records every call the form makes on its players.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/Forms.h"
#include "platform/headless/HeadlessBackend.h"
#include "saver/player/vesk30Unit.h"

namespace saver_test {

// Recipe of the movies the tests play (SwfWriter): a 550 x 400 stage at 10
// frames a second, one rectangle, `frames` frames; `stopAt` puts a stop()
// on that frame (0-based); `pinAt` makes that frame go straight back to the
// frame before it and stop (a movie that ignores Forward there).
std::string Movie(int frames, std::uint32_t background = 0x3366CC, int stopAt = -1, int pinAt = -1);

class SaverTest : public ::testing::Test {
protected:
    SaverTest();
    ~SaverTest() override;

    platform::HeadlessBackend hb;
    platform::ScopedBackend use{hb};
    std::unique_ptr<TApplication> app;
    // "Flash1 Play", "flash2 Movie=C:\m\a.swf"... in call order, with the
    // virtual clock's time of each.
    std::vector<std::string> calls;
    std::vector<std::uint64_t> callTimes;

    platform::HeadlessSystem& sys() { return hb.system(); }
    platform::HeadlessWindows& win() { return hb.windows(); }
    TveskForm& form() { return *veskForm; }

    // The settings file in the Windows folder.
    void writeIni(const std::string& text);
    std::string movieFolder() const { return "C:\\movies\\"; }

    // Makes the application and the form with this command line (the
    // program entry up to the message loop).
    void start(const std::string& commandLine);
    // What the message loop does first: shows the main form.
    void show();
    // The message loop through the application's filter.
    void pump();
    void runFor(std::uint64_t ms);
    // WM_QUIT was posted: the program is ending.
    bool ended() { return hb.windows().quitCode().has_value(); }
    // Ends the program as the entry does (the form and its components go).
    void finish();

    // The calls on one player, without its name.
    std::vector<std::string> callsOf(const std::string& player) const;
    std::vector<std::string> movieLoads(const std::string& player) const;
    // The clock's time of the first call equal to `call` ("Flash1 Forward").
    std::optional<std::uint64_t> timeOf(const std::string& call) const;
};

// A form of its own with one screen-saver component, for the component's
// switches and styles; `design` runs while the form's design is read.
class SaverForm : public TForm {
public:
    SaverForm(TComponent* owner, const std::function<void(SaverForm&)>& design);
    TScreenSaver* Saver = nullptr;
};

}  // namespace saver_test
