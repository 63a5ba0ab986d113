"""A file dragged from a Linux file manager onto trelvane.exe under Wine: Wine turns the X drop
into the Windows shell's drop, and the window takes the document into its list, as it takes a
file dragged from Explorer. The window writes what it took to its log.

  window_drop.py WINDOWS_BUILD WORK_DIR XDND_DROP SAMPLE
"""
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import wine_env  # noqa: E402
import window_starts as window  # noqa: E402


def main():
    build, work, xdnd_drop, sample = (Path(a) for a in sys.argv[1:5])
    wine_env.windows_build(build)
    program_file = build / "stage" / "bin" / "trelvane.exe"
    if not program_file.is_file():
        wine_env.skip(f"{program_file} not found; run scripts/build-windows.sh (it stages the installed tree)")
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            wine_env.skip(f"{tool} not found")
    prefix = wine_env.ensure_prefix(work / "prefix")
    shots = work / "drop"
    shutil.rmtree(shots, ignore_errors=True)
    shots.mkdir(parents=True)
    # A document whose folder and name are Chinese with a space, as bid files are named.
    document = shots / "投标 文件" / "技术标 示例.docx"
    document.parent.mkdir()
    shutil.copy(sample, document)
    log = wine_env.linux_path(prefix, wine_env.PROFILE) / ".trelvane" / "trelvane.log"
    if log.exists():
        log.unlink()

    display, xvfb = window.start_display(shots / "xvfb.log")
    env = wine_env.wine_env(prefix, DISPLAY=display, **wine_env.as_user())
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    program = subprocess.Popen(["wine", str(program_file)], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        disclaimer = window.shown_window(display, "免责声明", shots, "disclaimer.png", "the disclaimer did not appear")
        x, y, width, height = window.window_geometry(display, disclaimer)
        subprocess.run(["xdotool", "mousemove", str(x + width - 90), str(y + height - 35), "click", "1"],
                       env={**env, "DISPLAY": display}, check=True)
        main_window = window.shown_window(display, "Trelvane - 墨衡 .*", shots, "before.png",
                                          "the main window did not appear after the disclaimer")
        x, y, width, height = window.window_geometry(display, main_window)
        # On the file list, the first section's box near the top of the window.
        dropped = subprocess.run([str(xdnd_drop), str(x + width // 3), str(y + 90), str(document)],
                                 env={**env, "DISPLAY": display}, capture_output=True, text=True, timeout=180)
        if dropped.returncode != 0:
            sys.exit(f"the drop failed: {dropped.stderr.strip()}")
        expected = wine_env.windows_path(document)
        deadline = time.time() + 60
        text = ""
        while time.time() < deadline:
            text = log.read_text(encoding="utf-8", errors="replace") if log.is_file() else ""
            if "[拖入]" in text:
                break
            time.sleep(1)
        time.sleep(2)
        window.screenshot(display, shots / "after.png")
        lines = [line for line in text.splitlines() if line.startswith("[拖入]")]
        if not lines:
            sys.exit(f"the window's log says nothing of a drop ({log})")
        if lines[0] != f"[拖入] 1 个文件，其中文档 1 个：{expected}":
            sys.exit(f"the window took something else: {lines[0]!r}, expected the document {expected!r}")
        print(f"dropped and listed: {expected}; screenshots in {shots}")
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        program.wait(timeout=60)
        xvfb.terminate()
        xvfb.wait(timeout=30)


if __name__ == "__main__":
    main()
