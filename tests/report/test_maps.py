"""The model outline drawn on the quick-look maps."""
import unittest

import numpy

import report_support  # noqa: F401  (puts the built floodreport_lib on the path)
from floodreport_lib.georef import Placement
from floodreport_lib.maps import outline_segments


def as_edges(segments):
    return sorted(tuple(sorted((tuple(a), tuple(b)))) for a, b in segments.tolist())


class OutlineTest(unittest.TestCase):
    def test_the_outline_follows_the_cell_edges_of_the_model_area(self):
        # Row 0 is north: an L of three cells of 10 m, the north-east cell outside.
        inside = numpy.array([[True, False], [True, True]])
        placement = Placement(1000.0, 2000.0, 10.0, 10.0, 2, 2)
        expected = [((1000, 2000), (1000, 2010)), ((1000, 2000), (1010, 2000)),
                    ((1000, 2010), (1000, 2020)), ((1000, 2020), (1010, 2020)),
                    ((1010, 2000), (1020, 2000)), ((1010, 2010), (1010, 2020)),
                    ((1010, 2010), (1020, 2010)), ((1020, 2000), (1020, 2010))]
        self.assertEqual(as_edges(outline_segments(inside, placement)), expected)

    def test_rectangular_cells_and_a_hole(self):
        inside = numpy.ones((3, 3), dtype=bool)
        inside[1, 1] = False
        placement = Placement(0.0, 0.0, 4.0, 2.0, 3, 3)
        edges = as_edges(outline_segments(inside, placement))
        self.assertEqual(len(edges), 12 + 4)  # the border and the hole's four sides
        hole = [((4, 2), (4, 4)), ((4, 2), (8, 2)), ((4, 4), (8, 4)), ((8, 2), (8, 4))]
        for edge in hole:
            with self.subTest(edge=edge):
                self.assertIn(edge, edges)


if __name__ == "__main__":
    unittest.main()
