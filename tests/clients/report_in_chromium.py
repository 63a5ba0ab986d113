"""Opens a check report in headless Chromium through the DevTools protocol (over a pipe, no
network port), clicks one "复制书签" button with a real mouse event and prints what happened
as JSON on standard output:

  locate_links   the files the "打开标记版" links point at (decoded local paths)
  box_link       the file the marked-copy box links to
  buttons        the bookmark name of each "复制书签" button, from its data-bookmark attribute
  clicked        the name of the button that was clicked
  changes        [milliseconds after the click, button text] for each change of its text
  final_text     the button's text at the end
  copied         the text a "copy" event saw (null when none fired)
  clipboard      the clipboard's text read back (null when the headless clipboard cannot be read)
  exceptions     uncaught script errors of the page

Usage: report_in_chromium.py CHROMIUM REPORT.html PROFILE_DIR BUTTON_INDEX
"""
import fcntl
import json
import os
import pathlib
import select
import subprocess
import sys
import time
import urllib.parse

TIMEOUT = float(os.environ.get("TRV_CHROMIUM_TIMEOUT", "60"))


class DevTools:
    """A DevTools connection over --remote-debugging-pipe: Chromium reads commands from its
    file descriptor 3 and writes answers and events to its descriptor 4, each a JSON text
    ended by a NUL byte."""

    def __init__(self, chromium, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()

        def wire():
            # Moved out of the way first: either end may already sit on descriptor 3 or 4.
            read_end = fcntl.fcntl(to_chrome_r, fcntl.F_DUPFD, 10)
            write_end = fcntl.fcntl(from_chrome_w, fcntl.F_DUPFD, 10)
            os.dup2(read_end, 3, inheritable=True)
            os.dup2(write_end, 4, inheritable=True)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-default-browser-check", "--user-data-dir=" + profile,
             "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=wire, close_fds=False)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def close(self):
        try:
            self.send("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("Chromium did not answer in time")
            ready, _, _ = select.select([self.from_chrome], [], [], left)
            if ready:
                chunk = os.read(self.from_chrome, 1 << 16)
                if not chunk:
                    raise RuntimeError("Chromium closed the DevTools pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self.to_chrome, json.dumps(command).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT
        while True:
            message = self._read_message(deadline)
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def wait_for_event(self, method, session):
        deadline = time.monotonic() + TIMEOUT
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == session:
                    return self.events.pop(i)
            self.events.append(self._read_message(deadline))


def evaluate(devtools, session, expression, **options):
    result = devtools.send("Runtime.evaluate", {"expression": expression, "returnByValue": True, **options},
                           session)
    if "exceptionDetails" in result:
        raise RuntimeError(result["exceptionDetails"].get("exception", {}).get("description", "script error"))
    return result["result"].get("value")


def local_path(href):
    return urllib.parse.unquote(urllib.parse.urlsplit(href).path)


def main(chromium, report, profile, button_index):
    devtools = DevTools(chromium, profile)
    try:
        target = devtools.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = devtools.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        devtools.send("Page.enable", session=session)
        devtools.send("Runtime.enable", session=session)
        devtools.send("Emulation.setFocusEmulationEnabled", {"enabled": True}, session)
        try:
            devtools.send("Browser.grantPermissions",
                          {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        except RuntimeError:
            pass  # the clipboard then stays unreadable and the fallback checks apply
        devtools.send("Page.navigate", {"url": pathlib.Path(report).resolve().as_uri()}, session)
        devtools.wait_for_event("Page.loadEventFired", session)
        # The rows near the screen are made from their blocks' text in the frames after loading.
        evaluate(devtools, session,
                 "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0))))",
                 awaitPromise=True)

        facts = {
            "locate_links": [local_path(h) for h in evaluate(
                devtools, session, "[...document.querySelectorAll('a.locate-btn')].map(a => a.href)")],
            "box_link": local_path(evaluate(
                devtools, session, "(document.querySelector('.summary a[target=_blank]') || {href: ''}).href")),
            "buttons": evaluate(devtools, session,
                                "[...document.querySelectorAll('button.copy-btn')]"
                                ".map(b => b.getAttribute('data-bookmark'))"),
        }
        x, y = evaluate(devtools, session, f"""(() => {{
            const b = document.querySelectorAll('button.copy-btn')[{button_index}];
            window.__changes = [];
            window.__copied = null;
            new MutationObserver(() => window.__changes.push([performance.now() - window.__clickedAt, b.innerText]))
                .observe(b, {{childList: true, characterData: true, subtree: true}});
            document.addEventListener('copy', e => {{
                const t = e.target;
                window.__copied = t && typeof t.value === 'string'
                    ? t.value.substring(t.selectionStart, t.selectionEnd) : String(document.getSelection());
            }});
            b.addEventListener('mousedown', () => {{ window.__clickedAt = performance.now(); }});
            b.scrollIntoView({{block: 'center'}});
            const r = b.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        }})()""")
        for kind in ("mousePressed", "mouseReleased"):
            devtools.send("Input.dispatchMouseEvent",
                          {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1}, session)
        facts["clicked"] = facts["buttons"][button_index]
        time.sleep(3.0)
        facts["changes"] = evaluate(devtools, session, "window.__changes")
        facts["final_text"] = evaluate(devtools, session,
                                       f"document.querySelectorAll('button.copy-btn')[{button_index}].innerText")
        facts["copied"] = evaluate(devtools, session, "window.__copied")
        try:
            facts["clipboard"] = evaluate(devtools, session, "navigator.clipboard.readText()",
                                          awaitPromise=True, userGesture=True)
        except RuntimeError as error:
            facts["clipboard"] = None
            facts["clipboard_error"] = str(error)
        facts["exceptions"] = [e["params"]["exceptionDetails"].get("exception", {}).get("description", "")
                               for e in devtools.events if e.get("method") == "Runtime.exceptionThrown"]
        print(json.dumps(facts, ensure_ascii=False))
        return 0
    finally:
        devtools.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])))
