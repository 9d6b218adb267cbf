#!/usr/bin/env python3
"""The GIS-built example end to end, as a new user runs it: make the GeoTIFF and GeoPackage,
floodcase, sheetflow --check (its layers listed by ogrinfo, the structures where they were
drawn), the run, and floodreport, whose maps show the structures and carry the terrain's
coordinate system.

    run_gis_valley.py BUILD_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from osgeo import gdal, ogr, osr

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(SOURCE_DIR, "examples", "gis-valley")
LAYERS = {"cells", "structures", "open_faces", "stations", "gauges", "gauge_areas", "pumps",
          "inflows", "break_faces"}


def run(command, cwd):
    done = subprocess.run(command, cwd=cwd, capture_output=True, timeout=600)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n"
                 f"{done.stderr.decode(errors='replace')}")
    return done.stdout.decode(errors="replace")


def expect(condition, what):
    if not condition:
        sys.exit(f"gis-valley: {what}")


def main(build):
    gdal.UseExceptions()
    with tempfile.TemporaryDirectory(prefix="gis-valley-") as folder:
        for name in ("case.toml", "rain.csv", "breach.csv"):
            shutil.copy(os.path.join(EXAMPLE, name), folder)
        run([sys.executable, os.path.join(EXAMPLE, "make_gis_inputs.py"), folder], folder)
        said = run([os.path.join(build, "floodcase", "floodcase"), "case.toml"], folder)
        run_dir = os.path.join(folder, "run")
        expect(said.strip().splitlines()[-1] == "run the model:  sheetflow " + run_dir,
               f"floodcase's last line is not the command that runs the model: {said!r}")

        sheetflow = os.path.join(build, "sheetflow", "sheetflow")
        run([sheetflow, "--check", run_dir], folder)
        listed = run(["ogrinfo", "-ro", "-q", os.path.join(run_dir, "check", "check.gpkg")],
                     folder)
        found = {line.split(":")[1].split("(")[0].strip() for line in listed.splitlines()
                 if ":" in line}
        expect(found == LAYERS, f"ogrinfo lists {sorted(found)}")
        data = ogr.Open(os.path.join(run_dir, "check", "check.gpkg"))
        structures = data.GetLayerByName("structures")
        expect(structures.GetFeatureCount() == 21, "the structures are not 21 faces")
        for feature in structures:
            line = feature.GetGeometryRef()
            expect(line.GetX(0) == line.GetX(1) == 250400.0,
                   f"a structure face off the wall line: {line.ExportToWkt()}")
        data = None

        run([sheetflow, run_dir], folder)
        with open(os.path.join(run_dir, "run-summary.json")) as handle:
            summary = json.load(handle)
        expect(summary["status"] == "finished", f"run status {summary['status']}")

        run([os.path.join(build, "report", "floodreport"), "-q", run_dir], folder)
        report = os.path.join(run_dir, "report")
        with open(os.path.join(report, "index.html"), encoding="utf-8") as handle:
            page = handle.read()
        # The maps draw the model from the check layers.
        for drawn in ("17 wall face(s)", "3 weir face(s)", "1 culvert face(s)",
                      "1 break face(s)"):
            expect(drawn in page, f"the report's maps do not show {drawn}")
        peak = gdal.Open(os.path.join(report, "peak_depth.tif"))
        srs = osr.SpatialReference(wkt=peak.GetProjection())
        expect(srs.GetAuthorityCode(None) == "3826", "the peak depth map lost the CRS")
    print("gis-valley: floodcase, check, run and report all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
