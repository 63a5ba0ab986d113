#!/usr/bin/env python3
"""The end of the README's test command: which ctest labels ran, which were skipped and why.

  test_summary.py --windows-requested
      exits 0 when the Windows tests are asked for: TRELVANE_TEST_WINDOWS=1, or a complete
      library cache of scripts/build-windows.sh (under TRELVANE_MINGW_CACHE, else
      ~/.cache/trelvane-mingw: a folder with the stamp of every step it lists in
      scripts/windows_library_steps). A cache still being built, or left half-built, is no request:
      `build-windows.sh --if-cached` builds nothing from it either.
  test_summary.py JUNIT_XML TESTS_JSON
      JUNIT_XML from `ctest --output-junit`, TESTS_JSON from `ctest --show-only=json-v1`.
      Prints one line per label; exits 1 when a test failed or did not run, or when a Wine test
      was skipped although the Windows tests were asked for (a skip would pass quietly).
"""
import json
import os
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# Skipped tests of these labels fail the run when the Windows tests were asked for.
WINDOWS_LABELS = ("wine",)


LIBRARY_STEPS = Path(__file__).with_name("windows_library_steps")


def windows_requested(env=os.environ, steps_file=LIBRARY_STEPS):
    if env.get("TRELVANE_TEST_WINDOWS") == "1":
        return True
    cache = Path(env.get("TRELVANE_MINGW_CACHE") or Path(env.get("HOME", "~")).expanduser() / ".cache/trelvane-mingw")
    steps = steps_file.read_text().split()
    keys = [d for d in cache.iterdir() if d.is_dir()] if cache.is_dir() else []
    return any(all((key / f".{step}.done").exists() for step in steps) for key in keys)


def labels_of(tests_json):
    """Test name -> its labels ("(无标签)" when it has none)."""
    labels = {}
    for test in tests_json.get("tests", []):
        found = []
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS":
                found = list(prop.get("value") or [])
        labels[test["name"]] = found or ["(无标签)"]
    return labels


def skip_reason(case):
    """The reason a test gave for its skip: a "SKIPPED: …" line, or GoogleTest's message."""
    out = (case.findtext("system-out") or "").splitlines()
    for i, line in enumerate(out):
        if line.startswith("SKIPPED:"):
            return line[len("SKIPPED:"):].strip()
        if line.endswith(": Skipped") and i + 1 < len(out) and out[i + 1].strip():
            return out[i + 1].strip()
    skipped = case.find("skipped")
    return skipped.get("message", "") if skipped is not None else "原因未知"


def summarize(junit_root, labels, require_windows):
    """Lines to print and whether the run passed."""
    per_label = {}
    for case in junit_root.iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        kind = "ran" if status == "run" else "failed" if status == "fail" else "skipped"
        reason = skip_reason(case) if kind == "skipped" else None
        if kind == "skipped" and case.find("skipped") is None:
            kind, reason = "failed", "未运行"  # not run for another reason: a missing program, a dependency
        for label in labels.get(name, ["(无标签)"]):
            entry = per_label.setdefault(label, {"ran": 0, "failed": [], "skipped": []})
            if kind == "ran":
                entry["ran"] += 1
            else:
                entry[kind].append((name, reason))

    lines = ["== 测试标签"]
    ok = True
    for label in sorted(per_label):
        entry = per_label[label]
        counts = f"运行 {entry['ran']} 项"
        if entry["failed"]:
            counts += f"，失败 {len(entry['failed'])} 项"
        if entry["skipped"]:
            counts += f"，跳过 {len(entry['skipped'])} 项"
        lines.append(f"  {label}：{counts}")
        for name, reason in entry["failed"]:
            ok = False
            lines.append(f"    失败 {name}" + (f"：{reason}" if reason else ""))
        # The same reason is given once for all the tests it skipped.
        reasons = {}
        for name, reason in entry["skipped"]:
            reasons.setdefault(reason, []).append(name)
        for reason, names in reasons.items():
            lines.append(f"    跳过 {', '.join(names)}：{reason}")
        if require_windows and label in WINDOWS_LABELS and entry["skipped"]:
            ok = False
            lines.append(f"    已要求运行 Windows 测试（TRELVANE_TEST_WINDOWS=1 或已有 Windows 库缓存），"
                         f"跳过的 {label} 测试视为失败")
    if require_windows:
        for label in WINDOWS_LABELS:
            if label not in per_label:
                ok = False
                lines.append(f"  {label}：已要求运行 Windows 测试，但没有任何 {label} 测试")
    return lines, ok


def main(argv):
    if argv[1:] == ["--windows-requested"]:
        return 0 if windows_requested() else 1
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        junit = ET.parse(argv[1]).getroot()
        with open(argv[2], encoding="utf-8") as f:
            tests = json.load(f)
    except (OSError, ET.ParseError, ValueError) as e:
        print(f"无法读取 ctest 的结果：{e}", file=sys.stderr)
        return 1
    lines, ok = summarize(junit, labels_of(tests), windows_requested())
    print("\n".join(lines))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
