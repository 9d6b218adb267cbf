#!/usr/bin/env python3
"""Large models end to end, with GDAL (Debian's gdal-bin) as the outside reader.

  check_large.py BUILD_DIR

1. gridprep with GRIDPREP_LARGE=1 on a terrain of 2501 x 400 cells (wider than the 2500
   values of a fixed row record, more than a million valid cells, a few no-data cells):
   every raster it writes opens in GDAL with the terrain's size, corner, cell size and
   no-data code, and holds the values gridprep computed (elevation, roughness, cover,
   column and row index, cell number).
2. gridprep then sheetflow, both large, on a terrain of 2600 x 5 cells: sheetflow reads
   gridprep's one-record rows (its check file echoes them in one record each) and writes
   its peak depth raster one record per row, which opens in GDAL; without SHEETFLOW_LARGE
   the same run is refused with a message naming the option.
Exit status 1 on the first difference, with a line saying what differs."""
import array
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
import large_case  # noqa: E402

NODATA = large_case.NODATA


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(exe, folder, env_flag, stdin=b""):
    env = dict(os.environ)
    env.pop("GRIDPREP_LARGE", None)
    env.pop("SHEETFLOW_LARGE", None)
    if env_flag:
        env[env_flag] = "1"
    return subprocess.run([exe], cwd=folder, input=stdin, capture_output=True, env=env,
                          timeout=600)


def gdal_raster(path):
    """Size, geotransform, no-data code and the cell values (northern row first) as GDAL
    reads them."""
    name = os.path.basename(path)
    p = subprocess.run(["gdalinfo", "-json", path], capture_output=True)
    if p.returncode != 0:
        fail(f"{name}: gdalinfo cannot open it: {p.stderr.decode().strip()}")
    info = json.loads(p.stdout)
    raw = path + ".f64"
    p = subprocess.run(["gdal_translate", "-q", "-of", "ENVI", "-ot", "Float64", path, raw],
                       capture_output=True)
    if p.returncode != 0:
        fail(f"{name}: GDAL cannot read its values: {p.stderr.decode().strip()}")
    values = array.array("d")
    with open(raw, "rb") as f:
        values.frombytes(f.read())
    if sys.byteorder != "little":
        values.byteswap()
    band = info["bands"][0]
    return info["size"], info["geoTransform"], band.get("noDataValue"), values


def check_raster(path, ncols, nrows, expected, tolerance):
    size, transform, nodata, values = gdal_raster(path)
    name = os.path.basename(path)
    if size != [ncols, nrows]:
        fail(f"{name}: GDAL size {size}, expected {[ncols, nrows]}")
    if transform != [250000.0, 2.0, 0.0, 2572000.0 + 2.0 * nrows, 0.0, -2.0]:
        fail(f"{name}: GDAL geotransform {transform}")
    if nodata != NODATA:
        fail(f"{name}: GDAL no-data value {nodata}, expected {NODATA}")
    if len(values) != ncols * nrows:
        fail(f"{name}: GDAL read {len(values)} values, expected {ncols * nrows}")
    for k, (got, want) in enumerate(zip(values, expected)):
        if abs(got - want) > tolerance:
            i, j = k % ncols + 1, nrows - k // ncols
            fail(f"{name}: cell ({i}, {j}) reads {got} in GDAL, expected {want}")
    print(f"{name}: {ncols} x {nrows} values as expected")


