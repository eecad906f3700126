/*
 * Paints a panel's background as a colour gradient over what the base panel draws. Paint picks the
 * effect. Every gradient first has BuildColorTable write FColorTable, and the band painters then
 * read it back, so the table is rebuilt on each paint before any band is filled. Band edges come
 * from MulDiv scaling the band index against the panel's width or height. Each setter stores its
 * value and repaints at once.
 */
#include "saver/config/GPanel.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The table's sums must not be rounded again: an 80-bit (or wider) long
// double holds i * step exactly for i below 100 and the sum with a channel
// value of 0..255 without loss in every case the table meets.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the colour table needs a floating-point type of at least 64 bits of mantissa");

constexpr int kSteps = 100;

int Channel(TColor Color, int Shift) { return (std::uint32_t(Color) >> Shift) & 0xFF; }

}  // namespace

TGPanel::TGPanel(TComponent* AOwner) : TPanel(AOwner) {
    // The defaults are set without repainting; the caption is empty.
    SetCaption("");
}

void TGPanel::SetBackGroundEffect(TDirection Value) {
    FBackGroundEffect = Value;
    Repaint();
}

void TGPanel::SetColorEnd(TColor Value) {
    FColorEnd = Value;
    Repaint();
}

void TGPanel::SetColorStart(TColor Value) {
    FColorStart = Value;
    Repaint();
}

// Each of the three channels is interpolated on its own and packed back at its shift. From a
// channel of 200 to 0 in 100 steps the step is -2, so entry 99 is 2 and the table never reaches
// To.
TColor TGPanel::ColorTableEntry(TColor From, TColor To, int Steps, int Index) {
    TColor Result = 0;
    for (int Shift : {0, 8, 16}) {
        const int F = Channel(From, Shift);
        const int T = Channel(To, Shift);
        const double Step = double(T - F) / double(Steps);
        const long double Value = (long double)F + (long double)Index * (long double)Step;
        Result |= TColor(int(std::trunc(Value)) & 0xFF) << Shift;
    }
    return Result;
}

int TGPanel::MulDiv(int A, int B, int C) {
    if (C == 0) {
        return -1;
    }
    const std::int64_t Product = std::int64_t(A) * std::int64_t(B);
    const bool Negative = (Product < 0) != (C < 0);
    // Magnitudes are rounded and the sign is put back afterwards, which sends halves away from
    // zero: MulDiv(1, 150, 100) is (150 + 50) / 100 = 2 and MulDiv(-1, 150, 100) is -2.
    const std::uint64_t N = std::uint64_t(Product < 0 ? -Product : Product);
    const std::uint64_t D = std::uint64_t(C < 0 ? -std::int64_t(C) : std::int64_t(C));
    const std::uint64_t Q = (N + D / 2) / D;  // halves away from zero
    // A quotient beyond int's range also yields -1, the same value a zero divisor gives.
    if (Q > std::uint64_t(std::numeric_limits<int>::max())) {
        return -1;
    }
    return Negative ? -int(Q) : int(Q);
}

// Writes entries 0..Steps-1, capped at the table's 100 slots; entries at or past Steps keep what
// an earlier call left.
void TGPanel::BuildColorTable(TColor From, TColor To, int Steps) {
    for (int I = 0; I < Steps && I < int(FColorTable.size()); ++I) {
        FColorTable[std::size_t(I)] = ColorTableEntry(From, To, Steps, I);
    }
}

// The base panel paints first, and each effect then fills the whole client area over it; a value
// outside the enum leaves only the base painting.
void TGPanel::Paint() {
    TPanel::Paint();
    switch (FBackGroundEffect) {
    case bdFlat: PaintFlat(); break;
    case bdUp: PaintLinear(0); break;
    case bdDown: PaintLinear(1); break;
    case bdLeft: PaintLinear(2); break;
    case bdRight: PaintLinear(3); break;
    case bdHorzIn: PaintInOut(false, false); break;
    case bdHorzOut: PaintInOut(true, false); break;
    case bdVertIn: PaintInOut(false, true); break;
    case bdVertOut: PaintInOut(true, true); break;
    }
}

void TGPanel::FillBand(int Left, int Top, int Right, int Bottom, TColor Color) {
    Canvas()->Brush()->SetColor(Color);
    Canvas()->FillRect(Rect(Left, Top, Right, Bottom));
}

void TGPanel::PaintFlat() { FillBand(0, 0, Width(), Height(), FColorStart); }

// Kinds 0 and 2 start the table at ColorStart, and 1 and 3 at ColorEnd. Kinds 0 and 1 stack bands
// top to bottom, and 2 and 3 lay them left to right, so entry 0 lands at the top or left edge.
void TGPanel::PaintLinear(int Kind) {
    if (Kind == 0 || Kind == 2) {
        BuildColorTable(FColorStart, FColorEnd, kSteps);
    } else {
        BuildColorTable(FColorEnd, FColorStart, kSteps);
    }
    if (Kind == 0 || Kind == 1) {
        PaintHorzBands();
    } else {
        PaintVertBands();
    }
}

// The mirror reads low entries at both edges and high ones at the centre line, so Outward puts
// ColorEnd's side of the table at the edges.
void TGPanel::PaintInOut(bool Outward, bool Vertical) {
    if (Outward) {
        BuildColorTable(FColorEnd, FColorStart, kSteps);
    } else {
        BuildColorTable(FColorStart, FColorEnd, kSteps);
    }
    if (Vertical) {
        PaintVertMirror();
    } else {
        PaintHorzMirror();
    }
}

// Each band's bottom is the next band's top, so the bands tile the height. With Height 150, band 0
// covers 0..2 (1.5 rounds up) and band 1 covers 2..3; with Height 50, band 1 runs from 1 to 1 and
// is empty.
void TGPanel::PaintHorzBands() {
    for (int K = 0; K < kSteps; ++K) {
        FillBand(0, MulDiv(K, Height(), 100), Width(), MulDiv(K + 1, Height(), 100), FColorTable[std::size_t(K)]);
    }
}

void TGPanel::PaintVertBands() {
    for (int K = 0; K < kSteps; ++K) {
        FillBand(MulDiv(K, Width(), 100), 0, MulDiv(K + 1, Width(), 100), Height(), FColorTable[std::size_t(K)]);
    }
}

namespace {
// Band k of a mirrored gradient takes entry 2k + 1 in the first half and
// 198 - 2k in the second.
std::size_t MirrorEntry(int K) { return std::size_t(K < 50 ? 2 * K + 1 : 198 - 2 * K); }
}  // namespace

void TGPanel::PaintHorzMirror() {
    for (int K = 0; K < kSteps; ++K) {
        FillBand(0, MulDiv(K, Height(), 100), Width(), MulDiv(K + 1, Height(), 100), FColorTable[MirrorEntry(K)]);
    }
}

void TGPanel::PaintVertMirror() {
    for (int K = 0; K < kSteps; ++K) {
        FillBand(MulDiv(K, Width(), 100), 0, MulDiv(K + 1, Width(), 100), Height(), FColorTable[MirrorEntry(K)]);
    }
}
