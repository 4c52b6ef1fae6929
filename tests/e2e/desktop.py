"""A desktop of the test's own for running the installed program as a user would.

An X server (Xvfb), a private D-Bus session with the accessibility bus, and a HOME with
its XDG folders in a temporary folder. Keys and clicks go in from outside the program
through XTEST (xdotool); what the user would see comes back through AT-SPI, the
files on disk and screenshots (ImageMagick's import).

The X display is the first free one of VORN_TEST_DISPLAYS (numbers apart by spaces or
commas) where that is set, so that suites sharing a machine can each be given displays
of their own; else Xvfb takes the first free display itself.
"""

import os
import pwd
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


def displays_from_environment():
    """The display numbers this run may use, or None for any free one."""
    named = os.environ.get("VORN_TEST_DISPLAYS", "").replace(",", " ").split()
    if not named:
        return None
    return [int(n.lstrip(":")) for n in named if n.lstrip(":").isdigit()]


# The standard session bus, with one more user let on.
BUS_FOR_GUEST = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="default">
    <allow user="%d"/>
  </policy>
</busconfig>
"""


class Desktop:
    """`guest`, a user id, is let onto the buses too, so that the program can also be
    run as that user (start_as_guest) and still be read through AT-SPI."""

    def __init__(self, root, displays=None, guest=None, window_manager=False):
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
        self.guest = guest
        self.processes = []
        if displays is None:
            displays = displays_from_environment()
        display = None
        for number in [None] if displays is None else displays:
            if number is not None and os.path.exists("/tmp/.X%d-lock" % number):
                continue
            display = self._start_x(number)
            if display:
                break
        if not display:
            self.close()
            raise Skip("Xvfb could not start a display" + ("" if displays is None else
                       " among those named: " + " ".join(":%d" % n for n in displays)))
        env["DISPLAY"] = display
        # A window manager gives each new window the focus, as on a desktop; without one
        # the test hands the keyboard over itself.
        self.window_manager = window_manager and shutil.which("openbox") is not None
        if window_manager and not self.window_manager:
            print("openbox is not installed: focus is handed over by the test")
        if self.window_manager:
            self._start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
            # Only a window manager names the current workspace.
            wait_for("the window manager", lambda: subprocess.run(
                ["xdotool", "get_desktop"], env=env, capture_output=True).returncode == 0, 10)
        # For a guest the session bus lets the guest on too, and the accessibility bus
        # is the guest's own, which lets root on as well.
        bus = ["--session"]
        if guest is not None:
            config = os.path.join(root, "session.conf")
            with open(config, "w") as f:
                f.write(BUS_FOR_GUEST % guest)
            bus = ["--config-file=" + config]
        address = self._start_bus(bus)
        if not address:
            self.close()
            raise Skip("no D-Bus session could start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher = ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]
        if guest is None:
            self._start(launcher, stderr=subprocess.DEVNULL)
        else:
            os.chmod(root, 0o755)
            self.guest_env = self._guest_environment(os.path.join(root, "guest"))
            self.processes.append(self.start_as_guest(launcher, stderr=subprocess.DEVNULL))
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

    def _start_x(self, number):
        """Starts Xvfb on display `number` (None: the first free one) and gives its
        name once it takes connections, or None when it could not start."""
        read_end, write_end = os.pipe()
        name = [] if number is None else [":%d" % number]
        # -noreset: as the last client goes (a program a suite killed) a resetting server
        # refuses the next one for a moment, which a slow machine's next start may hit.
        xvfb = self._start(["Xvfb", *name, "-displayfd", str(write_end), "-nolisten", "tcp",
                            "-noreset", "-screen", "0", "1280x1024x24"], pass_fds=[write_end],
                           stderr=subprocess.DEVNULL)
        os.close(write_end)
        answer = b""
        deadline = time.monotonic() + 10
        while not answer.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            answer += chunk
        os.close(read_end)
        if not answer.strip():
            xvfb.kill()
            xvfb.wait()
            return None
        self.xvfb = xvfb
        return ":" + answer.decode().strip()

    def _guest_environment(self, home):
        """The guest's own HOME, XDG folders and runtime folder, on this desktop."""
        env = dict(self.env)
        env.update(
            HOME=home,
            XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
        )
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        for folder in (home, env["XDG_RUNTIME_DIR"]):
            os.chown(folder, self.guest, self.guest_group())
        return env

    def guest_group(self):
        try:
            return pwd.getpwuid(self.guest).pw_gid
        except KeyError:
            return self.guest

    def _start_bus(self, options):
        bus = self._start(["dbus-daemon", *options, "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return bus.stdout.readline().strip()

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

    def start_as_guest(self, command, **options):
        """Starts `command` as the guest, with the guest's HOME (guest_env["HOME"])."""
        options = dict(dict(stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True),
                       **options)
        return subprocess.Popen(["setpriv", "--reuid=%d" % self.guest,
                                 "--regid=%d" % self.guest_group(), "--clear-groups",
                                 *command], env=self.guest_env, cwd=self.guest_env["HOME"],
                                **options)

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
