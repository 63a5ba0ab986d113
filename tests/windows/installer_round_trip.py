"""The installer under Wine, in a Wine prefix of its own: a silent per-user installation (/S)
puts the programs, the Tcl/Tk libraries and the shortcuts in place, the installed batch checker
checks the sample, and the silent uninstaller removes everything it installed.

  installer_round_trip.py SOURCE_DIR WORK_DIR
"""
import json
import shutil
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import wine_env  # noqa: E402


def main():
    source, work = Path(sys.argv[1]), Path(sys.argv[2])
    setups = sorted((source / "dist").glob("Trelvane-*-setup.exe"))
    if not setups:
        wine_env.skip("no installer in dist/; run scripts/build-windows.sh")
    if not shutil.which("wine"):
        wine_env.skip("wine not found (Debian package wine); run scripts/build-windows.sh")
    setup = max(setups, key=lambda p: p.stat().st_mtime)
    prefix = work / "installer-prefix"
    shutil.rmtree(prefix, ignore_errors=True)
    shutil.rmtree(wine_env.prefix_home(prefix), ignore_errors=True)
    wine_env.ensure_prefix(prefix)
    run = wine_env.run_wine(prefix, [str(setup), "/S"], **wine_env.as_user())
    if run.returncode != 0:
        sys.exit(f"the installer ended with status {run.returncode}")
    # The per-user programs folder, %LOCALAPPDATA%\Programs, of the user the installer ran as.
    installed = wine_env.linux_path(prefix, wine_env.PROFILE + "\\AppData\\Local\\Programs\\Trelvane")
    for part in ("bin/trelvane.exe", "bin/trelvane-check.exe", "bin/resources/app_icon.ico",
                 "lib/tcl8.6/init.tcl", "lib/tk8.6/tk.tcl", "uninstall.exe"):
        if not (installed / part).is_file():
            sys.exit(f"{part} is not installed in {installed}")
    def shortcuts_left():
        return list(prefix.rglob("墨衡.lnk")) + list(wine_env.prefix_home(prefix).rglob("墨衡.lnk"))

    shortcuts = shortcuts_left()
    if len(shortcuts) < 2:
        sys.exit(f"expected a Start-menu and a desktop shortcut, found {shortcuts}")

    out = work / "installed run"
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    check = wine_env.run_wine(prefix, [str(installed / "bin" / "trelvane-check.exe"), "--json", "--estimate",
                                       "--no-marked", "--out", wine_env.windows_path(out),
                                       wine_env.windows_path(source / "samples" / "技术标示例.docx")],
                               **wine_env.as_user())
    result = json.loads(check.stdout.decode("utf-8"))
    if check.returncode != 1 or not result[0]["ok"] or not result[0]["violations"]:
        sys.exit(f"the installed checker failed: status {check.returncode}\n{check.stderr.decode('utf-8', 'replace')}")

    wine_env.run_wine(prefix, [str(installed / "uninstall.exe"), "/S"], **wine_env.as_user())
    # The uninstaller copies itself away and finishes in the background.
    deadline = time.time() + 120
    while installed.exists() and time.time() < deadline:
        time.sleep(1)
    if installed.exists():
        left = [str(p.relative_to(installed)) for p in installed.rglob("*")]
        sys.exit(f"the uninstaller left {left[:20]}")
    if shortcuts_left():
        sys.exit("the uninstaller left the shortcuts")
    shutil.rmtree(prefix, ignore_errors=True)
    shutil.rmtree(wine_env.prefix_home(prefix), ignore_errors=True)
    print(f"{setup.name} installed, ran and uninstalled")


if __name__ == "__main__":
    main()
