#include "tests/saver/SaverTestSupport.h"

#include "saver/player/FlashEngine.h"
#include "saver/player/ShockwaveFlash.h"
#include "tests/engine/support/ActionBuilder.h"
#include "tests/engine/support/SwfWriter.h"

namespace saver_test {

using engine::test::ActionBuilder;
using engine::test::SwfWriter;

std::string Movie(int frames, std::uint32_t background, int stopAt, int pinAt) {
    SwfWriter swf;
    swf.frameRate(10).stageSize(550, 400);
    const std::uint16_t box = swf.defineRectangle(100, 80, 0xEEEEEE);
    auto& root = swf.root();
    root.backgroundColor(background);
    root.place(1, box);
    for (int f = 0; f < frames; ++f) {
        if (f == stopAt) {
            root.stop();
        }
        if (f == pinAt) {
            ActionBuilder back;
            back.gotoFrame(std::uint16_t(f - 1)).stop().end();
            root.actions(back);
        }
        root.showFrame();
    }
    const auto bytes = swf.bytes();
    return std::string(bytes.begin(), bytes.end());
}

SaverTest::SaverTest() {
    sys().setModuleFileName("C:\\WINDOWS\\system32\\vesk30.scr");
    sys().addFolder("C:\\movies");
    TFlashEngine::FileReader = [this](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        const auto bytes = sys().readFile(path);
        if (!bytes) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
    };
    TShockwaveFlash::CallObserver = [this](TShockwaveFlash* sender, const std::string& call) {
        calls.push_back(sender->Name() + " " + call);
        callTimes.push_back(hb.clock().now());
    };
}

SaverTest::~SaverTest() {
    finish();
    TFlashEngine::FileReader = nullptr;
    TFlashEngine::Factory = nullptr;
    TShockwaveFlash::CallObserver = nullptr;
}

void SaverTest::writeIni(const std::string& text) { sys().addFile("C:\\WINDOWS\\vesk30.ini", text); }

void SaverTest::start(const std::string& commandLine) {
    sys().setCommandLine(commandLine);
    app = std::make_unique<TApplication>();
    Application->CreateForm(veskForm);
}

void SaverTest::show() { veskForm->SetVisible(true); }

void SaverTest::pump() { Application->ProcessMessages(); }

void SaverTest::runFor(std::uint64_t ms) {
    win().runFor(ms, [] { Application->ProcessMessages(); });
}

void SaverTest::finish() {
    app.reset();
    veskForm = nullptr;
}

std::vector<std::string> SaverTest::callsOf(const std::string& player) const {
    std::vector<std::string> out;
    const std::string prefix = player + " ";
    for (const auto& c : calls) {
        if (c.rfind(prefix, 0) == 0) {
            out.push_back(c.substr(prefix.size()));
        }
    }
    return out;
}

std::vector<std::string> SaverTest::movieLoads(const std::string& player) const {
    std::vector<std::string> out;
    for (const auto& c : callsOf(player)) {
        if (c.rfind("Movie=", 0) == 0) {
            out.push_back(c.substr(6));
        }
    }
    return out;
}

std::optional<std::uint64_t> SaverTest::timeOf(const std::string& call) const {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == call) {
            return callTimes[i];
        }
    }
    return std::nullopt;
}

SaverForm::SaverForm(TComponent* owner, const std::function<void(SaverForm&)>& design) : TForm(owner) {
    Saver = Create<TScreenSaver>(this);
    Saver->SetName("Saver");
    Saver->Setmode(mRun);
    design(*this);
}

}  // namespace saver_test
