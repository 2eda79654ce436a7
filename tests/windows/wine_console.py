"""mulbo.exe under wine on a pseudo-terminal of its own, read like a screen."""
import os
import pty
import select
import time


class Session:
    """mulbo.exe under wine on a pseudo-terminal of its own."""

    def __init__(self, program, *switches, environment=None, directory=None):
        self.screen = b""
        self.status = None
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            if directory is not None:
                os.chdir(directory)
            os.execvpe("wine", ["wine", program, *switches], {**os.environ, **(environment or {})})

    def pump(self, seconds):
        """Reads the screen for `seconds` or until the program has ended."""
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if self.status is None:
                pid, status = os.waitpid(self.pid, os.WNOHANG)
                if pid:
                    self.status = os.waitstatus_to_exitcode(status)
            ready, _, _ = select.select([self.terminal], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(self.terminal, 4096)
                except OSError:
                    chunk = b""
                if chunk:
                    self.screen += chunk
                    continue
            if self.status is not None:
                return

    def wait_for(self, text, seconds=60):
        until = time.monotonic() + seconds
        while text.encode() not in self.screen and time.monotonic() < until:
            if self.status is not None:
                return False
            self.pump(0.1)
        return text.encode() in self.screen

    def ended_within(self, seconds):
        self.pump(seconds)
        return self.status is not None

    def send(self, keys):
        os.write(self.terminal, keys.encode("latin-1"))

    def close(self):
        if self.status is None:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        os.close(self.terminal)
