"""floodreport's readers: fixed-column fields and layouts, the simulator's rasters and text
matrices, and the volume-balance and station series."""
import glob
import math
import os
import re
import tempfile
import unittest

import report_support  # puts the built floodreport_lib on the path
from floodreport_lib.errors import ReportError
from floodreport_lib.grids import read_ascii_raster, read_text_matrix
from floodreport_lib.record_layouts import LayoutCatalogueError, load_layouts
from floodreport_lib.records import Field, Layout, RecordFile, convert_field
from floodreport_lib.series import read_station, read_volume_balance


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", newline="") as handle:
        handle.write(text)
    return path


class FieldConversionTest(unittest.TestCase):
    def test_fields_convert_by_their_descriptor(self):
        cases = [  # kind, width, digits, text, value
            ("I", 6, 0, "    12", 12),
            ("I", 8, 0, "      -7", -7),
            ("I", 8, 0, "        ", 0),
            ("F", 8, 2, "     325", 3.25),     # no point: the last two digits are decimals
            ("F", 8, 2, "    3.25", 3.25),
            ("F", 8, 2, "        ", 0.0),
            ("F", 6, 0, "  1500", 1500.0),
            ("F", 8, 1, "       7", 0.7),
            ("F", 8, 3, "  -0.500", -0.5),
            ("F", 15, 2, "       -142.90", -142.9),
            ("E", 13, 5, "  2.50000E+02", 250.0),
            ("F", 8, 2, "   1.5D1", 15.0),
        ]
        for kind, width, digits, text, value in cases:
            with self.subTest(descriptor=f"{kind}{width}.{digits}", text=text):
                self.assertEqual(convert_field(Field(kind, width, digits), text), value)

    def test_malformed_fields_are_refused(self):
        for kind, text in (("I", "  12a "), ("I", " 1.5  "), ("F", " 1.2.3 "), ("F", "   -   "),
                           ("F", "*******")):
            with self.subTest(kind=kind, text=text), self.assertRaises(ValueError):
                convert_field(Field(kind, len(text), 2), text)


class LayoutReadTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def records(self, text):
        return RecordFile(write(self.folder.name, "f.dat", text), "f.dat")

    def test_a_list_continues_from_column_3_after_the_tag(self):
        values = list(range(1, 24))
        lines = ["AO" + "".join(f"{v:6d}" if i == 0 else f"{v:8d}" for i, v in enumerate(row))
                 for row in (values[:10], values[10:20], values[20:])]
        lines[1] = "  " + lines[1][2:]
        lines[2] = "  " + lines[2][2:]
        records = self.records("\r\n".join(lines) + "\r\nnext\r\n")
        got = records.read(Layout("(A2, (T3, I6, 9I8))"), 24)
        self.assertEqual(got, ["AO"] + values)
        self.assertEqual(records.take_line(), "next")

    def test_a_leading_slash_skips_the_label_line(self):
        records = self.records("label line\nR1     3       2       2\n")
        self.assertEqual(records.read(Layout("(/, A2, I6, 3I8)"), 4), ["R1", 3, 2, 2])
        self.assertTrue(records.at_end())

    def test_reading_nothing_still_skips_two_lines(self):
        records = self.records("stars\ncaption\nAO     1\n")
        self.assertEqual(records.read(Layout("(/, 1X)"), 0), [])
        self.assertEqual(records.read(Layout("(A2, (T3, I6, 9I8))"), 2), ["AO", 1])

    def test_a_short_record_reads_its_missing_fields_as_blank(self):
        records = self.records("NB  20.0\n")
        self.assertEqual(records.read(Layout("(A2, F6.2, I8)"), 3), ["NB", 20.0, 0])

    def test_errors_name_the_file_line_columns_and_value(self):
        records = self.records("label\nR1     3      x2       2\n")
        with self.assertRaises(ReportError) as caught:
            records.read(Layout("(/, A2, I6, 3I8)"), 4)
        self.assertEqual(str(caught.exception),
                         'f.dat line 2 columns 9-16: expected a number for I8, got "x2"')

    def test_the_end_of_the_file_is_an_error(self):
        records = self.records("label\n")
        with self.assertRaises(ReportError) as caught:
            records.read(Layout("(/, A2, I6, 3I8)"), 4, "record R1")
        self.assertEqual(str(caught.exception), "f.dat: ends at line 1 before record R1")


