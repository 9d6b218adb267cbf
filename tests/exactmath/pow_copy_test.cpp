// The power copies against the C library's pow, bit for bit, on a few million arguments of
// every kind the proof program draws and on every edge value; and the route's choice of the
// vector copy.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "exactmath/pow_comparison.h"
#include "exactmath/pow_copy.h"
#include "exactmath/pow_route.h"

namespace exactmath {
namespace {

constexpr double kFourThirds = 1.3333333730697632;
constexpr double kTwoThirds = 0.6666666865348816;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PowCopy, SameBitsAsTheLibraryOnEveryKindOfArgument) {
  // The vector copy runs only where the processor has AVX2 and FMA and the library is the
  // one copied; on another machine there is nothing to compare.
  if (const char* why = machine_refusal()) GTEST_SKIP() << why;
  struct Case {
    ArgumentSet set;
    std::size_t count;
  };
  const Case cases[] = {{ArgumentSet::positive_bits, 2000000},
                        {ArgumentSet::depths, 2000000},
                        {ArgumentSet::minimum_depths, 1000000}};
  for (const double y : {kFourThirds, kTwoThirds}) {
    const PowRoute route(y);
    EXPECT_TRUE(route.uses_vector_copy()) << vector_copy_refusal(y);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(argument_set_name(c.set)) + ", y = " + std::to_string(y));
      // Drawn from the middle of the sequence the proof program starts at 0.
      std::vector<double> x(c.count);
      draw_arguments(c.set, 1000000007, c.count, x.data());
      const PowComparison r = compare_with_library(x.data(), x.size(), route);
      EXPECT_EQ(r.compared, c.count);
      EXPECT_EQ(r.differ(), 0u) << "first at " << r.first_difference;
      // The copy itself computes nearly every depth, and all of them in the solver's range.
      if (c.set != ArgumentSet::positive_bits) {
        EXPECT_EQ(r.by_copy, c.count);
      }
    }
    SCOPED_TRACE("edge values, y = " + std::to_string(y));
    const std::vector<double> edges = edge_arguments(y);
    const PowComparison r = compare_with_library(edges.data(), edges.size(), route);
    EXPECT_EQ(r.differ(), 0u) << "first at " << r.first_difference;
    EXPECT_GT(r.by_copy, r.compared / 2);
  }
}

// Where the copy hands an argument to the library: a table of arguments on each side of the
// ends of its range, with whether the copy covers them.
TEST(PowCopy, CoversThePositiveNormalsOnTheLibrarysMainPath) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y;
    bool covered;
  };
  const Case cases[] = {
      {1e-3, kFourThirds, true},
      {DBL_MIN, kTwoThirds, true},
      {DBL_MIN, kFourThirds, false},  // |y log x| > 512
      {std::nextafter(DBL_MIN, 0.0), kTwoThirds, false},  // subnormal
      {0.0, kFourThirds, false},
      {-0.0, kFourThirds, false},
      {-1e-3, kFourThirds, false},
      {inf, kFourThirds, false},
      {std::numeric_limits<double>::quiet_NaN(), kFourThirds, false},
      {DBL_MAX, kTwoThirds, true},
      {DBL_MAX, kFourThirds, false},
      {1.0, kFourThirds, false},  // y log x = 0: the library returns 1 + y log x
      {std::nextafter(1.0, 2.0), kFourThirds, true},
      {std::nextafter(1.0, 0.0), kFourThirds, true},
      {2.0, 0x1p-66, false},  // |y| < 2^-65
      {2.0, 0x1p63, false},   // |y| >= 2^63
      {2.0, -kFourThirds, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x = " + std::to_string(c.x) + " (" + std::to_string(std::bit_cast<std::uint64_t>(c.x)) +
                 "), y = " + std::to_string(c.y));
    double out = -7.0;
    EXPECT_EQ(pow_copy(c.x, c.y, out), c.covered);
    if (c.covered) {
      EXPECT_TRUE(same_bits(out, std::pow(c.x, c.y)));
    } else {
      EXPECT_EQ(out, -7.0);
    }
  }
}

// pow_where fills the wanted lanes only, at every length up to a few vectors (blocks of eight,
// of four and a padded rest), with lanes the copy leaves to the library among them.
TEST(PowRoute, FillsTheWantedLanesOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const double xs[] = {1e-3, 0.0,  2.5,  -1.0,   1e-300, 7.0, 1.0,   0.25,
                       100.0, 3e-6, 0.011, 1e-320, 0.5,    inf, 0.003, 42.0};
  const int n_max = static_cast<int>(std::size(xs));
  const PowRoute route(kFourThirds);
  for (int n = 0; n <= n_max; ++n) {
    for (const int pattern : {0xffff, 0x5555, 0xaaaa, 0x0001, 0x8000, 0x0ff0, 0xf00f}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", wanted " + std::to_string(pattern));
      double wanted[20], out[20];
      for (int k = 0; k < 20; ++k) {
        wanted[k] = (pattern >> k & 1) != 0 ? 1.0 : 0.0;
        out[k] = -5.0;
      }
      route.pow_where(xs, wanted, out, n);
      for (int k = 0; k < 20; ++k) {
        const bool filled = k < n && wanted[k] != 0.0;
        if (filled) {
          EXPECT_TRUE(same_bits(out[k], std::pow(xs[k], kFourThirds))) << "lane " << k;
        } else {
          EXPECT_EQ(out[k], -5.0) << "lane " << k;
        }
      }
    }
  }
}

// The route refuses the copy when the library runs another build of pow: the test runs
// itself again with the library's FMA build switched off (glibc's hwcaps tunable) and reads
// the route's reason from the exit status.
TEST(PowRoute, RefusesTheCopyWhenTheLibraryRunsAnotherBuild) {
  const std::string refused_on_hard_arguments = "the C library's pow differs on the hard arguments";
  if (std::getenv("EXACTMATH_ROUTE_PROBE") != nullptr) {
    const char* four = vector_copy_refusal(kFourThirds);
    const char* two = vector_copy_refusal(kTwoThirds);
    const bool refused = four != nullptr && two != nullptr && four == refused_on_hard_arguments &&
                         two == refused_on_hard_arguments && !PowRoute(kFourThirds).uses_vector_copy();
    std::exit(refused ? 40 : 41);
  }
  if (const char* why = machine_refusal()) GTEST_SKIP() << why;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  const std::string command =
      std::string("EXACTMATH_ROUTE_PROBE=1 GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA '") + self +
      "' --gtest_filter=PowRoute.RefusesTheCopyWhenTheLibraryRunsAnotherBuild >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 40) << "the route did not refuse the copy (41) or the probe failed";
}

}  // namespace
}  // namespace exactmath
