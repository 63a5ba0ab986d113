"""The COM client end to end under Wine, against a test automation server.

fake_word/fake_word.cpp, built here as a DLL and registered in a Wine prefix of its own under
the ProgID Word.Application, plays the word processor. trelvane-check.exe then locates the pages
of a small document in the exact mode through the real COM client: GetIDsOfNames and Invoke,
named arguments, strings and objects handed back and released, a call that fails with an
exception, Quit for the instance it started. The same check in a prefix without the server
falls back to estimated pages with the connection's failure text.

  com_client.py SOURCE_DIR WINDOWS_BUILD WORK_DIR
"""
import json
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import wine_env  # noqa: E402

CLSID = "{6F1E0B52-9C3A-4D7E-8B11-2A5C7D9E0F31}"
BODY_PARAGRAPHS = 25
CELL_PARAGRAPHS = 2
TABLE_AFTER = 10  # the table follows body paragraph 10
FAILING = 5       # the server's paragraph 5 (body paragraph 5) cannot tell its page
SENSITIVE_AT = {4: 0, 14: 2}  # body paragraph index -> the page the finding must name

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def paragraph(text):
    return f"<w:p><w:r><w:t>{text}</w:t></w:r></w:p>"


def write_fixture(path):
    body = []
    for k in range(BODY_PARAGRAPHS):
        body.append(paragraph(f"第{k}段{'敏感' if k in SENSITIVE_AT else ''}内容"))
        if k + 1 == TABLE_AFTER:
            cells = "".join(f"<w:tc>{paragraph(f'单元格{c}')}</w:tc>" for c in range(CELL_PARAGRAPHS))
            body.append(f"<w:tbl><w:tr>{cells}</w:tr></w:tbl>")
    document = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document {W}><w:body>{"".join(body)}</w:body></w:document>'
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml", document)


def build_server(source, target):
    compiler = shutil.which("x86_64-w64-mingw32-g++-posix")
    if not compiler:
        wine_env.skip("x86_64-w64-mingw32-g++-posix not found")
    # Static throughout: a DLL of the compiler's (winpthread) would not be found beside it.
    subprocess.run([compiler, "-std=c++17", "-O1", "-shared", "-static",
                    str(source / "tests" / "windows" / "fake_word" / "fake_word.cpp"), "-o", str(target),
                    "-lole32", "-loleaut32", "-luuid"], check=True, timeout=600)


def register(prefix, dll):
    for args in (["HKCR\\Word.Application\\CLSID", "/ve", "/d", CLSID],
                 [f"HKCR\\CLSID\\{CLSID}\\InprocServer32", "/ve", "/d", wine_env.windows_path(dll)],
                 [f"HKCR\\CLSID\\{CLSID}\\InprocServer32", "/v", "ThreadingModel", "/d", "Apartment"]):
        run = wine_env.run_wine(prefix, ["reg", "add", *args, "/f"])
        if run.returncode != 0:
            sys.exit(f"reg add {args} failed: {run.stderr!r}")


def check(prefix, build, work, document, log):
    config = work / "config.json"
    config.write_text(json.dumps({"enabled_checks": [1, 5], "sensitive_words": ["敏感"], "blank_page": "不允许"}),
                      encoding="utf-8")
    return wine_env.run_wine(prefix, [str(build / "trelvane-check.exe"), "--json", "--no-marked",
                                      "--config", wine_env.windows_path(config),
                                      "--out", wine_env.windows_path(work), wine_env.windows_path(document)],
                             TRV_FAKE_WORD_LOG=wine_env.windows_path(log),
                             TRV_FAKE_WORD_PARAGRAPHS=str(BODY_PARAGRAPHS + CELL_PARAGRAPHS),
                             TRV_FAKE_WORD_FAILING=str(FAILING))


def main():
    source, build, work = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    wine_env.windows_build(build)
    failures = []

    # Without a registered suite: the fallback, in the shared prefix.
    fallback_dir = work / "com-fallback"
    shutil.rmtree(fallback_dir, ignore_errors=True)
    fallback_dir.mkdir(parents=True)
    document = fallback_dir / "页码 测试.docx"
    write_fixture(document)
    plain = check(wine_env.ensure_prefix(work / "prefix"), build, fallback_dir, document, fallback_dir / "unused.log")
    result = json.loads(plain.stdout.decode("utf-8"))[0]
    errors = plain.stderr.decode("utf-8", "replace")
    if result["page_mode"] != "estimate" or "Word COM连接失败(无法启动 Word 或 WPS。" not in errors \
            or "，使用估算页码模式" not in errors:
        failures.append(f"no fallback without a suite: {result['page_mode']}\n{errors}")

    # With the test server registered as Word.Application in a prefix of its own.
    com_dir = work / "com"
    prefix = com_dir / "prefix"
    shutil.rmtree(com_dir, ignore_errors=True)
    com_dir.mkdir(parents=True)
    dll = com_dir / "fake_word.dll"
    build_server(source, dll)
    wine_env.ensure_prefix(prefix)
    register(prefix, dll)
    document = com_dir / "页码 测试.docx"
    write_fixture(document)
    log = com_dir / "calls.log"
    run = check(prefix, build, com_dir, document, log)
    errors = run.stderr.decode("utf-8", "replace")
    result = json.loads(run.stdout.decode("utf-8"))[0]
    calls = log.read_text(encoding="utf-8").splitlines() if log.exists() else []

    last_page = (BODY_PARAGRAPHS + CELL_PARAGRAPHS - 1) // 10 + 1
    if result["page_mode"] != "exact" or result["total_pages"] != last_page + 1:
        failures.append(f"exact mode not used: {result['page_mode']}, {result['total_pages']} pages\n{errors}")
    for line in ("[页码定位] 已连接 Microsoft Word", f"[页码定位] 文档总页数: {last_page + 1}",
                 f"[页码定位] 正在定位 {BODY_PARAGRAPHS + CELL_PARAGRAPHS} 段...",
                 f"[页码定位] 完成，空白页: [{last_page + 1}]"):
        if line not in errors:
            failures.append(f"missing diagnostic line {line!r}")
    pages = sorted(v["page_number"] for v in result["violations"] if v["check_id"] == 1)
    if pages != sorted(SENSITIVE_AT.values()):
        failures.append(f"sensitive words found on pages {pages}, expected {sorted(SENSITIVE_AT.values())}")
    if not any(v["check_id"] == 5 and v["page_number"] == last_page + 1 for v in result["violations"]):
        failures.append(f"no blank page {last_page + 1} reported: {result['violations']}")

    expected = ["create", "Application.Visible = false", "Application.DisplayAlerts = 0",
                f'Documents.Open "{wine_env.windows_path(document)}" AddToRecentFiles=false '
                "ConfirmConversions=false ReadOnly=true",
                "Document.ComputeStatistics 2", "Document.Close false", "Application.Quit", "live objects 0"]
    position = 0
    for call in calls:
        if position < len(expected) and call == expected[position]:
            position += 1
    if position < len(expected):
        failures.append(f"call {expected[position]!r} missing or out of order in:\n" + "\n".join(calls[:40]))
    if f"Paragraphs({FAILING}).Range" not in calls:
        failures.append("the failing paragraph was never asked for")
    if failures:
        sys.exit("\n".join(failures))
    print(f"exact pages through the COM client: {len(calls)} calls")


if __name__ == "__main__":
    main()
