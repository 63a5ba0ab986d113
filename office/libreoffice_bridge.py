# The UNO client of Trelvane's LibreOffice process. The program starts this script with the
# system's Python (which has LibreOffice's bridge, package python3-uno) and talks to it in JSON
# lines: one request on standard input, one or more answers on standard output. It owns no
# process: the program starts and ends LibreOffice itself; this script only connects to it.
#
# Requests and answers:
#   {"op": "connect", "pipe": NAME, "seconds": S}     -> {"ok": true}
#   {"op": "convert", "source": PATH, "target": PATH} -> {"ok": true}
#   {"op": "layout", "path": PATH, "every": N}        -> {"progress": I, "last": B} ... then the result
#       Progress comes every N paragraphs and once more, with "last" true, when the walk is
#       complete. After each progress line the script reads one line, {"go": true} or {"go": false};
#       false closes the document and answers {"ok": false, "stopped": true}.
#       Result: {"ok": true, "total": PAGES, "items": [...], "inserted": [PAGE, ...]} with one
#       item per paragraph or table of the main text, in order: ["p", PAGE, TEXT] or
#       ["t", [[PAGE, TEXT], ...]] where the table's list holds the paragraphs of its cells
#       (nested tables included) in the order of the cells. "inserted" lists the empty pages
#       LibreOffice adds on its own, which the cursor cannot reach (see inserted_pages).
#   {"op": "quit"}                                    -> {"ok": true}
# Every failure answers {"ok": false, "error": TEXT}; when the office process has gone, with
# "lost": true, and the script ends.
import json
import os
import re
import sys
import time
import zipfile

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException
from com.sun.star.lang import DisposedException


def props(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        out.append(p)
    return tuple(out)


# The marks of comments in the main text. LibreOffice 7.4's server aborts while it loads a
# document with comments; comments move no page break, so such a document is laid out from a
# copy without them.
COMMENT_MARK = re.compile(rb"<(?:\w+:)?comment(?:RangeStart|RangeEnd|Reference)\b[^>]*/>")


def without_comments(path):
    """A copy of the .docx at `path` without comment marks, beside this script; None when the
    document has none or the copy cannot be made (then the document itself is laid out)."""
    try:
        with zipfile.ZipFile(path) as source:
            main = source.read("word/document.xml")
            if not COMMENT_MARK.search(main):
                return None
            target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layout.docx")
            with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as copy:
                for info in source.infolist():
                    main_part = info.filename == "word/document.xml"
                    copy.writestr(info, COMMENT_MARK.sub(b"", main) if main_part else source.read(info.filename))
            return target
    except (zipfile.BadZipFile, KeyError, OSError, RuntimeError):
        return None


def send(obj):
    sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
    sys.stdout.flush()


class Stopped(Exception):
    pass


class Bridge:
    def __init__(self):
        self.desktop = None

    def connect(self, pipe, seconds):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + seconds
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if time.monotonic() > deadline:
                    raise RuntimeError("LibreOffice 在 %d 秒内未就绪" % seconds)
                time.sleep(0.2)
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    def alive(self):
        try:
            self.desktop.getComponents()
            return True
        except Exception:
            return False

    def load(self, path):
        # Read-only, hidden, macros never run, links not updated: the user's file is only read.
        doc = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(path), "_blank", 0,
            props(Hidden=True, ReadOnly=True, MacroExecutionMode=0, UpdateDocMode=0))
        if doc is None:
            raise RuntimeError("LibreOffice 无法打开该文件")
        if not doc.supportsService("com.sun.star.text.TextDocument"):
            close(doc)
            raise RuntimeError("该文件不是文字处理文档")
        return doc

    def convert(self, source, target):
        doc = self.load(source)
        try:
            doc.storeToURL(uno.systemPathToFileUrl(target), props(FilterName="MS Word 2007 XML", Overwrite=True))
        finally:
            close(doc)

    def layout(self, path, every):
        copy = without_comments(path)
        try:
            return self.lay_out(copy or path, every)
        finally:
            if copy:
                try:
                    os.remove(copy)
                except OSError:
                    pass

    def lay_out(self, path, every):
        doc = self.load(path)
        try:
            view = doc.getCurrentController().getViewCursor()
            walk = Walk(view, every)
            items = walk.text(doc.getText(), top=True)
            walk.report(last=True)
            view.jumpToLastPage()
            total = view.getPage()
            return total, items, inserted_pages(view, total)
        finally:
            close(doc)


