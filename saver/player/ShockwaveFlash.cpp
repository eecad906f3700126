#include "saver/player/ShockwaveFlash.h"

#include <algorithm>
#include <cmath>

#include "platform/Backend.h"

using namespace platform::win;

TShockwaveFlash::TCallObserver TShockwaveFlash::CallObserver;
TShockwaveFlash::TUnsupportedObserver TShockwaveFlash::UnsupportedObserver;
TShockwaveFlash::TSoundObserver TShockwaveFlash::SoundObserver;

namespace {

// The frame timer never runs faster than Windows' timers can, nor slower
// than once a second (a movie of 0.5 frames a second still gets its
// frames: the engine counts the milliseconds that passed).
constexpr int kMinTickMs = 10;
constexpr int kMaxTickMs = 1000;
// Sound is queued this far ahead of the next tick (a slow frame clock
// counts for at most kMaxSoundTickMs of it).
constexpr int kSoundLeadMs = 100;
constexpr int kMaxSoundTickMs = 250;

TColor ColorOfRgb(std::uint32_t Rgb) { return RGB(int((Rgb >> 16) & 0xFF), int((Rgb >> 8) & 0xFF), int(Rgb & 0xFF)); }

}  // namespace

TShockwaveFlash::TShockwaveFlash(TComponent* AOwner) : TCustomControl(AOwner), FEngine(TFlashEngine::Make()) {
    SetColor(clNone);  // Paint covers the whole client area itself
    SetWidth(192);
    SetHeight(192);
}

TShockwaveFlash::~TShockwaveFlash() = default;

void TShockwaveFlash::Note(const std::string& Call) {
    if (CallObserver) {
        CallObserver(this, Call);
    }
}

void TShockwaveFlash::SetMovie(const std::string& Value) {
    Note("Movie=" + Value);
    // The movie left behind tells what it met and was not told yet.
    if (FLoaded) {
        TellUnsupported();
    }
    FPlayedMs = 0;
    FUnsupportedTold = 0;
    // The sound of the movie left behind stops with it.
    if (FWaveOut) {
        FWaveOut->reset();
    }
    FMovie = Value;
    FEngine->SetLoop(FLoop);
    FEngine->LoadMovie(Value);
    FLoaded = true;
    if (!FPlaying) {
        FEngine->Stop();
    }
    FLastTick = platform::current().system().tickCount();
    if (HandleAllocated()) {
        StartClock();
        Invalidate();
    }
}

void TShockwaveFlash::SetLoop(bool Value) {
    Note(Value ? "Loop=true" : "Loop=false");
    FLoop = Value;
    FEngine->SetLoop(Value);
}

void TShockwaveFlash::SetBackgroundColor(int Value) {
    Note("BackgroundColor=" + std::to_string(Value));
    FBackgroundColor = Value;
    FEngine->SetBackgroundColor(Value);
    Invalidate();
}

void TShockwaveFlash::SetBGColor(const std::string& Value) {
    Note("BGColor=" + Value);
    FBGColor = Value;
    FEngine->SetBGColor(Value);
    Invalidate();
}

int TShockwaveFlash::TotalFrames() const { return FEngine->TotalFrames(); }
int TShockwaveFlash::ReadyState() const { return FEngine->ReadyState(); }
int TShockwaveFlash::CurrentFrame() const { return FEngine->CurrentFrame(); }
bool TShockwaveFlash::IsPlaying() const { return FEngine->IsPlaying(); }

void TShockwaveFlash::Play() {
    Note("Play");
    FEngine->Play();
}

void TShockwaveFlash::Stop() {
    Note("Stop");
    FEngine->Stop();
}

void TShockwaveFlash::Forward() {
    Note("Forward");
    FEngine->Forward();
    Invalidate();
}

void TShockwaveFlash::Rewind() {
    Note("Rewind");
    FEngine->Rewind();
    Invalidate();
}

