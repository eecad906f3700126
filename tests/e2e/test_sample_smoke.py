"""Smoke test of the class library on the real backend: the sample program
opens its window under Wine, draws it, and ends cleanly when closed."""

import sys

from wine_session import WineSession, require_program, scenario_args


def main():
    args = scenario_args()
    program = require_program(args.bin, "lumora-sample.exe")
    with WineSession(args.out / "sample_smoke") as s:
        s.put_file(r"C:\lumora\lumora-sample.exe", source=program)
        proc = s.start(r"C:\lumora\lumora-sample.exe")
        window = s.wait_window(proc)
        x, y, w, h = s.window_geometry(window)
        assert w > 50 and h > 50, f"window too small: {w}x{h}"
        shot = s.screenshot("sample.png")
        inside = (x + 5, y + 5, x + w - 5, y + h - 5)
        colours = {shot.pixel(px, py) for px in range(inside[0], inside[2], 7) for py in range(inside[1], inside[3], 7)}
        assert len(colours) > 1, "the window shows a single flat colour: nothing was drawn"
        s.click(x + w // 2, y + 4)  # the title bar: focus without pressing a control
        s.key("alt+F4")
        code = s.wait_exit(proc, 15)
        assert code == 0, f"exit code {code}"
    print("sample smoke: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
