"""The example's index.html opened in headless Chromium: it loads with no console message,
every image is decoded and shown, and a screenshot of it is not blank.

A copy of the page gets one script at its end that counts the images the browser could not
decode; the page itself holds no script."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from osgeo import gdal

import report_support
from report_support import floodreport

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


if __name__ == "__main__":
    unittest.main()
