#pragma once

// TGPanel: a panel whose background is a colour gradient in one of nine
// effects — a flat fill, a one-way gradient in four directions, or a
// gradient mirrored about the centre line in four variants. Everything else
// is an ordinary panel: it holds child controls and paints its caption
// first (which the gradient then covers).
//
// A gradient is a table of 100 colours from one colour towards the other
// (the last entry stops 1/100 short of it), drawn as 100 bands whose bounds
// are MulDiv(k, side, 100): bands tile the panel, and on a side shorter
// than 100 pixels some bands are empty. The mirrored effects take the
// entries 1, 3, ..., 99 for the first half and 98, 96, ..., 0 for the
// second, so the halves are not exact images of each other.

#include <array>

#include "components/ExtCtrls.h"
#include "components/Graphics.h"

enum TDirection { bdFlat, bdUp, bdDown, bdLeft, bdRight, bdHorzIn, bdHorzOut, bdVertIn, bdVertOut };

class TGPanel : public TPanel {
public:
    explicit TGPanel(TComponent* AOwner);

    TDirection BackGroundEffect() const { return FBackGroundEffect; }
    void SetBackGroundEffect(TDirection Value);
    TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(TColor Value);
    TColor ColorStart() const { return FColorStart; }
    void SetColorStart(TColor Value);

    void Paint() override;

    // The colour table of the last gradient painted (for tests).
    const std::array<TColor, 100>& ColorTable() const { return FColorTable; }

    // Entry i of a table from From to To in Steps steps: each channel is
    // From + i * step truncated toward zero, the step held as a 64-bit
    // floating-point number and the product and sum taken without further
    // rounding; so from 0 to 6 entry 50 is 2 (not 3) and entry 51 is 3.
    static TColor ColorTableEntry(TColor From, TColor To, int Steps, int Index);
    // Windows' MulDiv: A * B / C rounded to the nearest integer, halves away
    // from zero; -1 when C is 0.
    static int MulDiv(int A, int B, int C);

private:
    void BuildColorTable(TColor From, TColor To, int Steps);
    void PaintFlat();
    void PaintLinear(int Kind);
    void PaintInOut(bool Outward, bool Vertical);
    void PaintHorzBands();
    void PaintVertBands();
    void PaintHorzMirror();
    void PaintVertMirror();
    void FillBand(int Left, int Top, int Right, int Bottom, TColor Color);

    TDirection FBackGroundEffect = bdVertIn;
    TColor FColorEnd = clWhite;
    TColor FColorStart = clTeal;
    std::array<TColor, 100> FColorTable{};
};
