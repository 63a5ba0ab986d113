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
    with window.main_window(build, work, "drop") as started:
        # A document whose folder and name are Chinese with a space, as bid files are named.
        document = started.shots / "投标 文件" / "技术标 示例.docx"
        document.parent.mkdir()
        shutil.copy(sample, document)
        x, y, width, height = window.window_geometry(started.display, started.window)
        # On the file list, the first section's box near the top of the window.
        dropped = subprocess.run([str(xdnd_drop), str(x + width // 3), str(y + 90), str(document)],
                                 env={**started.env, "DISPLAY": started.display}, capture_output=True, text=True,
                                 timeout=180)
        if dropped.returncode != 0:
            sys.exit(f"the drop failed: {dropped.stderr.strip()}")
        expected = wine_env.windows_path(document)
        deadline = time.time() + 60
        text = ""
        while time.time() < deadline:
            text = started.log.read_text(encoding="utf-8", errors="replace") if started.log.is_file() else ""
            if "[拖入]" in text:
                break
            time.sleep(1)
        time.sleep(2)
        window.screenshot(started.display, started.shots / "after.png")
        lines = [line for line in text.splitlines() if line.startswith("[拖入]")]
        if not lines:
            sys.exit(f"the window's log says nothing of a drop ({started.log})")
        if lines[0] != f"[拖入] 1 个文件，其中文档 1 个：{expected}":
            sys.exit(f"the window took something else: {lines[0]!r}, expected the document {expected!r}")
        print(f"dropped and listed: {expected}; screenshots in {started.shots}")


if __name__ == "__main__":
    main()
