"""The list's append under wine, where it cannot go as planned: no room on
the drive, a cut-back that the file refuses, Ctrl-C in the middle of it, and
a list file that another run holds locked.

The test build of the program (seams.exe) tells where it is through files
in a folder of its own (MULBO_SEAM_DIR): "waiting" when the lock is held by
another run; "checked" once it holds the lock and has found room, then it
waits for "write"; "held" when its list has failed half way, then it waits
for "go" before it cuts the file back. It gives a locked file up after 3 s.
A full drive is a small tmpfs (mounting it needs root), mapped as a drive
letter; an append-only file (chattr +a) refuses its cut-back.
    list_append.py mulbo.exe mulbo_seams.exe
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from wine_console import Session

program, seams_program = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()
shutil.copy(program, os.path.join(work, "mulbo.exe"))
shutil.copy(seams_program, os.path.join(work, "seams.exe"))
prefix = os.environ["WINEPREFIX"]
failures = 0
skipped = 0


def section_done(name, failures_before):
    print(("ok: " if failures == failures_before else "FAILED: ") + name)


def check(name, condition, detail=""):
    global failures
    if condition:
        return True
    failures += 1
    print(f"FAILED: {name}{detail}")
    return False


def free_letter():
    for letter in "mnopqrstuvwxy":
        if not os.path.lexists(os.path.join(prefix, "dosdevices", letter + ":")):
            return letter + ":"
    raise SystemExit("no free drive letter in " + prefix)


class Drive:
    """A folder as a drive letter; a small tmpfs of its own when `small`."""

    def __init__(self, small=False):
        self.path = tempfile.mkdtemp(dir=work)
        self.mounted = False
        if small:
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755",
                                      "tmpfs", self.path], stderr=subprocess.DEVNULL)
            self.mounted = mounted.returncode == 0
        self.letter = free_letter()
        self.link = os.path.join(prefix, "dosdevices", self.letter)
        os.symlink(self.path, self.link)
        self.list_file = os.path.join(self.path, "klassen.txt")
        self.list_name = self.letter + "\\klassen.txt"

    def fill(self):
        """Every free block taken by a ballast file."""
        ballast = os.open(os.path.join(self.path, "ballast"), os.O_WRONLY | os.O_CREAT | os.O_APPEND)
        for size in (4096, 1):
            try:
                while os.write(ballast, b"\0" * size) > 0:
                    pass
            except OSError:
                pass
        os.close(ballast)

    def close(self):
        subprocess.run(["chattr", "-a", self.list_file], stderr=subprocess.DEVNULL)
        os.remove(self.link)
        if self.mounted:
            subprocess.run(["umount", "-l", self.path])


def keys(misses):
    """Wrong answers in `misses` passes, then Escape and "j"."""
    path = os.path.join(work, f"keys-{misses}")
    with open(path, "w") as file:
        file.write("99999\n" * misses + "\x1bj")
    return path


class Run:
    """One run through pipes, in the background."""
    count = 0

    def __init__(self, exe, drive, misses=2, seam=False):
        Run.count += 1
        self.name = os.path.join(work, f"run-{Run.count}")
        self.seam_dir = self.name + "-seam"
        os.mkdir(self.seam_dir)
        environment = dict(os.environ)
        if seam:
            seam_path = subprocess.run(["winepath", "-w", self.seam_dir], capture_output=True,
                                       text=True).stdout.strip()
            environment["MULBO_SEAM_DIR"] = seam_path
        with open(keys(misses)) as stdin, open(self.name + ".out", "wb") as out, \
                open(self.name + ".err", "wb") as err:
            self.process = subprocess.Popen(["wine", exe, "-a", "-f" + drive.list_name],
                                            stdin=stdin, stdout=out, stderr=err, cwd=work,
                                            env=environment)

    def marker(self, name):
        return os.path.join(self.seam_dir, name)

    def tell(self, name):
        open(self.marker(name), "w").close()

    def error(self):
        with open(self.name + ".err", "rb") as err:
            return err.read().decode("utf-8", "replace")

    def output(self):
        with open(self.name + ".out", "rb") as out:
            return out.read().decode("utf-8", "replace")

    def status(self, seconds=120):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


def wait_until(condition, seconds=60):
    until = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > until:
            return False
        time.sleep(0.02)
    return True


def read(path):
    with open(path, "rb") as file:
        return file.read()


def cannot_be_written(drive):
    return f"\n\nmulbo: Filen '{drive.list_name}' kunde inte skrivas."


def waits_for(drive):
    return (f"\n\nmulbo: Väntar på filen '{drive.list_name}', "
            "som ett annat program använder ...")


part_left = "\nEn del av listan blev kvar i filen."
before = b"tidigare\r\n"


def reply_yes(session):
    """Escape, then "j" to the offer: the pty console passes an Escape on
    only with the byte after it, and takes Escape and "j" for Alt-J."""
    session.send("\x1b\x1b")
    session.pump(0.5)
    session.send("j")


def needs_a_small_drive(name):
    drive = Drive(small=True)
    if not drive.mounted:
        global skipped
        skipped += 1
        print(f"skipped: {name} (mounting a small tmpfs needs root)")
        drive.close()
        return None
    return drive


# A list that the drive has no room for is not begun: the test build never
# gets as far as "checked", and the file is as it was.
failures_before = failures
drive = needs_a_small_drive("no room")
if drive:
    with open(drive.list_file, "wb") as file:
        file.write(b"x" * 4095)  # the last block has room for one byte more
    drive.fill()
    run = Run("seams.exe", drive, seam=True)
    for told in ("write", "go"):
        run.tell(told)
    status = run.status()
    check("no room: status 2", status == 2, f", not {status}: {run.error()!r}")
    check("no room: the message", run.error() == cannot_be_written(drive), f": {run.error()!r}")
    check("no room: not begun", not os.path.exists(run.marker("checked")))
    check("no room: the file as it was", read(drive.list_file) == b"x" * 4095)
    drive.close()
    section_done("no room", failures_before)

# A write that fails half way (the drive filled after the room was found)
# is cut back; where the file refuses the cut-back (append-only), a second
# line says that part of the list stayed.
failures_before = failures
drive = needs_a_small_drive("a cut-back that fails")
if drive:
    with open(drive.list_file, "wb") as file:
        file.write(before)
    run = Run("seams.exe", drive, misses=100, seam=True)
    if check("cut-back: room found", wait_until(lambda: os.path.exists(run.marker("checked")))):
        drive.fill()
        run.tell("write")
        if check("cut-back: half way", wait_until(lambda: os.path.exists(run.marker("held")))):
            appended = subprocess.run(["chattr", "+a", drive.list_file]).returncode == 0
            run.tell("go")
            status = run.status()
            check("cut-back: status 2", status == 2, f", not {status}")
            after = read(drive.list_file)
            if appended:
                check("cut-back: two lines", run.error() == cannot_be_written(drive) + part_left,
                      f": {run.error()!r}")
                check("cut-back: part of the list stayed",
                      after.startswith(before) and len(after) > len(before))
            else:
                print("  (chattr +a refused here: the ordinary cut-back only)")
                check("cut-back: one line", run.error() == cannot_be_written(drive))
                check("cut-back: the file as it was", after == before)
    run.status()
    drive.close()
    section_done("a cut-back that fails", failures_before)

# Ctrl-C while the list goes in waits until the file is cut back.
failures_before = failures
drive = needs_a_small_drive("Ctrl-C in the append")
if drive:
    with open(drive.list_file, "wb") as file:
        file.write(before)
    seam = os.path.join(work, "ctrl-c-seam")
    os.mkdir(seam)
    seam_path = subprocess.run(["winepath", "-w", seam], capture_output=True,
                               text=True).stdout.strip()
    session = Session("seams.exe", "-a", "-f" + drive.list_name, directory=work,
                      environment={"MULBO_SEAM_DIR": seam_path})
    if check("Ctrl-C: a question", session.wait_for("=")):
        for _ in range(100):
            session.send("99999\r")
            session.pump(0.01)
        reply_yes(session)
        if check("Ctrl-C: room found",
                 wait_until(lambda: os.path.exists(os.path.join(seam, "checked")))):
            drive.fill()
            open(os.path.join(seam, "write"), "w").close()
            if check("Ctrl-C: half way",
                     wait_until(lambda: os.path.exists(os.path.join(seam, "held")))):
                session.send("\x03")
                check("Ctrl-C: waits for the cut-back", not session.ended_within(2),
                      f": status {session.status}")
                open(os.path.join(seam, "go"), "w").close()
                check("Ctrl-C: then ends", session.ended_within(60))
                check("Ctrl-C: status 130", session.status == 130, f", not {session.status}")
                check("Ctrl-C: the file as it was", read(drive.list_file) == before,
                      f": {len(read(drive.list_file))} bytes")
    session.close()
    drive.close()
    section_done("Ctrl-C in the append", failures_before)

# A file locked by another run: the reply shown, after about a second a
# word that the run waits, and the list in once the lock is let go.
failures_before = failures
drive = Drive()
holder = Run("seams.exe", drive, seam=True)
if check("lock: the holder locks", wait_until(lambda: os.path.exists(holder.marker("checked")))):
    waiter = Run("seams.exe", drive, seam=True)
    waiter.tell("write")
    if check("lock: the run waits", wait_until(lambda: os.path.exists(waiter.marker("waiting")))):
        started = time.monotonic()
        time.sleep(0.5)
        check("lock: no word at once", "Väntar" not in waiter.error(), f": {waiter.error()!r}")
        check("lock: the reply shown before", waiter.output().endswith("[nj] ja"),
              f": {waiter.output()[-40:]!r}")
        told = wait_until(lambda: waiter.error() == waits_for(drive), 2)
        took = time.monotonic() - started
        check("lock: the word", told, f": {waiter.error()!r}")
        check("lock: after about a second", 0.9 <= took <= 2.5, f": {took:.2f} s")
    holder.tell("write")
    check("lock: the holder's list in", holder.status() == 0)
    status = waiter.status()
    check("lock: then the run's list in", status == 0, f", not {status}: {waiter.error()!r}")
    check("lock: two lists", read(drive.list_file).count("Att öva mer på:".encode()) == 2)
holder.status()
drive.close()
section_done("a locked file waited for", failures_before)

# A file locked too long: the test build gives up after 3 s, status 2.
failures_before = failures
drive = Drive()
holder = Run("seams.exe", drive, seam=True)
if check("limit: the holder locks", wait_until(lambda: os.path.exists(holder.marker("checked")))):
    waiter = Run("seams.exe", drive, seam=True)
    waiter.tell("write")
    status = waiter.status()
    check("limit: status 2", status == 2, f", not {status}")
    check("limit: the messages", waiter.error() == waits_for(drive) + cannot_be_written(drive),
          f": {waiter.error()!r}")
    check("limit: no closing line", "Gör om" not in waiter.output())
    check("limit: not begun", not os.path.exists(waiter.marker("checked")))
holder.tell("write")
holder.status()
check("limit: only the holder's list", read(drive.list_file).count("Att öva mer på:".encode()) == 1)
drive.close()
section_done("a file locked too long", failures_before)

# Ctrl-C while the run waits for a locked file ends it with 130.
failures_before = failures
drive = Drive()
with open(drive.list_file, "wb") as file:
    file.write(before)
holder = Run("seams.exe", drive, seam=True)
if check("Ctrl-C in the wait: the holder locks",
         wait_until(lambda: os.path.exists(holder.marker("checked")))):
    session = Session("mulbo.exe", "-a", "-f" + drive.list_name, directory=work)
    if check("Ctrl-C in the wait: a question", session.wait_for("=")):
        session.send("99999\r")
        session.pump(0.2)
        reply_yes(session)
        if check("Ctrl-C in the wait: the word", session.wait_for("Väntar på filen")):
            session.send("\x03")
            check("Ctrl-C in the wait: ends", session.ended_within(10))
            check("Ctrl-C in the wait: status 130", session.status == 130,
                  f", not {session.status}")
    session.close()
holder.tell("write")
holder.status()
check("Ctrl-C in the wait: only the holder's list",
      read(drive.list_file).startswith(before) and
      read(drive.list_file).count("Att öva mer på:".encode()) == 1)
drive.close()
section_done("Ctrl-C in the wait", failures_before)

shutil.rmtree(work, ignore_errors=True)
print(f"{failures} failed, {skipped} skipped")
sys.exit(1 if failures else 77 if skipped else 0)
