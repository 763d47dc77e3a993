"""The panel host program as the command-line tests run it: under Wine with
the project's environment (scripts/wine-run), from the test build's output
folder, with the watchdog's limit short enough for a hanging module to end a
test soon. Each run gives the exit status and the lines of standard output and
standard error, carriage returns dropped."""

import os
import re
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE_RUN = ROOT / "scripts" / "wine-run"

# The watchdog's limit for the tests, in seconds; a well-formed module's calls
# take microseconds, so this is still generous on a busy machine.
CALL_SECONDS = "5"
# Where the i386 side runs under a user-mode emulator (scripts/setup.sh), the
# emulator hands Wine no trap number for a memory or arithmetic fault, and
# Wine reports a memory fault as an illegal instruction and an integer
# division by zero as a floating-point exception.
_BINFMT = Path("/proc/sys/fs/binfmt_misc/qemu-i386")
EMULATED = _BINFMT.exists() and _BINFMT.read_text().startswith("enabled")

# Beyond this a run counts as hung: the host's own watchdog should have ended it.
RUN_TIMEOUT = 300


class Run:
    def __init__(self, args, status, out, err):
        self.args = args
        self.status = status
        self.out = out
        self.err = err

    def __str__(self):
        shown = " ".join(self.args)
        return (f"panelhost {shown}\n  exit status {self.status}\n"
                + "".join(f"  out: {line}\n" for line in self.out)
                + "".join(f"  err: {line}\n" for line in self.err))


def fault_pattern(says):
    """A regular expression for a fault's description as this machine shows it."""
    exact = re.escape(says)
    if EMULATED and says.startswith("access violation"):
        return f"(?:{exact}|illegal instruction at)"
    if EMULATED and says.startswith("integer division"):
        return f"(?:{exact}|floating-point exception at)"
    return exact


def lines(data):
    text = data.decode("utf-8", errors="replace").replace("\r", "")
    return [line for line in text.split("\n") if line]


def panelhost(bin_dir, *args, extra_env=None):
    """Runs panelhost.exe from bin_dir with the arguments; never raises for
    what the program does, only for a run that does not end (status None)."""
    env = dict(os.environ)
    env["PANELHOST_CALL_SECONDS"] = CALL_SECONDS
    env.update(extra_env or {})
    command = [str(WINE_RUN), str(Path(bin_dir) / "panelhost.exe"), *args]
    try:
        done = subprocess.run(command, cwd=bin_dir, env=env, capture_output=True, timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired as e:
        return Run(list(args), None, lines(e.stdout or b""), lines(e.stderr or b""))
    return Run(list(args), done.returncode, lines(done.stdout), lines(done.stderr))


def rules(bin_dir):
    """Every rule id the program knows, with True for the unusable ones; asked
    once per build of the program and kept beside it."""
    program = Path(bin_dir) / "panelhost.exe"
    kept = Path(bin_dir) / "panelhost_rules.txt"
    if not kept.exists() or kept.stat().st_mtime < program.stat().st_mtime:
        listed = panelhost(bin_dir, "check", "--list")
        if listed.status != 0:
            raise RuntimeError(f"check --list failed:\n{listed}")
        fresh = kept.with_name(f"{kept.name}.{os.getpid()}")
        fresh.write_text("\n".join(listed.out) + "\n")
        os.replace(fresh, kept)
    return {line.split()[0]: line.split()[1] == "unusable" for line in kept.read_text().splitlines() if line}
