"""What the Wine tests share: the Windows build, a Wine prefix, Windows paths, the Linux build.

Every test exits 77 (skipped) when Wine or the Windows programs are missing, so that a machine
without the cross build (scripts/build-windows.sh) runs the rest of the suite unharmed.
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

SKIP = 77


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


def windows_build(build_dir):
    build = Path(build_dir)
    for exe in ("trelvane-check.exe", "trelvane.exe"):
        if not (build / exe).is_file():
            skip(f"{build / exe} not found; run scripts/build-windows.sh")
    if not shutil.which("wine"):
        skip("wine not found (Debian package wine); run scripts/build-windows.sh")
    return build


def windows_path(path):
    """The Windows name of a Linux path: Wine maps the root folder to drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def linux_path(prefix, windows):
    """The Linux path of a Windows path under `prefix` (drives C: and Z: only)."""
    drive, rest = windows[0].upper(), windows[2:].replace("\\", "/")
    if drive == "Z":
        return Path(rest)
    if drive == "C":
        return Path(prefix) / "drive_c" / rest.lstrip("/")
    raise ValueError(f"unexpected drive in {windows}")


# The Windows user the tests run as: a name with Chinese and a space. Wine sets USERPROFILE itself,
# naming the profile folder after the login name, so the name goes in through USER and LOGNAME.
USER_NAME = "测试 用户"
PROFILE = "C:\\users\\" + USER_NAME


def as_user():
    return {"USER": USER_NAME, "LOGNAME": USER_NAME}


def prefix_home(prefix):
    """The home folder Wine sees: the prefix's Desktop and Documents lead into it."""
    return Path(prefix).parent / (Path(prefix).name + "-home")


def wine_env(prefix, lang="zh_CN.UTF-8", **extra):
    env = dict(os.environ)
    prefix_home(prefix).mkdir(parents=True, exist_ok=True)
    env.update({
        "WINEPREFIX": str(prefix),
        # Not the user's own: Wine links the prefix's desktop to the home folder.
        "HOME": str(prefix_home(prefix)),
        "WINEDEBUG": "-all",
        # No downloads of Gecko or Mono when the prefix is made.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "LANG": lang,
        "LC_ALL": lang,
    })
    env.pop("DISPLAY", None)
    env.update(extra)
    return env


def ensure_prefix(prefix):
    """Makes the Wine prefix once; later calls find it ready."""
    prefix = Path(prefix)
    if (prefix / "system.reg").is_file() and (prefix / ".trelvane-ready").is_file():
        return prefix
    prefix.mkdir(parents=True, exist_ok=True)
    env = wine_env(prefix)
    subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=600,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=600)
    (prefix / ".trelvane-ready").touch()
    return prefix


def run_wine(prefix, args, lang="zh_CN.UTF-8", timeout=600, **extra):
    return subprocess.run(["wine", *args], env=wine_env(prefix, lang, **extra), capture_output=True,
                          timeout=timeout)
