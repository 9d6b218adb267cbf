"""The example's index.html opened in headless Chromium: it loads with no console message,
every image is decoded and shown, a screenshot of it is not blank, and at 1280 px nothing
runs off the page (the ensemble's wide scenario table included).

A copy of the page gets one script at its end that counts the images the browser could not
decode and the elements wider than the window; the page itself holds no script."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from osgeo import gdal

import numpy

import report_support
from report_support import floodreport
from test_ensemble import write_map

gdal.UseExceptions()
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
# Chromium needs --no-sandbox when it runs as root, as it does in CI containers.
BROWSER_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                 "--enable-logging=stderr", "--v=0", "--virtual-time-budget=10000"]
IMAGE_PROBE = """<script>
window.addEventListener("load", function () {
  var images = Array.prototype.slice.call(document.images);
  var broken = images.filter(function (img) { return !img.complete || img.naturalWidth === 0; });
  var result = document.createElement("pre");
  result.id = "image-probe";
  result.textContent = "images " + images.length + " broken " + broken.length;
  document.body.appendChild(result);
});
</script>
"""
# Reports the page's width and every table, image or paragraph whose right edge lies beyond
# the window, or whose content is wider than its box (cut off or scrolled sideways).
WIDTH_PROBE = """<script>
window.addEventListener("load", function () {
  var wide = [];
  var all = document.querySelectorAll("table, img, p, li, figure, div, h1, h2");
  Array.prototype.forEach.call(all, function (e) {
    if (e.getBoundingClientRect().right > window.innerWidth + 0.5 ||
        e.scrollWidth > e.clientWidth + 1) {
      wide.push(e.tagName + ":" + (e.textContent || e.alt || "").slice(0, 30));
    }
  });
  var balance = document.querySelector(".scroll tbody tr:last-child");
  var firstRow = balance ? Math.round(balance.getBoundingClientRect().bottom) : -1;
  var result = document.createElement("pre");
  result.id = "width-probe";
  result.textContent = "window " + window.innerWidth + " page " +
      document.documentElement.scrollWidth + " wide [" + wide.join("|") + "] balance " +
      firstRow;
  document.body.appendChild(result);
});
</script>
"""


def probe_widths(page, folder, width=1280):
    """(window width, page width, elements too wide, bottom of the last row of the first
    scrolled table in px) of `page` shown `width` px wide."""
    with open(page, encoding="utf-8") as handle:
        text = handle.read()
    probe = os.path.join(folder, "width-probe.html")
    with open(probe, "w", encoding="utf-8") as handle:
        handle.write(text.replace("</body>", WIDTH_PROBE + "</body>"))
    status, dom, log = browse("file://" + probe, f"--window-size={width},900", "--dump-dom")
    if status != 0:
        raise RuntimeError(log)
    found = re.search(r"window (\d+) page (\d+) wide \[(.*?)\] balance (-?\d+)</pre>", dom,
                      re.S)
    if found is None:
        raise RuntimeError(f"no probe result in the page: {dom[-300:]}")
    wide = [w for w in found.group(3).split("|") if w]
    return int(found.group(1)), int(found.group(2)), wide, int(found.group(4))


def browse(url, *flags):
    done = subprocess.run([CHROMIUM, *BROWSER_FLAGS, *flags, url], capture_output=True,
                          timeout=300)
    return done.returncode, done.stdout.decode(errors="replace"), \
        done.stderr.decode(errors="replace")


@unittest.skipIf(CHROMIUM is None, "chromium is not installed (apt-get install chromium)")
class PageInBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.run_dir = report_support.valley_run(cls.folder.name)
        # The model's structures from the check layers are drawn on the maps too.
        checked = subprocess.run([report_support.program("sheetflow"), "--check", cls.run_dir],
                                 capture_output=True, timeout=300)
        if checked.returncode != 0:
            raise RuntimeError(f"sheetflow --check failed: {checked.stderr.decode()}")
        status, _, err = floodreport("--crs", "EPSG:32651", cls.run_dir)
        if status != 0:
            raise RuntimeError(f"floodreport failed: {err}")
        cls.page = os.path.join(cls.run_dir, "report", "index.html")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_page_loads_without_console_messages_and_shows_every_image(self):
        with open(self.page, encoding="utf-8") as handle:
            text = handle.read()
        expected_images = len(re.findall(r"<img ", text))
        self.assertEqual(expected_images, 5)
        # The probe copy lives in another folder: a page that needed files beside it breaks.
        probe = os.path.join(self.folder.name, "probe.html")
        with open(probe, "w", encoding="utf-8") as handle:
            handle.write(text.replace("</body>", IMAGE_PROBE + "</body>"))
        status, dom, log = browse("file://" + probe, "--dump-dom")
        self.assertEqual(status, 0, log)
        self.assertIn(f"images {expected_images} broken 0", dom)
        console = [line for line in log.splitlines() if ":CONSOLE" in line]
        self.assertEqual(console, [])

    def test_a_screenshot_of_the_page_shows_its_maps(self):
        shot = os.path.join(self.folder.name, "page.png")
        status, _, log = browse("file://" + self.page, "--window-size=1200,2400",
                                f"--screenshot={shot}")
        self.assertEqual(status, 0, log)
        pixels = gdal.Open(shot).ReadAsArray().astype(int)[:3]
        self.assertEqual(pixels.shape, (3, 2400, 1200))
        # Text and tables are grey; only the maps and plots give saturated colours. The page
        # with its images blanked shows fewer than 200 such pixels, with them about 250,000.
        saturated = (pixels.max(axis=0) - pixels.min(axis=0)) > 60
        self.assertGreater(int(saturated.sum()), 50000)

    def test_nothing_runs_off_the_page_at_1280_px_and_the_balance_is_on_the_first_screen(self):
        window, page, wide, balance = probe_widths(self.page, self.folder.name)
        self.assertEqual(window, 1280)
        self.assertLessEqual(page, window)
        self.assertEqual(wide, [])
        # The warnings and the balance table come first, its box open on the end of the run:
        # the last report time is on a screen of 1280 x 800 px, above the summary and maps.
        self.assertGreater(balance, 0)
        self.assertLess(balance, 800)

    def test_the_ensemble_scenario_table_wraps_at_1280_px(self):
        ensemble = os.path.join(self.folder.name, "ensemble")
        collect = os.path.join(ensemble, "collect")
        os.makedirs(collect)
        write_map(os.path.join(collect, "peak_depth_max.tif"),
                  numpy.arange(24, dtype=numpy.float32).reshape(4, 6) / 10)
        # The columns floodens collect writes: the plan's, then the run's summary figures.
        header = ("name,rain_factor,file:break1.dat,status,exit_status,error,inflow_m3,"
                  "stored_m3,outflow_m3,pumped_m3,peak_depth_m,peak_I,peak_J,steps,end_reason")
        rows = [f"rain{k:03d}_wide_break_scenario,{k / 100:.2f},break_wide_{k}.dat,finished,0,,"
                f"{95883.83 * k:.2f},{96911.05 * k:.2f},{-1027.22 * k:.2f},1440.00,1.882,29,11,"
                "10801,end_time" for k in range(1, 30)]
        rows.append("rain999_failed,9.99,,failed,1,sheetflow: error: grid.dat (unit 43) record "
                    "5 columns 3-8: expected a number for I6 but found a much longer value "
                    "that goes on and on " + "x" * 120 + ",,,,,,,,,")
        with open(os.path.join(collect, "scenarios.csv"), "w") as handle:
            handle.write("\n".join([header] + rows) + "\n")
        status, _, err = floodreport("--ensemble", ensemble)
        self.assertEqual(status, 0, err)
        window, page, wide, _ = probe_widths(os.path.join(ensemble, "report", "index.html"),
                                             self.folder.name)
        self.assertLessEqual(page, window)
        self.assertEqual(wide, [])


if __name__ == "__main__":
    unittest.main()
