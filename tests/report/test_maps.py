"""The model outline drawn on the quick-look maps, and the classes of a map that holds a few
distinct values."""
import unittest

import numpy

import report_support  # noqa: F401  (puts the built floodreport_lib on the path)
from floodreport_lib.georef import Placement
from floodreport_lib.maps import MAX_CLASSES, _class_scale, outline_segments, value_classes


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


class ClassesTest(unittest.TestCase):
    def test_a_few_distinct_values_are_classes_and_a_continuous_field_is_not(self):
        shown = numpy.array([[True, True, True], [True, True, False]])
        cases = [("two snapshot times", [[1.0, 3.0, 3.0], [1.0, 1.0, 7.0]], [1.0, 3.0]),
                 ("one time", [[2.0, 2.0, 2.0], [2.0, 2.0, 2.0]], [2.0]),
                 ("NaN is not a class", [[1.0, numpy.nan, 1.0], [1.0, 1.0, 1.0]], [1.0]),
                 ("nothing shown", [[numpy.nan] * 3, [numpy.nan] * 3], None)]
        for what, values, expected in cases:
            with self.subTest(what):
                got = value_classes(numpy.array(values), shown)
                self.assertEqual(None if got is None else got.tolist(), expected)
        many = numpy.arange(MAX_CLASSES + 1, dtype=float).reshape(1, -1)
        self.assertIsNone(value_classes(many, numpy.ones(many.shape, dtype=bool)))

    def test_each_class_gets_its_own_colour(self):
        for classes in ([1.0, 3.0], [0.25, 0.5, 2.0, 6.0], [4.0]):
            with self.subTest(classes=classes):
                scale, norm = _class_scale(numpy.array(classes), "plasma")
                indices = norm(numpy.array(classes))
                self.assertEqual(list(indices), list(range(len(classes))))
                colours = {tuple(scale(int(i))) for i in indices}
                self.assertEqual(len(colours), len(classes))


if __name__ == "__main__":
    unittest.main()
