/*
 * Supplies the saver's movie engine. Make returns what the test Factory builds when it builds
 * anything, and otherwise a TSwfEngine, which forwards each call to an engine::Player. TSwfEngine
 * draws through a StageRenderer into a FrameBuffer of the requested size. LoadMovie sets the
 * movie's clock and file reader before the load, because the player reads both while loading.
 */
#include "saver/player/FlashEngine.h"

#include "engine/player/Player.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/StageRenderer.h"
#include "platform/Backend.h"

// Both static hooks start empty, so by default the player reads files itself and Make builds the
// SWF engine.
TFlashEngine::TFileReader TFlashEngine::FileReader;
TFlashEngine::TFactory TFlashEngine::Factory;

std::unique_ptr<TFlashEngine> TFlashEngine::Make() {
    if (Factory) {
        // A factory that returns null falls back to the SWF engine.
        if (auto made = Factory()) {
            return made;
        }
    }
    return MakeSwfEngine();
}

namespace {

class TSwfEngine : public TFlashEngine {
public:
    void LoadMovie(const std::string& Path) override {
        // Clocks in movies read Date: they see the computer's local time.
        const platform::LocalTime Now = platform::current().system().localTime();
        FPlayer.setLocalTimeOfDay(Now.year, Now.month, Now.day, Now.hour, Now.minute, Now.second,
                                  Now.milliseconds);
        // The movie and the files it imports from are read the same way.
        if (FileReader) {
            // The reader is copied at load time, so a later change to FileReader does not affect a
            // movie already loaded. Data larger than MaxBytes is discarded and reported as nothing
            // read.
            FPlayer.setFileReader([Reader = FileReader](const std::string& File, std::size_t MaxBytes, std::string&) {
                auto bytes = Reader(File);
                if (bytes && bytes->size() > MaxBytes) {
                    bytes.reset();
                }
                return bytes;
            });
        } else {
            // Clears any reader left by an earlier load on the same engine.
            FPlayer.setFileReader(nullptr);
        }
        FPlayer.loadFromFile(Path);
    }
    std::string LoadError() const override { return FPlayer.loadError(); }

    void Play() override { FPlayer.play(); }
    void Stop() override { FPlayer.stop(); }
    void Forward() override { FPlayer.forward(); }
    void Rewind() override { FPlayer.rewind(); }
    int CurrentFrame() const override { return FPlayer.currentFrame(); }
    int TotalFrames() const override { return FPlayer.totalFrames(); }
    int ReadyState() const override { return FPlayer.readyState(); }
    bool IsPlaying() const override { return FPlayer.isPlaying(); }
    void SetLoop(bool Value) override { FPlayer.setLoop(Value); }
    void SetBackgroundColor(int Value) override { FPlayer.setBackgroundColor(Value); }
    void SetBGColor(const std::string& Value) override { FPlayer.setBGColor(Value); }
    std::uint32_t BackgroundColor() const override { return FPlayer.backgroundColor(); }
    int Advance(int Milliseconds) override { return FPlayer.advance(Milliseconds); }
    double FrameRate() const override { return FPlayer.frameRate(); }
    int StageWidth() const override { return FPlayer.stageWidth(); }
    int StageHeight() const override { return FPlayer.stageHeight(); }
    std::size_t UnsupportedCount() const override { return FPlayer.unsupported().size(); }
    std::string Unsupported(std::size_t Index) const override {
        const auto& entries = FPlayer.unsupported();
        // An index out of range gives an empty string.
        return Index < entries.size() ? entries[Index].textWithCount() : std::string();
    }

    void MixAudio(std::int16_t* Out, std::size_t Frames) override { FPlayer.mixAudio(Out, Frames); }
    bool AudioIdle() const override { return FPlayer.audioIdle(); }

    bool Redraw(int Width, int Height) override {
        if (FFrame.width() != Width || FFrame.height() != Height) {
            FFrame.resize(Width, Height);
            // The size is checked again because resize may leave the buffer at other dimensions
            // when the request is beyond its limits; nothing is drawn then.
            if (FFrame.width() != Width || FFrame.height() != Height) {
                return false;  // beyond the frame buffer's limits
            }
            // A new buffer has none of the old pixels, so the renderer is told to redraw
            // everything.
            FRenderer.invalidate();
        }
        if (!FRenderer.draw(FPlayer, FFrame)) {
            return false;
        }
        // The stage is opaque: drop the alpha byte the window does not take.
        std::uint32_t* p = FFrame.data();
        for (std::size_t i = 0, n = std::size_t(Width) * std::size_t(Height); i < n; ++i) {
            // For example, 0x80FF0000 becomes 0x00FF0000: only the colour bytes remain.
            p[i] &= 0x00FFFFFFu;
        }
        return true;
    }

    const std::uint32_t* Render(int Width, int Height) override {
        // The result of Redraw is ignored: the buffer is returned whenever its size matches, and
        // when drawing failed the caller sees whatever the buffer already held.
        Redraw(Width, Height);
        return FFrame.width() == Width && FFrame.height() == Height ? FFrame.data() : nullptr;
    }

private:
    engine::Player FPlayer;
    engine::render::StageRenderer FRenderer;
    engine::render::FrameBuffer FFrame;
};

}  // namespace

std::unique_ptr<TFlashEngine> MakeSwfEngine() { return std::make_unique<TSwfEngine>(); }
