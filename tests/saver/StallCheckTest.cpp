// The stall check: real movies that stop, end or ignore Forward, played on
// the virtual clock; a scripted player only for a movie that is not yet
// fully loaded at the moment of a nudge.

#include <gtest/gtest.h>

#include "saver/player/FlashEngine.h"
#include "tests/saver/SaverTestSupport.h"

namespace saver_test {
namespace {

using Items = std::vector<std::string>;

class StallCheck : public SaverTest {
protected:
    void play(const std::string& ini) {
        writeIni("[config]\r\n" + ini);
        start("/s");
        show();
        pump();
    }
    // Runs in small steps until `done` holds (at most `limit` ms); the time.
    std::uint64_t runUntil(const std::function<bool()>& done, std::uint64_t limit = 30000) {
        for (std::uint64_t t = 0; t < limit && !done(); t += 50) {
            runFor(50);
        }
        return hb.clock().now();
    }
};

TEST_F(StallCheck, OffTheTicksDoNothing) {
    sys().addFile("C:\\movies\\a.swf", Movie(5));
    play("skip=0\r\nplayfile=C:\\movies\\a.swf\r\n");
    runFor(10000);
    EXPECT_EQ(movieLoads("Flash1").size(), 1u);
    EXPECT_FALSE(timeOf("Flash1 Forward") || timeOf("Flash1 Rewind"));
    EXPECT_EQ(form().PrevFrame(), 0);
    EXPECT_EQ(form().Flash1->CurrentFrame(), 4);  // played to its end and stays there
    EXPECT_EQ(form().Timer1->Interval(), 500u);
}

TEST_F(StallCheck, AMovieStoppedMidwayIsNudgedOnThreeSecondsAfterTheStallIsSeen) {
    sys().addFile("C:\\movies\\a.swf", Movie(100, 0x3366CC, 10));
    sys().addFile("C:\\movies\\b.swf", Movie(5));
    play("playdirectory=1\r\nplayfile=C:\\movies\\a.swf\r\n");
    const auto seen = runUntil([&] { return form().StallPending(); });
    EXPECT_EQ(form().Flash1->CurrentFrame(), 10);
    EXPECT_EQ(form().Timer1->Interval(), 3000u);
    runUntil([&] { return timeOf("Flash1 Forward").has_value(); });
    EXPECT_GE(*timeOf("Flash1 Forward") - seen, 2950u);
    EXPECT_LE(*timeOf("Flash1 Forward") - seen, 3000u);
    // Progress: it plays on from frame 11 and the check is back to 500 ms.
    EXPECT_TRUE(timeOf("Flash1 Play").has_value());
    EXPECT_EQ(form().Timer1->Interval(), 500u);
    EXPECT_FALSE(form().StallPending());
    runFor(2000);
    EXPECT_GT(form().Flash1->CurrentFrame(), 20);
    EXPECT_EQ(movieLoads("Flash1"), (Items{"C:\\movies\\a.swf"}));
}

TEST_F(StallCheck, AMovieThatIgnoresForwardIsLeftForTheNext) {
    // Frame 11 sends the movie straight back to frame 10: Forward brings
    // no progress.
    sys().addFile("C:\\movies\\a.swf", Movie(100, 0x3366CC, 10, 11));
    sys().addFile("C:\\movies\\b.swf", Movie(50));
    play("playdirectory=1\r\nplayfile=C:\\movies\\a.swf\r\n");
    runUntil([&] { return movieLoads("Flash1").size() == 2; });
    EXPECT_EQ(movieLoads("Flash1"), (Items{"C:\\movies\\a.swf", "C:\\movies\\b.swf"}));
    EXPECT_EQ(*timeOf("Flash1 Forward"), *timeOf("Flash1 Movie=C:\\movies\\b.swf"));
    EXPECT_EQ(form().ListBox1->ItemIndex(), 1);
    // The switch keeps the stall interval; the new movie loads with looping off.
    EXPECT_EQ(form().Timer1->Interval(), 3000u);
    EXPECT_EQ(callsOf("Flash1").back(), "Loop=false");
    EXPECT_FALSE(form().Flash1->Loop());
    // The preview player and the path shown are not touched by the switch.
    EXPECT_EQ(form().Edit1->Text(), "C:\\movies\\a.swf");
}

TEST_F(StallCheck, AtTheEndTheLastMovieWrapsToTheFirst) {
    sys().addFile("C:\\movies\\a.swf", Movie(5));
    sys().addFile("C:\\movies\\b.swf", Movie(5));
    play("playdirectory=1\r\nplayfile=C:\\movies\\a.swf\r\n");
    runUntil([&] { return movieLoads("Flash1").size() == 3; });
    EXPECT_EQ(movieLoads("Flash1"), (Items{"C:\\movies\\a.swf", "C:\\movies\\b.swf", "C:\\movies\\a.swf"}));
    EXPECT_EQ(form().ListBox1->ItemIndex(), 0);
    // Each ending was met with Rewind, which makes no progress.
    EXPECT_TRUE(timeOf("Flash1 Rewind").has_value());
    EXPECT_FALSE(timeOf("Flash1 Forward").has_value());
}

TEST_F(StallCheck, ASingleMovieIsRewoundAndLoadedAgain) {
    // One frame: whatever it does, Rewind cannot make progress.
    sys().addFile("C:\\movies\\one.swf", Movie(1));
    play("playfile=C:\\movies\\one.swf\r\n");
    runUntil([&] { return movieLoads("Flash1").size() == 2; });
    const auto flash1 = callsOf("Flash1");
    const auto rewind = std::find(flash1.begin(), flash1.end(), "Rewind");
    ASSERT_NE(rewind, flash1.end());
    EXPECT_EQ(Items(rewind + 1, flash1.end()),
              (Items{"BGColor=", "BackgroundColor=-1", "Movie=C:\\movies\\one.swf", "Play", "Loop=false"}));
    // The first tick already saw the stall: frame 0, the frame remembered
    // at start-up.
    EXPECT_EQ(*timeOf("Flash1 Rewind") - *timeOf("Flash1 Movie=C:\\movies\\one.swf"), 3500u);
}

TEST_F(StallCheck, AMovieThatCannotBePlayedIsLeftLikeAStalledOne) {
    sys().addFile("C:\\movies\\a.swf", "FWS\x0a broken");
    sys().addFile("C:\\movies\\b.swf", Movie(50));
    play("playdirectory=1\r\nplayfile=C:\\movies\\b.swf\r\n");
    EXPECT_NE(form().Flash1->Engine().LoadError(), "");
    runUntil([&] { return movieLoads("Flash1").size() == 2; });
    EXPECT_EQ(movieLoads("Flash1"), (Items{"C:\\movies\\a.swf", "C:\\movies\\b.swf"}));
    EXPECT_EQ(form().Flash1->Engine().LoadError(), "");
}

// A player whose load state, frame and play state the test sets.
class ScriptedEngine : public TFlashEngine {
public:
    struct State {
        int ready = 4;
        int frame = 3;
        int total = 10;
        bool playing = false;
        int forwards = 0;
    };
    explicit ScriptedEngine(std::shared_ptr<State> state) : S(std::move(state)) {}
    void LoadMovie(const std::string&) override {}
    std::string LoadError() const override { return {}; }
    void Play() override { S->playing = true; }
    void Stop() override { S->playing = false; }
    void Forward() override { ++S->forwards; }
    void Rewind() override {}
    int CurrentFrame() const override { return S->frame; }
    int TotalFrames() const override { return S->total; }
    int ReadyState() const override { return S->ready; }
    bool IsPlaying() const override { return S->playing; }
    void SetLoop(bool) override {}
    void SetBackgroundColor(int) override {}
    void SetBGColor(const std::string&) override {}
    std::uint32_t BackgroundColor() const override { return 0; }
    int Advance(int) override { return 0; }
    double FrameRate() const override { return 10; }
    int StageWidth() const override { return 100; }
    int StageHeight() const override { return 100; }
    std::shared_ptr<State> S;
};

TEST_F(StallCheck, AStallStaysPendingWhileTheMovieIsNotFullyLoaded) {
    auto state = std::make_shared<ScriptedEngine::State>();
    TFlashEngine::Factory = [state] { return std::make_unique<ScriptedEngine>(state); };
    sys().addFile("C:\\movies\\a.swf", Movie(5));
    writeIni("[config]\r\nplayfile=C:\\movies\\a.swf\r\n");
    start("/s");
    state->playing = false;
    runFor(500);
    ASSERT_TRUE(form().StallPending());
    EXPECT_EQ(form().PrevFrame(), 3);

    state->ready = 0;
    state->frame = 7;
    runFor(3000);
    EXPECT_EQ(state->forwards, 0);
    EXPECT_TRUE(form().StallPending());
    EXPECT_EQ(form().PrevFrame(), 7);  // refreshed all the same

    state->ready = 4;
    runFor(3000);
    EXPECT_EQ(state->forwards, 1);
}

}  // namespace
}  // namespace saver_test
