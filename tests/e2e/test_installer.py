"""The installer under Wine: beside a saver it copies the saver into the
system folder keeping its last-write time and asks the shell to install
it (under Wine that starts the copied saver with an empty command line, so
its configuration dialog appears); a second run copies nothing."""

import os
import sys
import time

from wine_session import WineSession, require_program, scenario_args

CONFIG_CAPTION = "Lumora3.3 配置"


def main():
    args = scenario_args()
    installer = require_program(args.bin, "veskinst.exe")
    saver = require_program(args.bin, "vesk30.scr")
    with WineSession(args.out / "installer") as s:
        s.put_file(r"C:\lumora\veskinst.exe", source=installer)
        source = s.put_file(r"C:\lumora\vesk30.scr", source=saver)
        stamp = time.time() - 3 * 86400  # an age of its own, three days back
        os.utime(source, (stamp, stamp))

        proc = s.start(r"C:\lumora\veskinst.exe")
        assert s.wait_exit(proc, 30) == 0, "the installer did not end with exit code 0"
        copied = s.host_path(r"C:\windows\system32\vesk30.scr")
        assert copied.exists(), "no copy in the system folder"
        assert copied.read_bytes() == source.read_bytes()
        assert int(copied.stat().st_mtime) == int(stamp), "the copy did not keep the last-write time"

        # The shell's "install" started the copied saver in its configuration mode.
        window = s.wait_window(name=CONFIG_CAPTION, timeout=30)
        s.screenshot("installer_config.png")
        s.xdotool("windowclose", window)

        # A second run finds a copy of the same age and copies nothing: mark
        # the copy (keeping its time) and see that the mark stays.
        marked = copied.read_bytes() + b"marked"
        copied.write_bytes(marked)
        os.utime(copied, (stamp, stamp))
        proc = s.start(r"C:\lumora\veskinst.exe")
        assert s.wait_exit(proc, 30) == 0
        assert copied.read_bytes() == marked, "the second run copied the saver again"
    print("installer: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