# The pages LibreOffice adds to keep an odd page number on a right-hand page (numbering
# restarted at 1 after page 1): they hold no text, the view cursor cannot be placed on them, and
# a jump there lands on another page. Word lays out no such page.
def inserted_pages(view, total):
    pages = []
    for page in range(1, total + 1):
        view.jumpToPage(page)
        if view.getPage() != page:
            pages.append(page)
    return pages


class Walk:
    def __init__(self, view, every):
        self.view = view
        self.every = every
        self.done = 0

    def page_of_end(self, content):
        self.view.gotoRange(content.getEnd(), False)
        return self.view.getPage()

    def paragraph(self, p):
        try:
            entry = [self.page_of_end(p), p.getString()]
        except Exception:
            entry = [0, ""]
        self.done += 1
        if self.done % self.every == 0:
            self.report()
        return entry

    def report(self, last=False):
        send({"progress": self.done, "last": last})
        answer = json.loads(sys.stdin.readline() or '{"go": false}')
        if not answer.get("go"):
            raise Stopped()

    def table(self, table):
        out = []
        for name in table.getCellNames():
            out.extend(self.text(table.getCellByName(name), top=False))
        return out

    # The paragraphs and tables of one text; at the top, items, inside a cell, a flat list of
    # the cell's paragraphs.
    def text(self, text, top):
        items = []
        elements = text.createEnumeration()
        while elements.hasMoreElements():
            e = elements.nextElement()
            if e.supportsService("com.sun.star.text.TextTable"):
                cells = self.table(e)
                if top:
                    items.append(["t", cells])
                else:
                    items.extend(cells)
            else:
                entry = self.paragraph(e)
                items.append(["p"] + entry if top else entry)
        return items


def close(doc):
    try:
        doc.close(True)
    except Exception:
        try:
            doc.dispose()
        except Exception:
            pass


def main():
    bridge = Bridge()
    try:
        serve(bridge)
    finally:
        # Also when the program went away without a word: the office process must not stay.
        try:
            if bridge.desktop is not None:
                bridge.desktop.terminate()
        except Exception:
            pass


def serve(bridge):
    for line in sys.stdin:
        if not line.strip():
            continue
        request = json.loads(line)
        op = request.get("op")
        try:
            if op == "connect":
                bridge.connect(request["pipe"], request.get("seconds", 60))
                send({"ok": True})
            elif op == "convert":
                bridge.convert(request["source"], request["target"])
                send({"ok": True})
            elif op == "layout":
                total, items, inserted = bridge.layout(request["path"], max(1, int(request.get("every", 100))))
                send({"ok": True, "total": total, "items": items, "inserted": inserted})
            elif op == "quit":
                send({"ok": True})
                return
            else:
                send({"ok": False, "error": "未知请求：%s" % op})
        except Stopped:
            send({"ok": False, "stopped": True})
        except DisposedException as e:
            # The office process has gone (crashed on the document): the program starts anew.
            send({"ok": False, "lost": True, "error": getattr(e, "Message", "") or "LibreOffice 已退出"})
            return
        except Exception as e:
            message = getattr(e, "Message", "") or str(e) or type(e).__name__
            if not bridge.alive():
                send({"ok": False, "lost": True, "error": message})
                return
            send({"ok": False, "error": message})


if __name__ == "__main__":
    main()
