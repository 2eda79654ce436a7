"""The program under wine in a pseudo-terminal, where it is alone in its
console as when started from a shortcut: the window held open until a key
pressed after the last words, never by a key typed ahead; Ctrl-C ends the
drill with status 130 and the line finished.
    console_cases.py mulbo.exe
"""
import sys

from wine_console import Session


failures = 0


def check(name, condition, session):
    global failures
    if condition:
        return True
    failures += 1
    print(f"FAILED: {name} (status {session.status})\n-- screen: {session.screen[-400:]!r}")
    return False


program = sys.argv[1]
hold = "Tryck på en tangent för att stänga fönstret."

# A key typed ahead with the Escape that ends the drill is dropped: the
# window waits for a key pressed after the last words.
session = Session(program, "-a")
if check("a question", session.wait_for("="), session):
    # The pty console passes an Escape on only with the byte after it: the
    # Up key after the Escape is the key typed ahead.
    session.send("\x1b\x1b[A")
    if check("the window held", session.wait_for(hold), session):
        # However slow the machine, the right program goes on waiting here.
        check("a key typed ahead closes nothing", not session.ended_within(2), session)
        session.send("k")
        check("a key closes the window", session.ended_within(60), session)
        check("status 0 after the key", session.status == 0, session)
session.close()

# Ctrl-C during a question ends the drill with 130, the line finished.
session = Session(program, "-a")
if check("a question", session.wait_for("="), session):
    session.send("\x03")
    check("Ctrl-C ends the drill", session.ended_within(60), session)
    check("status 130 after Ctrl-C", session.status == 130, session)
    check("the line finished", session.screen.endswith(b"\n"), session)
    check("no window held after Ctrl-C", hold.encode() not in session.screen, session)
session.close()

print(f"{failures} failed")
sys.exit(1 if failures else 0)