def check_gridprep_rasters(gridprep, folder):
    ncols, nrows = 2501, 400
    holes = {(1, 1), (2501, 1), (1250, 200), (7, 400), (2501, 400)}
    large_case.write_gridprep_inputs(folder, ncols, nrows, holes)
    p = run(gridprep, folder, "GRIDPREP_LARGE", b"2.00\n")
    if p.returncode != 0:
        fail(f"gridprep exit status {p.returncode}: {p.stderr.decode()}")
    cells = [(i, j) for j in range(nrows, 0, -1) for i in range(1, ncols + 1)]
    numbers = {}
    for j in range(1, nrows + 1):
        for i in range(1, ncols + 1):
            if (i, j) not in holes:
                numbers[(i, j)] = len(numbers) + 1
    if len(numbers) < 1000000:
        fail("the terrain must have a million valid cells")

    def per_cell(valid_value, nodata_value=NODATA):
        return [nodata_value if c in holes else valid_value(c) for c in cells]

    path = lambda name: os.path.join(folder, name)  # noqa: E731
    # Elevations are written with one decimal (F8.1).
    check_raster(path("elev.asc"), ncols, nrows,
                 per_cell(lambda c: large_case.elevation(*c)), 0.05 + 1e-9)
    # Every valid cell lies above the one class threshold; a no-data cell has no class.
    check_raster(path("rough.asc"), ncols, nrows, per_cell(lambda c: 0.035, 0.0), 1e-9)
    check_raster(path("cover.asc"), ncols, nrows, per_cell(lambda c: 0.0, 0.0), 0.0)
    check_raster(path("colidx.asc"), ncols, nrows, per_cell(lambda c: c[0]), 0.0)
    check_raster(path("rowidx.asc"), ncols, nrows, per_cell(lambda c: c[1]), 0.0)
    check_raster(path("simulated.grd"), ncols, nrows, per_cell(lambda c: numbers[c]), 0.0)


def check_chain(gridprep, sheetflow, folder):
    ncols, nrows = 2600, 5
    large_case.write_gridprep_inputs(folder, ncols, nrows)
    large_case.write_sheetflow_inputs(folder, steps=10)
    p = run(gridprep, folder, "GRIDPREP_LARGE", b"2.00\n")
    if p.returncode != 0:
        fail(f"gridprep exit status {p.returncode}: {p.stderr.decode()}")

    refused = tempfile.mkdtemp(dir=folder)
    for name in os.listdir(folder):
        if os.path.isfile(os.path.join(folder, name)):
            shutil.copy(os.path.join(folder, name), refused)
    p = run(sheetflow, refused, None)
    if p.returncode == 0 or b"--large (or SHEETFLOW_LARGE=1)" not in p.stderr:
        fail(f"sheetflow without SHEETFLOW_LARGE: exit {p.returncode}, {p.stderr.decode()!r}")

    p = run(sheetflow, folder, "SHEETFLOW_LARGE")
    if p.returncode != 0:
        fail(f"sheetflow exit status {p.returncode}: {p.stderr.decode()}")
    # The check file echoes each row of centres in one record of 2600 F16.1 fields.
    with open(os.path.join(folder, "2dcheck.out"), "rb") as f:
        echoes = [ln.rstrip(b"\r\n") for ln in f if ln.startswith(b"ND")]
    if len(echoes) != nrows or any(len(ln) != 2 + 16 * ncols for ln in echoes):
        fail(f"2dcheck.out: {len(echoes)} ND records of lengths {sorted({len(e) for e in echoes})}")
    x = [float(v) for v in echoes[0][2:].split()]
    if x != [250000.0 + 2.0 * i - 1.0 for i in range(1, ncols + 1)]:
        fail("2dcheck.out: the centres of row 1 differ from the terrain's")
    # The peak depth raster: six header lines and one record per row.
    with open(os.path.join(folder, "FOR080.DAT"), "rb") as f:
        records = f.read().split(b"\r\n")[:-1]
    if len(records) != 6 + nrows or any(len(r) != 7 * ncols for r in records[6:]):
        fail(f"FOR080.DAT: {len(records)} records, expected the header and one per row")
    size, _, _, depth = gdal_raster(os.path.join(folder, "FOR080.DAT"))
    if size != [ncols, nrows]:
        fail(f"FOR080.DAT: GDAL size {size}")
    if not max(depth) > 0.0:
        fail("FOR080.DAT: no water after ten steps of rain")
    print(f"sheetflow read the {ncols} x {nrows} grid file; FOR080.DAT opens in GDAL")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    gridprep = os.path.join(build, "gridprep", "gridprep")
    sheetflow = os.path.join(build, "sheetflow", "sheetflow")
    for tool in ("gdalinfo", "gdal_translate"):
        if shutil.which(tool) is None:
            fail(f"{tool} not found: install Debian's gdal-bin")
    with tempfile.TemporaryDirectory() as tmp:
        os.mkdir(os.path.join(tmp, "rasters"))
        os.mkdir(os.path.join(tmp, "chain"))
        check_gridprep_rasters(gridprep, os.path.join(tmp, "rasters"))
        check_chain(gridprep, sheetflow, os.path.join(tmp, "chain"))
    print("ok")


if __name__ == "__main__":
    main()
