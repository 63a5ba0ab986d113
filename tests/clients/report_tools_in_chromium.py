"""Opens a check report in headless Chromium through the DevTools protocol (over a pipe), times
its opening, uses the tools above the detail as a reader would and prints what it saw as JSON:

  load_ms          navigation to the load event
  interactive_ms   navigation until the page answers a script call after loading
  paint_ms         first contentful paint, as the page measured it
  tools_shown      the tools are visible once the page's script has run
  steps            for each action: the numbers (序号) of the rows a reader can see, in order,
                   the count text, whether the "no match" line shows, and the action's own time
  screenshot       written when SCREENSHOT is given: the page after the last action
  exceptions       uncaught script errors of the page

Actions (JSON list): ["check", VALUE] chooses in the check filter; ["search", TEXT] types into
the search field (replacing its text); ["by_page", true|false] clicks the page-order switch
when it is not in that state; ["link", N] clicks the summary table's link to check N;
["scroll_end"] scrolls to the bottom of the page.

Usage: report_tools_in_chromium.py CHROMIUM REPORT.html PROFILE_DIR ACTIONS_JSON [SCREENSHOT.png]
"""
import base64
import json
import os
import pathlib
import sys
import time

sys.dont_write_bytecode = True  # nothing is written beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_in_chromium import DevTools, evaluate  # noqa: E402

# Only one of the two orders is shown at a time; the other stands hidden.
VISIBLE_ROWS = """[...document.querySelectorAll('#trv-by-check tr, #trv-by-page tr')]
    .filter(tr => !tr.closest('[hidden]')).map(tr => +tr.cells[0].textContent)"""


def wait_until_idle(devtools, session):
    """Two animation frames and a task: the page has handled what came before."""
    evaluate(devtools, session,
             "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0))))",
             awaitPromise=True)


def act(devtools, session, action):
    kind = action[0]
    started = time.monotonic()
    if kind == "check":
        evaluate(devtools, session, f"""(() => {{
            const s = document.getElementById('trv-check');
            s.value = {json.dumps(action[1])};
            s.dispatchEvent(new Event('change', {{bubbles: true}}));
        }})()""")
    elif kind == "search":
        evaluate(devtools, session, """(() => { const i = document.getElementById('trv-search');
            i.focus(); i.select(); })()""")
        if action[1]:
            devtools.send("Input.insertText", {"text": action[1]}, session)
        else:
            devtools.send("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Backspace", "code": "Backspace",
                                                     "windowsVirtualKeyCode": 8}, session)
            devtools.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Backspace", "code": "Backspace",
                                                     "windowsVirtualKeyCode": 8}, session)
        time.sleep(0.5)  # the search waits for a pause in typing
    elif kind == "by_page":
        evaluate(devtools, session, f"""(() => {{
            const c = document.getElementById('trv-by-page-switch');
            if (c.checked !== {json.dumps(action[1])}) c.click();
        }})()""")
    elif kind == "link":
        x, y = evaluate(devtools, session, f"""(() => {{
            const a = document.querySelector('a[href="#check_{action[1]}"]');
            a.scrollIntoView({{block: 'center'}});
            const r = a.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        }})()""")
        for event in ("mousePressed", "mouseReleased"):
            devtools.send("Input.dispatchMouseEvent",
                          {"type": event, "x": x, "y": y, "button": "left", "clickCount": 1}, session)
    elif kind == "scroll_end":
        evaluate(devtools, session, "window.scrollTo(0, document.documentElement.scrollHeight)")
    else:
        raise ValueError(f"unknown action {kind}")
    wait_until_idle(devtools, session)
    step = {
        "action": action,
        "ms": round((time.monotonic() - started) * 1000, 1),
        "visible": evaluate(devtools, session, VISIBLE_ROWS),
        "count": evaluate(devtools, session, "document.getElementById('trv-count').textContent"),
        "none_shown": evaluate(devtools, session, "!document.getElementById('trv-none').hidden"),
    }
    if kind == "link":
        step["target_in_view"] = evaluate(devtools, session, f"""(() => {{
            const r = document.getElementById('check_{action[1]}').getBoundingClientRect();
            return r.top >= 0 && r.top < innerHeight;
        }})()""")
    return step


def main(chromium, report, profile, actions, screenshot=None):
    devtools = DevTools(chromium, profile)
    try:
        target = devtools.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = devtools.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        devtools.send("Page.enable", session=session)
        devtools.send("Runtime.enable", session=session)
        devtools.send("Emulation.setDeviceMetricsOverride",
                      {"width": 1366, "height": 768, "deviceScaleFactor": 1, "mobile": False}, session)
        started = time.monotonic()
        devtools.send("Page.navigate", {"url": pathlib.Path(report).resolve().as_uri()}, session)
        devtools.wait_for_event("Page.loadEventFired", session)
        load_ms = (time.monotonic() - started) * 1000
        wait_until_idle(devtools, session)
        interactive_ms = (time.monotonic() - started) * 1000
        facts = {
            "load_ms": round(load_ms, 1),
            "interactive_ms": round(interactive_ms, 1),
            "paint_ms": evaluate(devtools, session, """(() => {
                const p = performance.getEntriesByName('first-contentful-paint')[0];
                return p ? Math.round(p.startTime) : null; })()"""),
            "tools_shown": evaluate(devtools, session,
                                    "!!document.getElementById('trv-tools') && "
                                    "!document.getElementById('trv-tools').hidden"),
            "steps": [act(devtools, session, a) for a in json.loads(actions)],
        }
        if screenshot:
            shot = devtools.send("Page.captureScreenshot", {"format": "png"}, session)
            pathlib.Path(screenshot).write_bytes(base64.b64decode(shot["data"]))
        facts["exceptions"] = [e["params"]["exceptionDetails"].get("exception", {}).get("description", "")
                               for e in devtools.events if e.get("method") == "Runtime.exceptionThrown"]
        print(json.dumps(facts, ensure_ascii=False))
        return 0
    finally:
        devtools.close()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
