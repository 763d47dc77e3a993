"""panelhost report, from the command line and in a real browser.

The command runs in one panelhost batch over modules side by side, a layout
file that does not parse, and a test panel that holds a bit of everything: a lever whose drawing is that of its golden frames, a
needle whose drawing differs from them (a scale entry moved), a module whose gauge name is
markup, a module the validator refuses and a module file that does not exist
(named with markup). Then headless Chromium opens the test panel's page,
once, and drives it: no console error and no request leaving the file, the
needle's slider, a click area's routine on focus, a finding's link, the
golden differences, the markup shown as text, and a screenshot at 1280 pixels
that is not blank (kept as report_screenshot.png).

Usage: report_test.py BIN_DIR DIST_DIR"""

import json
import shutil
import struct
import sys
import tempfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from panelhost_run import panelhost_many  # noqa: E402

MISSING = "<img src=x onerror=alert(1)>.gau"
MARKUP_NAME = b"<b>bold</b>"

TEST_PANEL = f"""
[panel]
size = [720, 300]
background = "#30343a"

[[gauge]]
module = "../OrvikGear_LeverXXX.gau"
position = [220, 10]

[[gauge]]
module = "moved/calibrate_light.gau"
position = [300, 10]

[[gauge]]
module = "markup/fixture_icon.gau"
position = [470, 10]

[[gauge]]
module = "../header-version.gau"
position = [600, 10]

[[gauge]]
module = "{MISSING}"
position = [600, 200]
"""

failures = []