RASTER_HEADER = ("ncols         3\nnrows         2\nxllcorner     1000.000000000000\n"
                 "yllcorner     2000.000000000000\ncellsize      10.000000000000\n"
                 "NODATA_value  -9999\n")


class GridReaderTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_raster_rows_are_read_north_first_and_asterisks_become_nan(self):
        text = RASTER_HEADER + "   1.25*******  -3.00\r\n-100.00   0.00  12.50\r\n"
        grid = read_ascii_raster(write(self.folder.name, "r.asc", text), "r.asc")
        self.assertEqual((grid.header.ncols, grid.header.nrows), (3, 2))
        self.assertEqual((grid.header.xllcorner, grid.header.cellsize), (1000.0, 10.0))
        self.assertEqual(grid.values[0, 0], 1.25)
        self.assertTrue(math.isnan(grid.values[0, 1]))
        self.assertEqual(list(grid.values[1]), [-100.0, 0.0, 12.5])
        self.assertEqual(grid.overflowed, 1)

    def test_damaged_rasters_give_one_clear_error(self):
        cases = [
            ("a label changed", RASTER_HEADER.replace("nrows", "rows "),
             'r.asc line 2: expected the label "nrows", got "rows"'),
            ("a bad value", RASTER_HEADER + "   1.25   abc  -3.00\n   1.00   2.00   3.00\n",
             'r.asc line 7 columns 8-14: expected a number, got "abc"'),
            ("a row missing", RASTER_HEADER + "   1.25   2.00  -3.00\n",
             "r.asc: ends at line 7 before row 2 of 2"),
            ("an empty file", "", 'r.asc: ends at line 0 before the header line "ncols"'),
        ]
        for what, text, message in cases:
            with self.subTest(what):
                path = write(self.folder.name, "r.asc", text)
                with self.assertRaises(ReportError) as caught:
                    read_ascii_raster(path, "r.asc")
                self.assertEqual(str(caught.exception), message)

    def test_text_matrices_give_the_second_grid_turned_north_first(self):
        first = "".join(f"{v:10.3f}" for v in range(6))
        second = "".join(f"{v:10.3f}" for v in (1, 2, 3, 4, 5, 6))
        text = (f" {3:6d} {2:6d}    10.000    10.000\r\n Z(I,J)=\r\n{first}\r\n FRONT(I,J)=\r\n"
                f"{second[:80]}\r\n{second[80:]}\r\n")
        grid = read_text_matrix(write(self.folder.name, "FOR090.DAT", text), "FOR090.DAT", 3, 2)
        # Written J = 1 (south) first: the last row of the file's order is the northern row.
        self.assertEqual(grid.values.tolist(), [[4, 5, 6], [1, 2, 3]])
        with self.assertRaises(ReportError) as caught:
            read_text_matrix(os.path.join(self.folder.name, "FOR090.DAT"), "FOR090.DAT", 2, 3)
        self.assertEqual(str(caught.exception),
                         'FOR090.DAT line 1: expected a grid of 2 x 3 cells, got "3 x 2"')


class SeriesReaderTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_volume_balance_records_and_overflowed_fields(self):
        text = ("   0.000           0.34           0.34          -0.00           0.00\r\n"
                "   0.167         693.36***************           3.04           0.20\r\n")
        balance = read_volume_balance(write(self.folder.name, "FOR100.DAT", text), "FOR100.DAT")
        self.assertEqual(balance.time, [0.0, 0.167])
        self.assertEqual(balance.inflow, [0.34, 693.36])
        self.assertTrue(math.isnan(balance.stored[1]))
        self.assertEqual(balance.outflow, [0.0, 3.04])
        self.assertEqual(balance.pumped, [0.0, 0.2])

    def test_a_record_cut_short_is_refused_not_read_as_zeros(self):
        # A file cut off in its last line: the missing columns would otherwise read as 0.
        whole = "   0.000           0.34           0.34          -0.00           0.00\r\n"
        cases = [
            ("FOR100.DAT", read_volume_balance, whole + "   0.167         693.36   ",
             'FOR100.DAT line 2: the record holds 26 columns where (F8.3, 4F15.2) writes 68: '
             'it is cut short, got "0.167         693.36"'),
            ("FOR100.DAT", read_volume_balance, whole + "   0.1",
             'FOR100.DAT line 2: the record holds 6 columns where (F8.3, 4F15.2) writes 68: '
             'it is cut short, got "0.1"'),
            ("s.out", read_station, "timesec elevation waterstage\r\n   0.167   8.70000   8.7",
             's.out line 2: the record holds 24 columns where (F8.3, 2F10.5) writes 28: '
             'it is cut short, got "0.167   8.70000   8.7"'),
        ]
        for name, reader, text, message in cases:
            with self.subTest(text=text[-30:]):
                with self.assertRaises(ReportError) as caught:
                    reader(write(self.folder.name, name, text), name)
                self.assertEqual(str(caught.exception), message)
        # A whole last record without its line end is no damage.
        balance = read_volume_balance(write(self.folder.name, "FOR100.DAT", whole.rstrip()),
                                      "FOR100.DAT")
        self.assertEqual(balance.pumped, [0.0])

    def test_station_files_skip_their_header(self):
        text = "timesec elevation waterstage\r\n   0.167   8.70000   8.70915\r\n"
        station = read_station(write(self.folder.name, "s.out", text), "s.out")
        self.assertEqual((station.time, station.ground, station.stage),
                         ([0.167], [8.7], [8.70915]))
        empty = read_station(write(self.folder.name, "e.out", "timesec elevation waterstage\r\n"),
                             "e.out")
        self.assertEqual(empty.time, [])


class LayoutCatalogueTest(unittest.TestCase):
    """The record layouts come from recordio's headers, which the programs are built with."""

    def test_every_layout_the_headers_declare_is_loaded_with_its_text(self):
        # Any declaration, however it is spaced or wrapped, against what the loader finds: a
        # declaration the loader misses would leave the scripts without it or with an old copy.
        declared = {}
        recordio = os.path.join(report_support.SOURCE_DIR, "recordio")
        headers = sorted(glob.glob(os.path.join(recordio, "*_layouts.h")))
        self.assertGreaterEqual(len(headers), 2)
        for header in headers:
            with open(header, encoding="utf-8") as handle:
                code = "\n".join(line for line in handle if not line.lstrip().startswith("//"))
            for name, text in re.findall(r'LayoutLiteral\s+(\w+)\s*=\s*"([^"]*)"', code):
                declared[name] = text
        loaded = {name: layout.text for name, layout in load_layouts().items()}
        self.assertEqual(loaded, declared)
        self.assertEqual(loaded["volume_balance"], "(F8.3, 4F15.2)")

    def test_a_name_declared_twice_or_a_missing_header_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            one, two = (write(folder, name, 'inline constexpr LayoutLiteral title = "(A80)";\n')
                        for name in ("a_layouts.h", "b_layouts.h"))
            self.assertEqual(load_layouts([one])["title"].text, "(A80)")
            with self.assertRaisesRegex(LayoutCatalogueError, "title is named twice"):
                load_layouts([one, two])
            with self.assertRaisesRegex(LayoutCatalogueError, "cannot read the record layouts"):
                load_layouts([os.path.join(folder, "missing_layouts.h")])
            empty = write(folder, "c_layouts.h", "// no layout here\n")
            with self.assertRaisesRegex(LayoutCatalogueError, "holds no record layout"):
                load_layouts([empty])


if __name__ == "__main__":
    unittest.main()
