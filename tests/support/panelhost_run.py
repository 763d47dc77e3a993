"""The panel host program as the command-line tests run it: under Wine with
the project's environment (scripts/wine-run), from the test build's output
folder, with the watchdog's limit short enough for a hanging module to end a
test soon. Each run gives the exit status and the lines of standard output and
standard error, carriage returns dropped."""

import os
import re
import shutil
import subprocess
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE_RUN = ROOT / "scripts" / "wine-run"

# The watchdog's limit for the tests, in seconds: what they check is the hang's
# line, not the limit. A well-formed module's calls (with the host's drawing
# inside them) take milliseconds, so this is still generous on a busy machine.
CALL_SECONDS = "2"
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


MARK = "\x1e"


def _segments(lines_out):
    """A batch's lines cut at its marker lines: {k: lines}, the statuses
    {k: status} of the commands that ended, and the k of the last begun."""
    parts, statuses, k = {}, {}, None
    for line in lines_out:
        if line.startswith(MARK + "begin "):
            k = int(line.split()[1])
            parts[k] = []
        elif line.startswith(MARK + "end "):
            fields = line.split()
            if len(fields) == 3:
                statuses[int(fields[1])] = int(fields[2])
            k = None
        elif k is not None:
            parts[k].append(line)
    return parts, statuses, max(parts, default=None)


def panelhost_many(bin_dir, commands, extra_env=None):
    """Runs each command (a list of arguments) as panelhost would run it alone,
    with the same lines and exit status, but many in one process (panelhost
    batch): a process start costs more than most commands here. A command
    during which a module faults or hangs ends its process; the commands after
    it run in a new one. Returns one Run per command."""
    env = dict(os.environ)
    env["PANELHOST_CALL_SECONDS"] = CALL_SECONDS
    env.update(extra_env or {})
    runs = []
    while len(runs) < len(commands):
        todo = commands[len(runs):]
        copies = Path(bin_dir) / "batch_copies" / f"{os.getpid()}-{threading.get_ident()}-{len(runs)}"
        shutil.rmtree(copies, ignore_errors=True)
        copies.parent.mkdir(exist_ok=True)
        text = "".join("\t".join(args) + "\n" for args in todo).encode("utf-8")
        command = [str(WINE_RUN), str(Path(bin_dir) / "panelhost.exe"), "batch",
                   copies.relative_to(bin_dir).as_posix()]
        try:
            done = subprocess.run(command, cwd=bin_dir, env=env, input=text, capture_output=True,
                                  timeout=RUN_TIMEOUT * len(todo))
            status, out, err = done.returncode, lines(done.stdout), lines(done.stderr)
        except subprocess.TimeoutExpired as e:
            status, out, err = None, lines(e.stdout or b""), lines(e.stderr or b"")
        outs, statuses, last = _segments(out)
        errs, _, _ = _segments(err)
        if last is None:
            # Nothing began: the batch itself failed; say so as the first command's run.
            runs.append(Run(list(todo[0]), status, out, err))
            continue
        for k in range(last + 1):
            runs.append(Run(list(todo[k]), statuses.get(k, status), outs.get(k, []), errs.get(k, [])))
        shutil.rmtree(copies, ignore_errors=True)
    return runs


def panelhost_each(bin_dir, commands, extra_env=None):
    """Runs each command (a list of arguments) in a process of its own, all at
    once: for commands that each end their process with a fault or wait out
    the watchdog, where one process per command is what panelhost_many would
    start anyway, one after another. The commands must write no file in
    common. Returns one Run per command, in order."""
    with ThreadPoolExecutor(max_workers=len(commands) or 1) as pool:
        return list(pool.map(lambda args: panelhost(bin_dir, *args, extra_env=extra_env), commands))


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