def expect(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAILED: {what}")


def prepare(bin_dir, dist):
    work = bin_dir / "report_work"
    shutil.rmtree(work, ignore_errors=True)
    (work / "moved").mkdir(parents=True)
    (work / "markup").mkdir()
    (work / "dist").symlink_to(dist)
    # A build whose one scale entry moved, under the name of the build the
    # golden frames were saved from.
    shutil.copy(bin_dir / "calibrate_light_moved.gau", work / "moved" / "calibrate_light.gau")
    # A module whose gauge name is markup: check reports the name, and the
    # page must show it as text.
    data = (bin_dir / "fixture_icon.gau").read_bytes()
    name = b"fixture_icon\0"
    if data.count(name) != 1:
        raise RuntimeError(f"fixture_icon.gau holds its name {data.count(name)} times, not once")
    (work / "markup" / "fixture_icon.gau").write_bytes(
        data.replace(name, MARKUP_NAME + b"\0" * (len(name) - len(MARKUP_NAME))))
    (work / "panel.toml").write_text(TEST_PANEL)
    (work / "bad.toml").write_text("[panel]\nsize = [100\n")
    return work


def command_line(bin_dir):
    w = "report_work"
    cases = [
        # arguments, exit status, a line of standard output, a line of standard error
        (["compare", "--save", f"{w}/golden", "OrvikGear_LeverXXX.gau", "calibrate_light.gau"], 0, None, None),
        (["report", "--layout", f"{w}/panel.toml", "--golden", f"{w}/golden", "--out", f"{w}/report.html"], 1,
         f"{w}/report.html: 2 unusable,",
         "panelhost: ../header-version.gau: gauge header: gauge header version 700, expected 800 [header-version]"),
        (["report", f"{w}/dist/OrvikGear_LeverXXX.gau", f"{w}/dist/OrvikGear_POS_Indicator.gau",
          "--out", f"{w}/modules.html"], 0, f"{w}/modules.html: 0 unusable, 0 advisory, 0 notes", None),
        (["report", "--layout", f"{w}/bad.toml", "--out", f"{w}/bad.html"], 1, f"{w}/bad.html: 1 unusable,",
         f"{w}/bad.toml:2:"),
    ]
    runs = panelhost_many(bin_dir, [args for args, *_ in cases])
    for (args, status, out, err), run in zip(cases, runs):
        ok = run.status == status
        ok = ok and (out is None or any(line.startswith(out) for line in run.out))
        ok = ok and (err is None or any(line.startswith(err) for line in run.err))
        expect(ok, f"{run}expected exit {status}, a line starting {out!r} and one starting {err!r}")
    for page in ("report", "modules", "bad"):
        html = (bin_dir / w / f"{page}.html").read_text(encoding="utf-8")
        expect(html.startswith("<!DOCTYPE html>") and html.rstrip().endswith("</html>"), f"{page}.html is no page")
        expect("http:" not in html and "https:" not in html, f"{page}.html names an address outside it")
    bad = (bin_dir / w / "bad.html").read_text(encoding="utf-8")
    expect("bad.toml:2:" in bad, "the page of a layout that does not parse does not say where")


def not_blank(png):
    """Whether a PNG screenshot shows more than a plain colour or two."""
    pos, idat = 8, b""
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        if kind == b"IDAT":
            idat += png[pos + 8:pos + 8 + length]
        pos += 12 + length
    return len(set(zlib.decompress(idat))) > 32


def browser(page):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    profile = tempfile.mkdtemp(prefix="report_test_chromium_")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # The machine has no network: whatever would reach it stays off.
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", f"--user-data-dir={profile}", "--window-size=1280,900"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        url = page.resolve().as_uri()
        # The browser's own start-up pages are no concern of the page's.
        driver.get("about:blank")
        driver.get_log("performance")
        driver.get(url)
        js = driver.execute_script

        def section_of(name):
            return next(s for s in driver.find_elements(By.CSS_SELECTOR, "section[id^=gauge-]")
                        if s.find_element(By.TAG_NAME, "h2").text == name)

        # The needle's travel: the arrow keys on the slider show another frame and value.
        travel = section_of("moved/calibrate_light.gau").find_element(By.CLASS_NAME, "travel")
        slider = travel.find_element(By.CSS_SELECTOR, "input[type=range]")

        def shown():
            frame = next(f for f in travel.find_elements(By.CLASS_NAME, "frame") if f.is_displayed())
            return frame.get_attribute("src"), travel.find_element(By.CLASS_NAME, "value").text

        before = shown()
        for _ in range(3):
            slider.send_keys(Keys.ARROW_RIGHT)
        after = shown()
        expect(before[0] != after[0] and before[1] != after[1] and after[1] != "",
               f"the slider moved, yet the needle's frame or value stayed ({before[1]!r}, {after[1]!r})")
        expect(travel.find_element(By.CLASS_NAME, "variable").text == "airspeed_knots",
               "the slider does not name the variable")

        # A click area, focused from the keyboard, tells its routine.
        lever = section_of("../OrvikGear_LeverXXX.gau")
        area = lever.find_element(By.CSS_SELECTOR, ".area")
        js("arguments[0].focus()", area)
        info = lever.find_element(By.CLASS_NAME, "area-info").text
        expect("mouse function at 0x" in info and "KEY_GEAR_TOGGLE" in info and "hand" in info,
               f"a focused click area tells {info!r}")

        # A finding's link in the summary scrolls to it, in its gauge's section.
        js("window.scrollTo(0, 0)")
        refused = section_of("../header-version.gau")
        row = next(r for r in driver.find_elements(By.CSS_SELECTOR, "#findings tbody tr")
                   if r.find_element(By.CLASS_NAME, "rule").text == "header-version")
        link = row.find_element(By.TAG_NAME, "a")
        link.click()
        target = driver.find_element(By.ID, link.get_attribute("href").split("#")[1])
        top, bottom = js("var r = arguments[0].getBoundingClientRect(); return [r.top, r.bottom]", target)
        expect(0 <= top and bottom <= js("return window.innerHeight") and js("return window.scrollY") > 0,
               f"the finding's link left it at {top} to {bottom} px")
        expect(js("return arguments[0].closest('section').id", target) == refused.get_attribute("id"),
               "the header-version finding does not lie in its gauge's section")
        expect("header-version" in refused.find_element(By.CLASS_NAME, "fault").text,
               "the refused module's section does not say why")
        missing = section_of(MISSING)
        expect(missing.find_elements(By.CLASS_NAME, "fault"), "the missing module's section does not say so")

        # The keys step from finding to finding.
        js("document.activeElement.blur()")
        driver.find_element(By.TAG_NAME, "body").send_keys("n")
        expect(js("return document.activeElement.classList.contains('finding')"), "n does not reach a finding")

        # Golden differences where the drawing differs, and only there.
        moved = section_of("moved/calibrate_light.gau")
        expect(len(moved.find_elements(By.CLASS_NAME, "golden-difference")) == 3,
               "the moved scale entry does not show as three golden differences")
        same = section_of("../OrvikGear_LeverXXX.gau")
        counts = [c.text for c in same.find_elements(By.CLASS_NAME, "golden-count")]
        expect(not same.find_elements(By.CLASS_NAME, "golden-difference") and counts and "differ" not in counts[0],
               f"the unchanged module shows a golden difference: {counts}")
        swipe = moved.find_element(By.CSS_SELECTOR, ".swipe input[type=range]")
        swipe.send_keys(Keys.HOME)
        clip = js("return arguments[0].style.clipPath", moved.find_element(By.CLASS_NAME, "swipe-new"))
        expect(clip.replace(" ", "") in ("inset(0px0px0px0%)", "inset(0px)", "inset(0%)", "inset(0px0px0px0px)"),
               f"the swipe at its left end clips the drawn frame by {clip!r}")

        # Markup from modules and file names shows as text.
        expect(not driver.find_elements(By.CSS_SELECTOR, "img[src='x'], .finding b"), "markup from a module ran")
        markup = section_of("markup/fixture_icon.gau")
        expect(MARKUP_NAME.decode() in markup.text, "the markup gauge name is not shown as text")

        # Nothing but the page itself, and nothing wrong on the console.
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        expect(not errors, f"console errors: {errors}")
        requests = []
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
        outside = [u for u in requests if u != url and not u.startswith(("data:", "chrome:"))]
        expect(not outside, f"requests leaving the file: {outside}")

        js("window.scrollTo(0, 0)")
        png = driver.get_screenshot_as_png()
        (page.parent.parent / "report_screenshot.png").write_bytes(png)
        expect(struct.unpack(">I", png[16:20])[0] == 1280 and not_blank(png),
               "the screenshot at 1280 pixels is blank or of another width")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    bin_dir, dist = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    work = prepare(bin_dir, dist)
    command_line(bin_dir)
    if (work / "report.html").exists():
        browser(work / "report.html")
    print("report_test: " + ("ok" if not failures else f"{len(failures)} checks failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
