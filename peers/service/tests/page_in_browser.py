#!/usr/bin/env python3
"""The picture page in headless Chromium: uploaded to a service of its own, opened at 1280 and 390 px width.

At each width it keeps a picture of the page, checks that nothing runs wider than the window, that the upload time
shows in the browser's local time (a zone without summer time, set for the browser alone) and that the page's own
script copies the link to the clipboard when its button is clicked; and that the help page fits the window too. Any message of the browser's console at error
level (a script the page's policy refused among them) fails it.

    page_in_browser.py SERVICE_EXE OUT_DIR

The browser is driven through the DevTools protocol on a pipe (fds 3 and 4), so no port is opened for it.
"""
import base64
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request
import uuid

ZONE = "Asia/Vladivostok"  # UTC+10 all year
ZONE_HOURS = 10
WIDTHS = ((1280, 900), (390, 844))
DEADLINE_S = 30


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def start_service(exe, data):
    service = subprocess.Popen([exe, "--port", "0", "--data", data], stdout=subprocess.PIPE, text=True)
    line = service.stdout.readline()
    match = re.match(r"glimmet-service: listening on (http://127\.0\.0\.1:\d+) ", line)
    if not match:
        service.kill()
        fail("the service did not start: " + line)
    return service, match.group(1)


def upload(base):
    jpeg = subprocess.run(["convert", "-size", "640x400", "gradient:#3366cc-#ffcc00", "jpg:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    boundary = uuid.uuid4().hex
    body = b""
    for name, value in (("UserID", "0123456789ABCDEF"), ("key", "1804289383"), ("format", "json")):
        body += ("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n" % (boundary, name, value)).encode()
    body += ("--%s\r\nContent-Disposition: form-data; name=\"img\"; filename=\"shot.jpg\"\r\n"
             "Content-Type: image/jpeg\r\n\r\n" % boundary).encode() + jpeg + ("\r\n--%s--\r\n" % boundary).encode()
    request = urllib.request.Request(base + "/upload/", data=body,
                                     headers={"Content-Type": "multipart/form-data; boundary=" + boundary})
    with urllib.request.urlopen(request, timeout=DEADLINE_S) as reply:
        answer = json.loads(reply.read().decode())
    if "success" not in answer:
        fail("the upload was refused: %r" % answer)
    return answer["success"]["text"]


class Browser:
    """Chromium with the DevTools protocol on a pipe; one page attached in flat session mode."""

    def __init__(self, profile):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            fail("chromium is not installed (tools/install-deps.sh installs it)")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        # Every other descriptor of ours is close-on-exec; only these two are left open in the browser.
        def onto_3_and_4():
            read, write = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read, 3, inheritable=True)
            os.dup2(write, 4, inheritable=True)

        env = dict(os.environ, TZ=ZONE, LANG="ru_RU.UTF-8")
        # The sandbox needs user namespaces, which a CI container (or root) may not have.
        self.process = subprocess.Popen(
            [exe, "--headless=new", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--hide-scrollbars", "--user-data-dir=" + profile,
             "about:blank"], preexec_fn=onto_3_and_4, close_fds=False, env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def send(self, method, params, session):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                fail("the browser ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, page=False):
        wanted = self.send(method, params or {}, self.session if page else None)
        while True:
            message = self.receive()
            if message.get("id") == wanted:
                if "error" in message:
                    fail("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def page(self, method, params=None):
        return self.call(method, params, page=True)

    def wait_event(self, method):
        deadline = time.monotonic() + DEADLINE_S
        while time.monotonic() < deadline:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    del self.events[i]
                    return event
            self.events.append(self.receive())
        fail("no %s within %d s" % (method, DEADLINE_S))

    def evaluate(self, expression, await_promise=False):
        result = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise})
        if "exceptionDetails" in result:
            fail("%s threw %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what):
        deadline = time.monotonic() + DEADLINE_S
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        fail(what)

    def errors(self):
        # The browser asks every site for /favicon.ico, which the service does not have.
        found = [e for e in self.events if e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error"
                 and not e["params"]["entry"].get("url", "").endswith("/favicon.ico")]
        found += [e for e in self.events if e["method"] == "Runtime.exceptionThrown"]
        return found

    def close(self):
        try:
            self.send("Browser.close", {}, None)
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait()


def expected_local_time(utc_text):
    utc = datetime.datetime.strptime(utc_text, "%Y-%m-%dT%H:%M:%SZ")
    local = utc + datetime.timedelta(hours=ZONE_HOURS)
    return local.strftime("%Y-%m-%d %H:%M") + " (UTC+%d)" % ZONE_HOURS


def check_width(browser, url, link, width, height, out_dir):
    browser.page("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
    browser.page("Page.navigate", {"url": url})
    browser.wait_event("Page.loadEventFired")
    browser.wait_for("document.getElementById('copyLink') !== null", "no copy-link button on the page")

    stamp = browser.evaluate("document.getElementById('uploaded').getAttribute('datetime')")
    shown = browser.evaluate("document.getElementById('uploaded').textContent")
    if shown != expected_local_time(stamp):
        fail("at %d px the time reads %r, not %r (%s in %s)" % (width, shown, expected_local_time(stamp), stamp, ZONE))

    layout = browser.evaluate("""(function () {
        var b = document.getElementById('copyLink').getBoundingClientRect();
        var button = document.getElementById('copyLink');
        return { pageWidth: document.documentElement.scrollWidth, left: b.left, right: b.right, top: b.top,
                 bottom: b.bottom, clipped: button.scrollWidth > button.clientWidth,
                 text: button.textContent };
    })()""")
    if layout["pageWidth"] > width:
        fail("at %d px the page is %d px wide" % (width, layout["pageWidth"]))
    if layout["left"] < 0 or layout["right"] > width or layout["clipped"] or layout["text"] != "Скопировать ссылку":
        fail("at %d px the button is off or cut: %r" % (width, layout))

    shot = browser.page("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True})
    with open(os.path.join(out_dir, "picture-page-%d.png" % width), "wb") as picture:
        picture.write(base64.b64decode(shot["data"]))

    # Something else on the clipboard first, so that only the click can put the link there.
    browser.evaluate("navigator.clipboard.writeText('-')", await_promise=True)
    x, y = (layout["left"] + layout["right"]) / 2, (layout["top"] + layout["bottom"]) / 2
    for kind in ("mousePressed", "mouseReleased"):
        browser.page("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
    browser.wait_for("document.getElementById('copyStatus').textContent === 'Ссылка скопирована'",
                     "at %d px the page did not say the link was copied" % width)
    copied = browser.evaluate("navigator.clipboard.readText()", await_promise=True)
    if copied != link:
        fail("at %d px the clipboard holds %r, not %r" % (width, copied, link))


def check_help(browser, base, width, height, out_dir):
    """The help page, with its table of the overlay's keys, fits the window too."""
    browser.page("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
    browser.page("Page.navigate", {"url": base + "/help/?ver=1.0.0.0"})
    browser.wait_event("Page.loadEventFired")
    browser.wait_for("document.querySelector('table.keys') !== null", "no table of keys on the help page")
    page_width = browser.evaluate("document.documentElement.scrollWidth")
    if page_width > width:
        fail("at %d px the help page is %d px wide" % (width, page_width))
    shot = browser.page("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True})
    with open(os.path.join(out_dir, "help-page-%d.png" % width), "wb") as picture:
        picture.write(base64.b64decode(shot["data"]))


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    exe, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="glimmet-browser-")
    service = browser = None
    try:
        service, base = start_service(exe, os.path.join(work, "data"))
        link = upload(base)
        browser = Browser(os.path.join(work, "profile"))
        browser.call("Browser.grantPermissions",
                     {"origin": base, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        browser.page("Page.enable")
        browser.page("Runtime.enable")
        browser.page("Log.enable")
        browser.page("Emulation.setFocusEmulationEnabled", {"enabled": True})
        for width, height in WIDTHS:
            check_width(browser, link, link, width, height, out_dir)
            check_help(browser, base, width, height, out_dir)
        errors = browser.errors()
        if errors:
            fail("the browser reported errors: %s" % json.dumps(errors, ensure_ascii=False))
        print("picture page (time, layout, copy-link) and help page (layout) checked at %s px; pictures in %s" %
              (" and ".join(str(w) for w, _ in WIDTHS), out_dir))
    finally:
        if browser:
            browser.close()
        if service:
            service.terminate()
            service.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
