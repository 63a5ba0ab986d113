"""trelvane-check.exe under Wine finds what the Linux build finds.

The sample and at least twenty corpus documents with Chinese names are copied into a folder
whose name holds Chinese and spaces; the settings come from the settings folder of a user whose
name is Chinese. Both builds check them with --json; apart from paths, the results must be
equal. On the Windows side standard output must hold nothing but the JSON, the page locator must
fall back with its message (no office suite is registered under Wine), and the report and the
marked copy must be where the JSON says, named with one kind of path separator.

  check_matches_linux.py SOURCE_DIR LINUX_CHECK WINDOWS_BUILD WORK_DIR LANG
"""
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import wine_env  # noqa: E402

CORPUS_DOCUMENTS = 24
HAN = re.compile(r"[\u4e00-\u9fff]")


def documents(source):
    docs = [source / "samples" / "技术标示例.docx"]
    corpus = source.parent / "shared" / "corpus"
    if not corpus.is_dir():
        wine_env.skip(f"corpus not found at {corpus}")
    named = sorted(p for p in corpus.rglob("*.docx")
                   if "broken" not in p.relative_to(corpus).parts and HAN.search(p.name))
    if len(named) < 20:
        sys.exit(f"only {len(named)} corpus documents with Chinese names")
    return docs + named[:CORPUS_DOCUMENTS]


def comparable(outcome):
    keep = ("ok", "total_pages", "total_chars", "page_mode", "violations")
    return {k: outcome[k] for k in keep}


def main():
    source, linux_check, build, work, lang = (Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]),
                                              Path(sys.argv[4]), sys.argv[5])
    wine_env.windows_build(build)
    work = work / f"check-{lang}"
    shutil.rmtree(work, ignore_errors=True)
    prefix = wine_env.ensure_prefix(work.parent / "prefix")

    folder = work / "待检 文档 (副本)"
    folder.mkdir(parents=True)
    given = []
    for i, doc in enumerate(documents(source)):
        copy = folder / f"{i:02d} {doc.name}"
        shutil.copyfile(doc, copy)
        given.append(copy)

    # The same settings in both builds' settings folders; its sensitive words only the sample holds.
    config = (source / "samples" / "sample_config.json").read_text(encoding="utf-8")
    linux_home = work / "home"
    (linux_home / ".trelvane").mkdir(parents=True)
    (linux_home / ".trelvane" / "default_config.json").write_text(config, encoding="utf-8")
    settings = wine_env.linux_path(prefix, wine_env.PROFILE) / ".trelvane"
    settings.mkdir(parents=True, exist_ok=True)
    (settings / "default_config.json").write_bytes(config.replace("\n", "\r\n").encode("utf-8"))

    out_linux, out_windows = work / "报告 Linux", work / "报告 Windows"
    out_linux.mkdir()
    out_windows.mkdir()
    linux = subprocess.run([str(linux_check), "--json", "--out", str(out_linux), *map(str, given)],
                           env={**os.environ, "HOME": str(linux_home), "LANG": "C.UTF-8",
                                "TRELVANE_OFFICE": "none"},  # both estimate: no office suite here
                           capture_output=True, timeout=900)
    windows = wine_env.run_wine(prefix, [str(build / "trelvane-check.exe"), "--json", "--out",
                                         wine_env.windows_path(out_windows),
                                         *map(wine_env.windows_path, given)],
                                lang=lang, timeout=900, **wine_env.as_user())
    failures = []
    if linux.returncode != windows.returncode:
        failures.append(f"exit status {windows.returncode} on Windows, {linux.returncode} on Linux")
    expected = json.loads(linux.stdout)
    try:
        actual = json.loads(windows.stdout.decode("utf-8"))  # all of it: nothing but the JSON
    except ValueError as e:
        sys.exit(f"standard output is not one JSON document ({e}):\n{windows.stdout[:2000]!r}")
    if len(actual) != len(given):
        sys.exit(f"{len(actual)} results for {len(given)} files")

    # Without a word processor, every document whose pages are estimated names the fallback; a
    # document with Word's complete saved layout needs no word processor.
    errors = windows.stderr.decode("utf-8", "replace")
    fallbacks = min(errors.count("Word COM连接失败("), errors.count("，使用估算页码模式"))
    estimated = sum(1 for outcome in actual if outcome["page_mode"] == "estimate")
    if fallbacks < estimated:
        failures.append(f"the fallback message appears {fallbacks} times for {estimated} estimated files:\n"
                        f"{errors[:3000]}")

    for doc, want, got in zip(given, expected, actual):
        if comparable(want) != comparable(got):
            failures.append(f"{doc.name}: findings differ\n  Linux:   {json.dumps(comparable(want), ensure_ascii=False)[:600]}"
                            f"\n  Windows: {json.dumps(comparable(got), ensure_ascii=False)[:600]}")
            continue
        if got["file"] != wine_env.windows_path(doc):
            failures.append(f"{doc.name}: the file is given back as {got['file']!r}")
        for key in ("report", "marked_copy"):
            path = got[key]
            if path is None:
                if want[key] is not None:
                    failures.append(f"{doc.name}: no {key} on Windows")
                continue
            if "/" in path:
                failures.append(f"{doc.name}: {key} mixes path separators: {path}")
            if not wine_env.linux_path(prefix, path).is_file():
                failures.append(f"{doc.name}: {key} {path} does not exist")
        if got["report"] and got["marked_copy"]:
            html = wine_env.linux_path(prefix, got["report"]).read_text(encoding="utf-8")
            if "file:///" + got["marked_copy"].replace("\\", "/") not in html:
                failures.append(f"{doc.name}: the report does not link the marked copy {got['marked_copy']}")

    sample = actual[0]
    if not any(v["check_id"] == 1 for v in sample["violations"]):
        failures.append("the sample has no sensitive-word finding: the settings folder was not read")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(given)} documents, {sum(len(o['violations']) for o in actual)} findings, equal on both builds")


if __name__ == "__main__":
    main()