void TShockwaveFlash::DoObjectVerb(int Verb) {
    Note("Verb=" + std::to_string(Verb));
    if (Verb != OLEIVERB_SHOW || !Visible()) {
        return;
    }
    auto& ws = WindowSystem();
    const TWindowHandle h = Handle();
    ws.setWindowPos(h, 0, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
}

// --- the frame clock ------------------------------------------------------------------

void TShockwaveFlash::InitializeWnd() {
    TCustomControl::InitializeWnd();
    if (FLoaded) {
        StartClock();
    }
}

void TShockwaveFlash::DestroyingWnd() {
    StopClock();
    FWaveOut.reset();  // silent at once: the device drops what it holds
    TCustomControl::DestroyingWnd();
}

void TShockwaveFlash::StartClock() {
    const double rate = FEngine->FrameRate();
    int ms = rate > 0 ? int(std::lround(1000.0 / rate)) : kMaxTickMs;
    ms = std::clamp(ms, kMinTickMs, kMaxTickMs);
    WindowSystem().setTimer(Handle(), kFrameTimer, std::uint32_t(ms));
    FTickMs = ms;
    FClockRunning = true;
    FLastTick = platform::current().system().tickCount();
}

void TShockwaveFlash::StopClock() {
    if (FClockRunning && HandleAllocated()) {
        WindowSystem().killTimer(Handle(), kFrameTimer);
    }
    FClockRunning = false;
}

void TShockwaveFlash::Tick() {
    const std::uint32_t now = platform::current().system().tickCount();
    // Unsigned difference: right across the tick count's wrap-around.
    const std::uint32_t elapsed = std::min<std::uint32_t>(now - FLastTick, 60'000);
    FLastTick = now;
    FPlayedMs = std::min<std::uint32_t>(FPlayedMs + elapsed, kUnsupportedAfterMs);
    if (FPlayedMs >= kUnsupportedAfterMs) {
        TellUnsupported();
    }
    const int readyBefore = FEngine->ReadyState();
    const int frames = FEngine->Advance(int(elapsed));
    FeedSound();
    // A movie still being unpacked shows its first frame once it is in.
    if (frames == 0 && FEngine->ReadyState() == readyBefore) {
        return;
    }
    // The window is painted again only when the picture changed: frames
    // that look like the one shown cost neither drawing nor a blit.
    const TRect stage = StageRect();
    if (stage.width() <= 0 || stage.height() <= 0 || FEngine->Redraw(stage.width(), stage.height())) {
        Invalidate();
    }
}

void TShockwaveFlash::FeedSound() {
    // The device opens when a movie first makes a sound; a machine without
    // one plays on in silence, told once.
    if (!FWaveOut) {
        if (FSoundTried || FEngine->AudioIdle()) {
            return;
        }
        FSoundTried = true;
        std::string error;
        FWaveOut = platform::current().system().openWaveOut(TFlashEngine::kAudioRate, error);
        if (!FWaveOut) {
            if (SoundObserver) {
                SoundObserver(this, "no sound: " + error);
            }
            return;
        }
    }
    // Nothing sounds: the device plays out what it has, and nothing is
    // mixed.
    if (FEngine->AudioIdle()) {
        return;
    }
    const std::size_t target =
        std::size_t(TFlashEngine::kAudioRate) * std::size_t(kSoundLeadMs + std::min(FTickMs, kMaxSoundTickMs)) / 1000;
    const std::size_t pending = FWaveOut->pendingFrames();
    if (pending >= target) {
        return;
    }
    const std::size_t frames = target - pending;
    FSoundBuffer.resize(frames * 2);
    FEngine->MixAudio(FSoundBuffer.data(), frames);
    FWaveOut->write(FSoundBuffer.data(), frames);
}

void TShockwaveFlash::TellUnsupported() {
    const std::size_t count = FEngine->UnsupportedCount();
    for (; FUnsupportedTold < count; ++FUnsupportedTold) {
        if (UnsupportedObserver) {
            UnsupportedObserver(this, FEngine->Unsupported(FUnsupportedTold));
        }
    }
}

void TShockwaveFlash::WndProc(TMessage& Message) {
    if (Message.message == WM_TIMER && Message.wParam == kFrameTimer) {
        Tick();
        Message.result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

// --- painting -------------------------------------------------------------------------

TRect TShockwaveFlash::StageRect() {
    const int sw = FEngine->StageWidth();
    const int sh = FEngine->StageHeight();
    const TRect client = ClientRect();
    const int cw = client.width();
    const int ch = client.height();
    if (!FLoaded || sw <= 0 || sh <= 0 || cw <= 0 || ch <= 0) {
        return TRect{};
    }
    // Show all: the largest size of the stage's shape that fits, centred.
    const double scale = std::min(double(cw) / sw, double(ch) / sh);
    const int w = std::clamp(int(std::lround(sw * scale)), 1, cw);
    const int h = std::clamp(int(std::lround(sh * scale)), 1, ch);
    const int left = (cw - w) / 2;
    const int top = (ch - h) / 2;
    return Bounds(left, top, w, h);
}

void TShockwaveFlash::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const TRect stage = StageRect();
    // Around the stage the panel behind shows (the player is transparent
    // there).
    canvas->Brush()->SetColor(Parent() ? Parent()->Color() : clBlack);
    if (stage.width() <= 0 || stage.height() <= 0) {
        canvas->FillRect(client);
        ++FFramesPainted;
        return;
    }
    canvas->FillRect(TRect{client.left, client.top, client.right, stage.top});
    canvas->FillRect(TRect{client.left, stage.bottom, client.right, client.bottom});
    canvas->FillRect(TRect{client.left, stage.top, stage.left, stage.bottom});
    canvas->FillRect(TRect{stage.right, stage.top, client.right, stage.bottom});

    const int w = stage.width();
    const int h = stage.height();
    if (const std::uint32_t* frame = FEngine->Render(w, h)) {
        canvas->DrawPixels(stage, frame, w, h, w);
    } else {
        canvas->Brush()->SetColor(ColorOfRgb(FEngine->BackgroundColor()));
        canvas->FillRect(stage);
    }
    ++FFramesPainted;
}
