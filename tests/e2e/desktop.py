"""A desktop of the test's own for running the installed program as a user would.

An X server (Xvfb), a private D-Bus session with the accessibility bus, and a HOME with
its XDG folders in a temporary folder. Keys and clicks go in from outside the program
through XTEST (xdotool); what the user would see comes back through AT-SPI, the
files on disk and screenshots (ImageMagick's import).
"""

import os
import re
import shutil
import subprocess
import time

SKIP = 77


class Skip(Exception):
    """The desktop cannot be set up here; the suite skips, saying why."""


def wait_for(what, predicate, timeout=20.0, interval=0.1):
    """Polls `predicate` until it gives something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        pump(interval)


def pump(seconds):
    """Lets AT-SPI's events arrive while waiting."""
    end = time.monotonic() + seconds
    try:
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)
    except ImportError:
        time.sleep(seconds)


class Desktop:
    def __init__(self, root):
        for tool in ("Xvfb", "xdotool", "dbus-daemon", "import"):
            if shutil.which(tool) is None:
                raise Skip(tool + " is not installed")
        if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
            raise Skip("at-spi2-core is not installed")
        self.root = root
        self.home = os.path.join(root, "home")
        runtime = os.path.join(root, "runtime")
        os.makedirs(self.home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "QT_", "AT_SPI", "DISPLAY", "WAYLAND"))}
        env.update(
            HOME=self.home,
            XDG_RUNTIME_DIR=runtime,
            XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
            XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
            LC_ALL="C.UTF-8",
            QT_QPA_PLATFORM="xcb",
            # Qt's bridge to AT-SPI, on whether or not a screen reader has asked.
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_ACCESSIBILITY="1",
        )
        self.env = env
        self.processes = []
        read_end, write_end = os.pipe()
        self.xvfb = self._start(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                 "-screen", "0", "1280x1024x24"], pass_fds=[write_end])
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.close()
            raise Skip("Xvfb could not start a display")
        env["DISPLAY"] = ":" + number.decode().strip()
        bus = self._start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            self.close()
            raise Skip("no D-Bus session could start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stderr=subprocess.DEVNULL)
        # pyatspi and Atspi find the buses through the environment of this process.
        os.environ.update(env)
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import Atspi
        except (ImportError, ValueError) as error:
            self.close()
            raise Skip("AT-SPI for Python is missing: " + str(error))
        self.atspi = Atspi
        try:
            wait_for("the accessibility bus", lambda: Atspi.get_desktop(0) is not None, 10)
        except AssertionError:
            self.close()
            raise Skip("the accessibility bus did not start")

    def _start(self, command, **options):
        process = subprocess.Popen(command, env=self.env, **options)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()

    # What goes in.

    def run(self, command, **options):
        return subprocess.run(command, env=self.env, **options)

    def start(self, command):
        return subprocess.Popen(command, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def keys(self, *chords):
        for chord in chords:
            self.run(["xdotool", "key", "--delay", "60", chord], check=True)
            pump(0.15)

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "30", text], check=True)
        pump(0.2)

    def window(self, title, timeout=20.0):
        """The X window whose title is exactly `title`, brought to the keyboard."""
        def find():
            found = self.run(["xdotool", "search", "--onlyvisible", "--name",
                              "^" + re.sub(r"([][().*+?^$|\\{}])", r"\\\1", title) + "$"],
                             capture_output=True, text=True)
            ids = found.stdout.split()
            return ids[-1] if ids else None
        window = wait_for("the window " + title, find, timeout)
        self.run(["xdotool", "windowfocus", "--sync", window])
        pump(0.2)
        return window

    def screenshot(self, window, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.run(["import", "-window", window, path], check=True)

    # What comes back.

    def app(self, name="vorn"):
        def find():
            desktop = self.atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                child = desktop.get_child_at_index(i)
                if child is not None and child.get_name() == name:
                    return child
            return None
        return wait_for("the program on the accessibility bus", find)
