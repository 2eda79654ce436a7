#!/usr/bin/env python3
"""Measures the built program: start-up, the cost of an answered question,
and, on a pseudo-terminal, how soon the first question shows, how soon a
lone Escape is recognised and how many writes an answered question costs.
Prints a table, and exits with status 1 when a figure misses its target.
With --table FILE it also writes the table, as Markdown, into FILE between
the lines "<!-- bench/run.py -->" and "<!-- end of bench/run.py -->".

    python3 bench/run.py [build/mulbo] [--table docs/benchmark.md]

Every program measured runs in the same small environment (ENVIRONMENT):
the dynamic loader reads each variable at start (some 500 instructions
each), so that the figures do not move with the caller's.
"""
import os
import pty
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time

ARGUMENTS = sys.argv[1:]
TABLE_FILE = None
if "--table" in ARGUMENTS:
    at = ARGUMENTS.index("--table")
    TABLE_FILE = ARGUMENTS[at + 1]
    del ARGUMENTS[at:at + 2]
PROGRAM = os.path.abspath(ARGUMENTS[0] if ARGUMENTS else "build/mulbo")
FULL_DRILL = ["-a", "-s", "-m", "-d"]
FULL_DRILL_QUESTIONS = 390
ENVIRONMENT = {"PATH": "/usr/bin:/bin"}

# The targets: the most a figure may be.
STARTUP_INSTRUCTIONS = 155_000
# The same beyond what /bin/true costs in the same environment (155,000
# against its 135,000 where the target was set), whatever the environment.
STARTUP_BEYOND_FLOOR = 20_000
STARTUP_MEMORY_MIB = 1.6
INSTRUCTIONS_PER_QUESTION = 1_300
ESCAPE_MS = 60


def answer_to(text):
    """The answer to a question in digits, without its closing '= '."""
    if text.startswith("\u2590_"):
        a, b = text[2:-2].split("/")
        return int(a) // int(b)
    if " fr\u00e5n " in text:
        b, a = text.split(" fr\u00e5n ")
        return int(a) - int(b)
    for sign, work in (("\u00b7", lambda a, b: a * b), ("+", lambda a, b: a + b),
                       ("-", lambda a, b: a - b)):
        if sign in text:
            a, b = text.split(sign)
            return work(int(a), int(b))
    raise ValueError(text)


def callgrind_instructions(arguments, stdin=None, driver=None):
    """Instructions the program ran, counted by callgrind."""
    with tempfile.TemporaryDirectory() as directory:
        out = os.path.join(directory, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, PROGRAM] + arguments
        if driver is None:
            subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=ENVIRONMENT, check=False)
        else:
            driver(command)
        with open(out) as data:
            for line in data:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
    raise RuntimeError("no callgrind summary")


def answer_through_pipe(command):
    """Answers every question right, reading each off standard output."""
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=ENVIRONMENT)
    shown = b""
    answered = 0
    while True:
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        shown += chunk
        text = shown.decode("utf-8", "replace")
        if text.endswith("= "):
            question = text[text.rfind("\n\n") + 2:-2]
            process.stdin.write(f"{answer_to(question)}\n".encode())
            process.stdin.flush()
            answered += 1
            shown = b""
    process.wait()
    if answered != FULL_DRILL_QUESTIONS:
        raise RuntimeError(f"answered {answered} questions")


def peak_resident_kib(arguments):
    samples = []
    for _ in range(11):
        result = subprocess.run(["/usr/bin/time", "-f", "%M", PROGRAM] + arguments,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, env=ENVIRONMENT, check=False)
        samples.append(int(result.stderr.decode().strip().splitlines()[-1]))
    return statistics.median(samples)


def read_until(fd, pattern, deadline):
    shown = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
        if re.search(pattern, shown):
            return time.monotonic()
    raise RuntimeError(f"{pattern!r} not shown")


def terminal_timings(runs=21):
    """Medians, in ms: start to the first question, Escape to the goodbye."""
    first_question, escape = [], []
    for _ in range(runs):
        started = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(PROGRAM, [PROGRAM, "-a"], ENVIRONMENT)
        shown_at = read_until(fd, rb"\r\n\r\n[0-9]+\+[0-9]+= ", started + 10)
        first_question.append((shown_at - started) * 1000)
        sent = time.monotonic()
        os.write(fd, b"\x1b")
        ended = read_until(fd, "G\u00f6r om".encode(), sent + 10)
        escape.append((ended - sent) * 1000)
        os.waitpid(pid, 0)
        os.close(fd)
    return statistics.median(first_question), statistics.median(escape)


