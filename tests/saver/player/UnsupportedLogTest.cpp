// What a movie cannot play reaches the debug log's observer once per
// movie: after the movie has played a while, and, for what was not told
// yet, when it is left for the next.

#include <gtest/gtest.h>

#include "saver/player/ShockwaveFlash.h"
#include "tests/engine/support/LackingMovies.h"
#include "tests/saver/SaverTestSupport.h"

namespace saver_test {
namespace {

using Items = std::vector<std::string>;

std::string bytes(const std::vector<std::uint8_t>& movie) { return std::string(movie.begin(), movie.end()); }

class UnsupportedLog : public SaverTest {
protected:
    UnsupportedLog() {
        TShockwaveFlash::UnsupportedObserver = [this](TShockwaveFlash* sender, const std::string& entry) {
            told.push_back(sender->Name() + " " + sender->Movie() + ": " + entry);
        };
    }
    ~UnsupportedLog() override { TShockwaveFlash::UnsupportedObserver = nullptr; }

    void play(const std::string& file) {
        // The stall check stays off: these movies are only played.
        writeIni("[config]\r\nskip=0\r\nplayfile=C:\\movies\\" + file + "\r\n");
        start("/s");
        show();
        pump();
    }

    Items told;
};

TEST_F(UnsupportedLog, EntriesAreToldOnceAfterTheMovieHasPlayedAWhile) {
    sys().addFile("C:\\movies\\a.swf", bytes(engine::test::lackingMethodMovie()));
    play("a.swf");
    runFor(TShockwaveFlash::kUnsupportedAfterMs - 500);
    EXPECT_EQ(told, Items{});
    runFor(1000);
    // The movie loops: by now each call was met many times, and is told once.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].rfind("Flash1 C:\\movies\\a.swf: method MovieClip.attachBitmap (", 0), 0u) << told[0];
    EXPECT_EQ(told[1].rfind("Flash1 C:\\movies\\a.swf: function fscommand2 (", 0), 0u) << told[1];
    EXPECT_EQ(told[2].rfind("Flash1 C:\\movies\\a.swf: class GlowFilter (", 0), 0u) << told[2];
    runFor(10000);
    EXPECT_EQ(told.size(), 3u);
}

TEST_F(UnsupportedLog, AMovieLeftEarlyTellsItsEntriesUnderItsOwnName) {
    sys().addFile("C:\\movies\\a.swf", bytes(engine::test::videoMovie()));
    sys().addFile("C:\\movies\\b.swf", bytes(engine::test::actionScript3Movie()));
    play("a.swf");
    runFor(1000);
    EXPECT_EQ(told, Items{});
    form().Flash1->SetMovie("C:\\movies\\b.swf");
    EXPECT_EQ(told, (Items{"Flash1 C:\\movies\\a.swf: video DefineVideoStream (once)",
                           "Flash1 C:\\movies\\a.swf: video VideoFrame (2 times)"}));
    told.clear();
    runFor(TShockwaveFlash::kUnsupportedAfterMs + 500);
    EXPECT_EQ(told, (Items{"Flash1 C:\\movies\\b.swf: ActionScript 3 FileAttributes flag (once)",
                           "Flash1 C:\\movies\\b.swf: ActionScript 3 DoABC (once)"}));
}

}  // namespace
}  // namespace saver_test
