#!/usr/bin/env python3
"""How the watching window (panelhost view --watch) takes rebuilds, for
docs/layouts.md: the time from a module file settling to its new picture on
the screen (a sound rebuild) or to its refusal (a rebuild whose module_init
hangs), and the window process's memory after swaps alternating sound and
faulting builds.
Runs the window under a virtual X display, as tests/designer/watch_test.sh
does, on the fixtures and fault gauges of a test build.

Usage: scripts/measure_watch.py [BIN_DIR] [--saves N] [--swaps N]
BIN_DIR defaults to build/win32/bin (after ./test.sh -R faults). The call limit
is PANELHOST_CALL_SECONDS (10 s unless set)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SETTLE = 0.25                         # the window's wait for a file to stop changing


def wine_env():
    out = subprocess.run(["bash", "-c", f". {ROOT}/scripts/wine-env.sh && env -0"], capture_output=True, check=True)
    return dict(item.split("=", 1) for item in out.stdout.decode().split("\0") if "=" in item)


def window_rss_kib(marker):
    """The resident memory of the window's process: the one whose command line names the layout."""
    for status in Path("/proc").glob("[0-9]*/cmdline"):
        try:
            cmd = status.read_bytes()
        except OSError:
            continue
        if b"panelhost.exe" in cmd and marker.encode() in cmd and b"explorer" not in cmd:
            text = (status.parent / "status").read_text()
            return int(re.search(r"VmRSS:\s+(\d+)", text).group(1))
    return None


class Window:
    def __init__(self, env, work, exe):
        self.out = work / "measure.out"
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        env["DISPLAY"] = ":" + self.xvfb.stdout.readline().decode().strip()
        self.wine = subprocess.Popen(["wine", "explorer", f"/desktop=panelhost_measure_{os.getpid()},1024x768", str(exe),
                                      "view", "--layout", "measure_watch.toml", "--watch", "--seconds", "3600"],
                                     cwd=work, env=env, stdout=self.out.open("wb"), stderr=subprocess.STDOUT)

    def text(self):
        return self.out.read_bytes().decode(errors="replace").replace("\r", "")

    def wait(self, pattern, seen, timeout=120):
        """Waits for one more line matching pattern than `seen`; returns the time it came, or None."""
        end = time.time() + timeout
        while time.time() < end:
            if len(re.findall(pattern, self.text(), re.M)) > seen:
                return time.time()
            time.sleep(0.02)
        return None

    def count(self, pattern):
        return len(re.findall(pattern, self.text(), re.M))

    def close(self):
        self.wine.terminate()
        self.xvfb.terminate()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin", nargs="?", default=str(ROOT / "build/win32/bin"))
    parser.add_argument("--saves", type=int, default=20, help="sound rebuilds timed")
    parser.add_argument("--swaps", type=int, default=100)
    args = parser.parse_args()
    bin_dir = Path(args.bin).resolve()
    work = bin_dir / "measure_watch"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir()
    shutil.copy(bin_dir / "fixture_icon.gau", work / "watched.gau")
    (work / "measure_watch.toml").write_text('[panel]\nsize = [80, 60]\nbackground = "#204060"\n\n'
                                             '[[gauge]]\nmodule = "watched.gau"\nposition = [10, 10]\n')
    env = wine_env()
    window = Window(env, work, bin_dir / "panelhost.exe")
    try:
        if window.wait(r"^panel at", 0) is None:
            sys.exit("the window did not open:\n" + window.text())

        def swap(gauge, pattern):
            seen = window.count(pattern)
            shutil.copy(bin_dir / gauge, work / "watched.gau")
            written = time.time()
            came = window.wait(pattern, seen)
            if came is None:
                sys.exit(f"{gauge}: no line matching {pattern}:\n" + window.text())
            return came - written - SETTLE

        sound = []
        for _ in range(args.saves):
            swap("fixture_icon.gau", r"on screen \d+ ms after the file settled")
            sound.append(int(re.findall(r"on screen (\d+) ms after the file settled", window.text())[-1]))
        hang = [swap("fault_init_hangs.gau", r"module_init: did not return within") for _ in range(2)]
        print(f"sound rebuild, file last written to picture on the screen: {min(sound)} to {max(sound)} ms, "
              f"median {sorted(sound)[len(sound) // 2]} over {len(sound)} saves "
              f"(the {int(SETTLE * 1000)} ms the file must stay unchanged included)")
        print(f"rebuild hanging in module_init, file settled to refusal: "
              + ", ".join(f"{h:.1f} s" for h in hang) + f" (call limit {env.get('PANELHOST_CALL_SECONDS', '10')} s)")

        swap("fixture_icon.gau", r"^watched.gau: reloaded")
        before = window_rss_kib("measure_watch.toml")
        for k in range(args.swaps):
            if k % 2:
                swap("fixture_icon.gau", r"^watched.gau: reloaded")
            else:
                swap("fault_value_reads.gau", r"value callback: .*\[module-fault\]")
        after = window_rss_kib("measure_watch.toml")
        print(f"window memory (resident): {before} KiB before, {after} KiB after {args.swaps} swaps "
              f"alternating sound and faulting builds")
    finally:
        window.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