def terminal_writes_per_question(answers=20):
    """Writes to the screen per answered question, counted by strace."""
    with tempfile.TemporaryDirectory() as directory:
        log = os.path.join(directory, "writes")
        pid, fd = pty.fork()
        if pid == 0:
            os.execve("/usr/bin/strace", ["strace", "-e", "trace=write,writev", "-o", log,
                                          PROGRAM, "-a"], ENVIRONMENT)
        deadline = time.monotonic() + 20
        shown = b""
        for _ in range(answers):
            while not re.search(rb"\r\n\r\n([0-9]+)\+([0-9]+)= $", shown):
                ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
                if not ready:
                    raise RuntimeError("no question shown")
                shown += os.read(fd, 65536)
            a, b = re.search(rb"([0-9]+)\+([0-9]+)= $", shown).groups()
            shown = b""
            os.write(fd, f"{int(a) + int(b)}\r".encode())
        read_until(fd, rb"= $", deadline)
        os.write(fd, b"\x1b")
        read_until(fd, "G\u00f6r om".encode(), deadline)
        os.waitpid(pid, 0)
        os.close(fd)
        with open(log) as trace:
            writes = sum(1 for line in trace if line.startswith(("write(1,", "writev(1,")))
    return writes / answers


def write_table(path, rows):
    """The rows as a Markdown table, in place of the one the file holds."""
    begin, end = "<!-- bench/run.py -->", "<!-- end of bench/run.py -->"
    lines = ["| measure | figure | target |", "|---|---|---|"]
    lines += [f"| {name} | {figure} | {target} |" for name, figure, target, _ in rows]
    with open(path) as file:
        text = file.read()
    if text.count(begin) != 1 or text.count(end) != 1 or text.index(begin) > text.index(end):
        raise SystemExit(f"{path}: no {begin} ... {end} to hold the table")
    head, rest = text.split(begin)
    _, tail = rest.split(end)
    with open(path, "w") as file:
        file.write(head + begin + "\n" + "\n".join(lines) + "\n" + end + tail)


def main():
    startup = callgrind_instructions(["-a"], stdin=subprocess.DEVNULL)
    resident = peak_resident_kib(["-a"]) / 1024
    floor_run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                "/bin/true"], capture_output=True, text=True, env=ENVIRONMENT,
                               check=False)
    found = re.search(r"Collected : (\d+)", floor_run.stderr)
    floor = int(found.group(1)) if found else 0
    drill_start = callgrind_instructions(FULL_DRILL, stdin=subprocess.DEVNULL)
    drill = callgrind_instructions(FULL_DRILL, driver=answer_through_pipe)
    per_question = (drill - drill_start) / FULL_DRILL_QUESTIONS
    first_question_ms, escape_ms = terminal_timings()
    writes = terminal_writes_per_question() if os.access("/usr/bin/strace", os.X_OK) else None

    # name, figure, target, whether it is met (None: no target)
    rows = [
        ("start-up, `mulbo -a </dev/null`: instructions", f"{startup:,}",
         f"{STARTUP_INSTRUCTIONS:,}", startup <= STARTUP_INSTRUCTIONS),
        ("start-up: peak resident memory", f"{resident:.2f} MiB", f"{STARTUP_MEMORY_MIB} MiB",
         resident <= STARTUP_MEMORY_MIB),
        ("floor, `/bin/true`: instructions", f"{floor:,}", "", None),
        ("start-up beyond the floor: instructions", f"{startup - floor:,}",
         f"{STARTUP_BEYOND_FLOOR:,}", startup - floor <= STARTUP_BEYOND_FLOOR),
        (f"full drill `{' '.join(FULL_DRILL)}`, {FULL_DRILL_QUESTIONS} right answers through a pipe:"
         " instructions", f"{drill:,}", "", None),
        ("instructions per answered question (start-up subtracted)", f"{per_question:,.0f}",
         f"{INSTRUCTIONS_PER_QUESTION:,}", per_question <= INSTRUCTIONS_PER_QUESTION),
        ("pseudo-terminal: start to the first question (median of 21)",
         f"{first_question_ms:.1f} ms", "", None),
        ("pseudo-terminal: a lone Escape recognised (median of 21)", f"{escape_ms:.1f} ms",
         f"{ESCAPE_MS} ms", escape_ms <= ESCAPE_MS),
        ("pseudo-terminal: writes per answered question (`-a`, 20 answers, `strace`)",
         "no strace" if writes is None else f"{writes:.2f}", "", None),
    ]
    width = max(len(row[0]) for row in rows)
    print(f"{'measure':<{width}}  {'figure':>14}  {'target':>10}")
    for name, figure, target, met in rows:
        mark = "" if met is None else ("  ok" if met else "  MISSED")
        print(f"{name:<{width}}  {figure:>14}  {target:>10}{mark}")
    if TABLE_FILE:
        write_table(TABLE_FILE, rows)
    missed = [name for name, _, _, met in rows if met is False]
    if missed:
        print(f"bench/run.py: {len(missed)} figure(s) missed the target: " + "; ".join(missed),
              file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
