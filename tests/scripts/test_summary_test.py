"""The test command's closing summary (scripts/test_summary.py) on small ctest results: labels
that ran, skips and their reasons, and a skipped Wine test failing the run once the Windows
tests were asked for (by TRELVANE_TEST_WINDOWS=1 or by the library cache)."""
import os
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import test_summary  # noqa: E402

JUNIT = """<testsuite>
  <testcase name="Json.A" status="run"><system-out>ok</system-out></testcase>
  <testcase name="Json.B" status="run"/>
  <testcase name="Gui.C" status="notrun"><skipped message="Regular Expression"/>
    <system-out>[ RUN ] Gui.C
/src/t.cpp:9: Skipped
no display
</system-out></testcase>
  {extra}
</testsuite>"""
WINE_SKIPPED = """<testcase name="wine_a" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
  <system-out>SKIPPED: wine not found (Debian package wine)</system-out></testcase>
  <testcase name="wine_b" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
  <system-out>SKIPPED: wine not found (Debian package wine)</system-out></testcase>"""
WINE_RAN = '<testcase name="wine_a" status="run"/><testcase name="wine_b" status="run"/>'
FAILED = '<testcase name="Json.D" status="fail"/>'
LABELS = {"Json.A": ["unit"], "Json.B": ["unit"], "Json.D": ["unit"], "Gui.C": ["gui"],
          "wine_a": ["wine"], "wine_b": ["wine"]}


def summarize(extra, require_windows):
    return test_summary.summarize(ET.fromstring(JUNIT.format(extra=extra)), LABELS, require_windows)


class Summary(unittest.TestCase):
    def test_passes_and_fails_by_case(self):
        cases = [  # (extra test cases, Windows tests asked for, run passes)
            ("", False, True),
            (WINE_SKIPPED, False, True),
            (WINE_SKIPPED, True, False),
            (WINE_RAN, True, True),
            ("", True, False),  # asked for, but no Wine test at all
            (FAILED, False, False),
        ]
        for extra, required, passes in cases:
            with self.subTest(extra=extra[:30], required=required):
                lines, ok = summarize(extra, required)
                self.assertEqual(ok, passes, "\n".join(lines))

    def test_lines_name_labels_counts_and_each_reason_once(self):
        lines, _ = summarize(WINE_SKIPPED, True)
        text = "\n".join(lines)
        self.assertIn("  unit：运行 2 项", lines)
        self.assertIn("  gui：运行 0 项，跳过 1 项", lines)
        self.assertIn("    跳过 Gui.C：no display", lines)
        self.assertIn("    跳过 wine_a, wine_b：wine not found (Debian package wine)", lines)
        self.assertIn("跳过的 wine 测试视为失败", text)


class WindowsRequested(unittest.TestCase):
    def test_by_variable_or_by_a_complete_cache(self):
        with tempfile.TemporaryDirectory() as home:
            steps = Path(home) / "steps"
            steps.write_text("icu tk\n")
            default = Path(home) / ".cache/trelvane-mingw/key1"
            elsewhere = Path(home) / "elsewhere/key2"
            cases = [  # (environment, the cache key folder to make, its stamps, asked for)
                ({"HOME": home}, None, [], False),
                ({"HOME": home, "TRELVANE_TEST_WINDOWS": "1"}, None, [], True),
                ({"HOME": home, "TRELVANE_TEST_WINDOWS": "0"}, None, [], False),
                ({"HOME": home}, default, ["icu", "tk"], True),
                # A cold build under way or broken off: not every library is there.
                ({"HOME": home}, default, [], False),
                ({"HOME": home}, default, ["icu"], False),
                ({"HOME": home, "TRELVANE_MINGW_CACHE": str(elsewhere.parent)}, default, ["icu", "tk"], False),
                ({"HOME": home, "TRELVANE_MINGW_CACHE": str(elsewhere.parent)}, elsewhere, ["icu", "tk"], True),
            ]
            for env, key, stamps, asked in cases:
                with self.subTest(env=env, key=key, stamps=stamps):
                    if key:
                        key.mkdir(parents=True)
                        for stamp in stamps:
                            (key / f".{stamp}.done").touch()
                    self.assertEqual(test_summary.windows_requested(env, steps), asked)
                    if key:
                        shutil.rmtree(key.parent)


class WineSkip(unittest.TestCase):
    """The Wine tests skip (exit 77) without the `wine` command and run with one on PATH."""

    def test_needs_the_wine_command(self):
        sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "windows"))
        import wine_env
        with tempfile.TemporaryDirectory() as tmp:
            build, bin_dir = Path(tmp) / "build", Path(tmp) / "bin"
            build.mkdir()
            bin_dir.mkdir()
            for exe in ("trelvane-check.exe", "trelvane.exe"):
                (build / exe).write_bytes(b"MZ")
            saved = os.environ["PATH"]
            try:
                os.environ["PATH"] = str(bin_dir)
                with self.assertRaises(SystemExit) as skipped:
                    wine_env.windows_build(build)
                self.assertEqual(skipped.exception.code, wine_env.SKIP)
                (bin_dir / "wine").write_text("#!/bin/sh\n")
                (bin_dir / "wine").chmod(0o755)
                self.assertEqual(wine_env.windows_build(build), build)
            finally:
                os.environ["PATH"] = saved


if __name__ == "__main__":
    unittest.main()
