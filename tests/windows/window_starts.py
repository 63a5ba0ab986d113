"""trelvane.exe under Wine and Xvfb: the disclaimer comes up, and after "我已阅读并同意" the main
window. The window program is a GUI program: its diagnostics go to trelvane.log in the settings
folder of the (Chinese-named) user. Screenshots of both windows are left in the work folder.

  window_starts.py WINDOWS_BUILD WORK_DIR
"""
import contextlib
import os
import shutil
import subprocess
import sys
import time
import types
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import wine_env  # noqa: E402



def wait_for_window(display, title, timeout=240):
    """The X window id of the first visible window with exactly this title, or None."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               env={**os.environ, "DISPLAY": display}, capture_output=True, text=True)
        ids = found.stdout.split()
        if ids:
            return ids[0]
        time.sleep(1)
    return None


def shown_window(display, title, shots, shot_name, failure):
    """Waits for the window, lets it settle and photographs the screen; exits with `failure`
    (after a photograph of what is there instead) when it does not come."""
    window = wait_for_window(display, title)
    if not window:
        screenshot(display, shots / "timeout.png")
        sys.exit(failure)
    time.sleep(3)
    screenshot(display, shots / shot_name)
    return window


def window_geometry(display, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                         env={**os.environ, "DISPLAY": display}, capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def screenshot(display, target):
    subprocess.run(["import", "-display", display, "-window", "root", str(target)], check=True, timeout=60)


def start_display(log):
    """An Xvfb on a display number no other server holds, once its socket is there. Below 99,
    where `xvfb-run -a` of the window's own tests starts counting, so that the two never race."""
    for number in range(40, 99):
        if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x960x24", "-nolisten", "tcp"],
                                stdin=subprocess.DEVNULL, stderr=log.open("w"))
        deadline = time.time() + 30
        while time.time() < deadline and xvfb.poll() is None:
            if Path(f"/tmp/.X11-unix/X{number}").exists():
                return f":{number}", xvfb
            time.sleep(0.2)
        xvfb.kill()
        xvfb.wait()
    sys.exit(f"no X display could be started; see {log}")


@contextlib.contextmanager
def main_window(build, work, folder):
    """trelvane.exe under Wine on a display of its own, past its disclaimer: yields a namespace
    with the display, the Wine environment, the program's process, the main window's X id, the
    program's log file and the folder of screenshots (work/folder). Skips (exit 77) without the
    Windows build or the tools; ends Wine and the display afterwards."""
    wine_env.windows_build(build)
    # The window needs the Tcl/Tk DLLs and script libraries beside it: the installer's staged tree.
    program_file = build / "stage" / "bin" / "trelvane.exe"
    if not program_file.is_file():
        wine_env.skip(f"{program_file} not found; run scripts/build-windows.sh (it stages the installed tree)")
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            wine_env.skip(f"{tool} not found")
    prefix = wine_env.ensure_prefix(work / "prefix")
    shots = work / folder
    shutil.rmtree(shots, ignore_errors=True)
    shots.mkdir(parents=True)
    log = wine_env.linux_path(prefix, wine_env.PROFILE) / ".trelvane" / "trelvane.log"
    if log.exists():
        log.unlink()

    display, xvfb = start_display(shots / "xvfb.log")
    env = wine_env.wine_env(prefix, DISPLAY=display, **wine_env.as_user())
    # A Wine server left from an earlier run without this display would keep the window off it.
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    program = subprocess.Popen(["wine", str(program_file)], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        disclaimer = shown_window(display, "免责声明", shots, "disclaimer.png", "the disclaimer did not appear")
        x, y, width, height = window_geometry(display, disclaimer)
        # "我已阅读并同意" is the rightmost button of the bottom row.
        subprocess.run(["xdotool", "mousemove", str(x + width - 90), str(y + height - 35), "click", "1"],
                       env={**os.environ, "DISPLAY": display}, check=True)
        window = shown_window(display, "Trelvane - 墨衡 .*", shots, "main.png",
                              "the main window did not appear after the disclaimer")
        yield types.SimpleNamespace(display=display, env=env, program=program, window=window, log=log, shots=shots)
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        program.wait(timeout=60)
        xvfb.terminate()
        xvfb.wait(timeout=30)


def main():
    build, work = Path(sys.argv[1]), Path(sys.argv[2])
    with main_window(build, work, "window") as started:
        if started.program.poll() is not None:
            sys.exit(f"the program ended with status {started.program.returncode}")
        if not started.log.is_file():
            sys.exit(f"no log file at {started.log}")
        print(f"screenshots in {started.shots}")
    # A GUI program has no standard output of its own: nothing reaches the pipe.
    if started.program.stdout.read():
        sys.exit("the window program wrote to standard output instead of its log")


if __name__ == "__main__":
    main()
