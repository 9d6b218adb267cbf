// The four structure formulas against values worked out by hand from their definitions,
// carried out in the same order of operations, so that a wrong constant, sign, branch or
// grouping shows up as a difference in the last bits.
#include "sheetflow/solver/structure_formulas.h"

#include <gtest/gtest.h>

#include <vector>

namespace sheetflow {
namespace {

// The cut-off below which a formula gives no flow. It is applied to different quantities: the
// upstream depth at an opening (10.0005 - 10.0 = 0.0005 gives zero), the head over a weir crest,
// and the level difference at an orifice.
constexpr double kMinimumDepth = 0.001;

// One row of the opening table: the inputs in the order opening_flow takes them, with weight
// passed separately, then the four expected outputs.
struct OpeningCase {
  const char* name;
  double eta1, eta2, z1, z2, ground, width, friction, top, weight;
  // q12 is positive from cell 1 to cell 2. dq1 and dq2 are its derivatives by eta1 and eta2.
  // flow_per_depth is q12 over the mean of the two depths: 5.0848 / ((1.0 + 0.7) / 2) = 5.9821 in
  // the channel flow row.
  double q12, dq1, dq2, flow_per_depth;
};

TEST(OpeningFlow, MatchesHandCalculation) {
  // The weight falls on the downstream level: with 0.9, levels 3.0 and 1.0 mix to 0.1 * 3.0 + 0.9
  // * 1.0 = 1.2, below the ground of 1.25, so the upstream head 3.0 - 1.25 = 1.75 is used instead.
  // In the recomputed row the mixed head of 0.55 would make q12 grow with the tailwater, so the
  // upstream head of 1.0 replaces it and dq2 comes out negative.
  const std::vector<OpeningCase> cases = {
      {"equal levels", 3.0, 3.0, 2.0, 2.0, 2.0, 2.0, 0.1341640786499874, 5.0, 0.5, 0.0, 0.0, 0.0,
       0.0},
      {"upstream depth below minimum", 10.0005, 9.0, 10.0, 8.0, 9.0, 2.0, 0.1341640786499874, 20.0,
       0.5, 0.0, 0.0, 0.0, 0.0},
      {"pressurised, cell 1 upstream", 5.0, 4.5, 2.0, 2.5, 2.25, 3.0, 0.1341640786499874, 4.0, 0.5,
       19.219893422133897, 5.064530523744512, 0.0, 7.687957368853558},
      {"pressurised, cell 2 upstream", 4.5, 5.0, 2.5, 2.0, 2.25, 3.0, 0.1341640786499874, 4.0, 0.5,
       -19.219893422133897, -0.0, -5.064530523744512, -7.687957368853558},
      {"channel flow", 3.0, 2.8, 2.0, 2.1, 2.05, 2.0, 0.1341640786499874, 5.0, 0.5,
       5.084797007531263, 17.697087505397025, -7.726897532259272, 5.982114126507369},
      {"channel flow, cell 2 upstream", 2.8, 3.0, 2.1, 2.0, 2.05, 2.0, 0.1341640786499874, 5.0, 0.5,
       -5.084797007531263, 7.726897532259272, -17.697087505397025, -5.982114126507369},
      {"mixed level below ground: upstream head", 3.0, 1.0, 2.0, 0.5, 1.25, 2.0, 0.1341640786499874,
       5.0, 0.9, 53.57622943598199, 64.41903655768611, -13.394057358995497, 71.43497258130932},
      {"downstream derivative positive: recomputed", 3.0, 2.5, 2.0, 2.0, 2.0, 2.0,
       0.1341640786499874, 5.0, 0.9, 10.540925533894598, 28.109134338193513, -10.540925533894598,
       14.05456737852613},
      {"mean depth not positive", 1.0, 0.0, 0.5, 1.0, 0.75, 2.0, 0.1341640786499874, 5.0, 0.5, 0.0,
       0.0, 0.0, 0.0},
  };
  for (const OpeningCase& t : cases) {
    SCOPED_TRACE(t.name);
    // Filled with 99 so that a branch returning early without writing its zeros fails the
    // comparison.
    DischargeOutput out{99.0, 99.0, 99.0, 99.0};
    opening_flow({{t.eta1, t.eta2, t.z1, t.z2}, t.ground, t.width, t.friction, t.top}, t.weight,
                 kMinimumDepth, out);
    // Exact comparison, no tolerance. It treats -0.0 and 0.0 as equal, so the sign of a zero
    // derivative is not checked.
    EXPECT_EQ(out.q12, t.q12);
    EXPECT_EQ(out.dq12_deta1, t.dq1);
    EXPECT_EQ(out.dq12_deta2, t.dq2);
    EXPECT_EQ(out.flow_per_depth, t.flow_per_depth);
  }
}

TEST(OpeningFlow, PressurisedFlowIgnoresTailwaterButFollowsItsGround) {
  DischargeOutput a, b, c;
  opening_flow({{5.0, 4.5, 2.0, 2.5}, 2.25, 3.0, 0.1, 4.0}, 0.5, kMinimumDepth, a);
  // Only eta2 changes, and 4.2 is still above the top of 4.0, so the opening stays pressurised.
  opening_flow({{5.0, 4.2, 2.0, 2.5}, 2.25, 3.0, 0.1, 4.0}, 0.5, kMinimumDepth, b);
  opening_flow({{5.0, 4.5, 2.0, 2.3}, 2.25, 3.0, 0.1, 4.0}, 0.5, kMinimumDepth, c);
  EXPECT_EQ(a.q12, b.q12);
  EXPECT_GT(c.q12, a.q12);  // a lower tailwater ground makes the opening taller
}

// As OpeningCase, but with a crest and a discharge coefficient, and no weight because weir_flow
// takes none.
struct WeirCase {
  const char* name;
  double eta1, eta2, z1, z2, crest, width, coefficient;
  double q12, dq1, dq2, flow_per_depth;
};

TEST(WeirFlow, MatchesHandCalculation) {
  // Free overflow follows head to the power 1.5: a head of 1.0 gives 2.2147 * 4.0 = 8.8589, and
  // dq1 is 1.5 * q12 / head = 13.288. Around the switch the upstream head is 1.5: a tailwater head
  // of 1.0 gives a ratio just under the limit and stays free, while 1.0000000298 reaches it and
  // counts as drowned, which brings in a dependence on eta2.
  const std::vector<WeirCase> cases = {
      {"equal levels", 2.0, 2.0, 0.5, 0.5, 1.0, 4.0, 2.214723587036133, 0.0, 0.0, 0.0, 0.0},
      {"head at the minimum depth", 1.001, 0.5, 0.5, 0.2, 1.0, 4.0, 2.214723587036133, 0.0, 0.0,
       0.0, 0.0},
      {"free overflow", 2.0, 1.2, 0.5, 0.5, 1.0, 4.0, 2.214723587036133, 8.858894348144531,
       13.288341522216797, 0.0, 8.053540316495027},
      {"free overflow, cell 2 upstream", 1.2, 2.0, 0.5, 0.5, 1.0, 4.0, 2.214723587036133,
       -8.858894348144531, -0.0, -13.288341522216797, -8.053540316495027},
      {"drowned overflow", 2.0, 1.8, 0.5, 0.5, 1.0, 4.0, 2.214723587036133, 8.211021591147446,
       20.52755397786862, -10.263776988934314, 5.8650154222481765},
      {"tailwater exactly two thirds: drowned", 2.5, 2.0000000298023224, 0.5, 0.5, 1.0, 4.0,
       2.214723587036133, 16.228456340528595, 16.22845730782003, -1.4509371091264711e-06,
       9.273403544196636},
      {"tailwater just below two thirds: free", 2.5, 2.0, 0.5, 0.5, 1.0, 4.0, 2.214723587036133,
       16.274828128634923, 16.274828128634923, 0.0, 9.299901787791384},
      {"mean depth not positive", 2.0, 1.2, 0.5, 3.0, 1.0, 4.0, 2.214723587036133, 0.0, 0.0, 0.0,
       0.0},
  };
  for (const WeirCase& t : cases) {
    SCOPED_TRACE(t.name);
    DischargeOutput out{99.0, 99.0, 99.0, 99.0};
    weir_flow({{t.eta1, t.eta2, t.z1, t.z2}, t.crest, t.width, t.coefficient}, kMinimumDepth, out);
    EXPECT_EQ(out.q12, t.q12);
    EXPECT_EQ(out.dq12_deta1, t.dq1);
    EXPECT_EQ(out.dq12_deta2, t.dq2);
    EXPECT_EQ(out.flow_per_depth, t.flow_per_depth);
  }
}

TEST(WeirFlow, FreeAndDrownedFormsAgreeAtTheSwitch) {
  DischargeOutput free, drowned;
  weir_flow({{2.5, 2.0, 0.5, 0.5}, 1.0, 4.0, 2.0}, kMinimumDepth, free);
  weir_flow({{2.5, 2.0000000298023224, 0.5, 0.5}, 1.0, 4.0, 2.0}, kMinimumDepth, drowned);
  // The two forms do not meet exactly: the drowned one is about 0.28 percent lower here, hence the
  // tolerance. The coefficient scales both and cancels in the ratio.
  EXPECT_NEAR(drowned.q12 / free.q12, 1.0, 0.003);
}

// The gate has an overflow part (crest, width, coefficient) and an opening with its own width.
// Only the discharge and flow per depth are tabulated, not derivatives.
struct GateCase {
  const char* name;
  double eta1, eta2, z1, z2, overflow_crest, overflow_width, coefficient, opening, width;
  double q12, flow_per_depth;
};

TEST(GateFlow, MatchesHandCalculationInEveryRegime) {
  // With ground at 0 and an opening of 1.0, R in the names is the upstream level and r the
  // downstream one. A crest of 9.0 keeps the overflow out of most rows. With the crest at 1.2 the
  // head is 0.8, and 2.6577 * 10.0 * 0.8^1.5 = 19.017 is added to the 9.434 under the gate, giving
  // 28.451.
  const std::vector<GateCase> cases = {
      {"equal levels", 1.0, 1.0, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0, 0.0, 0.0},
      {"r 0.7 R 1.0: drowned", 1.0, 0.7, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0,
       4.679781535731828, 5.5056253361550915},
      {"r 0.5 R 2.0: free gate", 2.0, 0.5, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0,
       9.4337860904305, 7.5470288723444},
      {"r 0.5 R 1.0: free weir under the gate", 1.0, 0.5, 0.0, 0.0, 9.0, 10.0, 2.657668304443359,
       1.0, 3.0, 4.697978859329365, 6.263971812439153},
      {"r 0.9 R 1.5: free gate", 1.5, 0.9, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0,
       7.56385615939383, 6.303213466161525},
      {"r 0.9 R 1.1: drowned", 1.1, 0.9, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0,
       4.91274723010338, 4.91274723010338},
      {"r 1.5 R 2.5: free gate", 2.5, 1.5, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0,
       10.990028207425128, 5.495014103712564},
      {"r 1.5 R 1.8: drowned orifice", 1.8, 1.5, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0,
       6.685402193902611, 4.0517589053955225},
      {"cell 2 upstream", 0.5, 2.0, 0.0, 0.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0,
       -9.4337860904305, -7.5470288723444},
      {"overflow part adds", 2.0, 0.5, 0.0, 0.0, 1.2, 10.0, 2.657668304443359, 1.0, 3.0,
       28.450512459652764, 22.76040996772221},
      {"mean depth not positive", 2.0, 0.5, 0.0, 3.0, 9.0, 10.0, 2.657668304443359, 1.0, 3.0, 0.0,
       0.0},
  };
  for (const GateCase& t : cases) {
    SCOPED_TRACE(t.name);
    GateOutput out;
    // GateOutput also holds the overflow part's results, so only the two compared fields are
    // preset.
    out.q12 = 99.0;
    out.flow_per_depth = 99.0;
    gate_flow({{t.eta1, t.eta2, t.z1, t.z2},
               t.overflow_crest,
               t.overflow_width,
               t.coefficient,
               t.opening,
               t.width},
              kMinimumDepth, out);
    EXPECT_EQ(out.q12, t.q12);
    EXPECT_EQ(out.flow_per_depth, t.flow_per_depth);
  }
}

TEST(GateFlow, OverflowPartKeepsItsOwnStorage) {
  // The same object goes through all three calls, so each check depends on what the call before
  // left in it.
  GateOutput out;
  out.overflow = {7.0, 7.0, 7.0, 7.0};
  // Both stages below the overflow crest: the overflow storage is not touched.
  gate_flow({{2.0, 0.5, 0.0, 0.0}, 9.0, 10.0, 2.0, 1.0, 3.0}, kMinimumDepth, out);
  EXPECT_EQ(out.overflow.q12, 7.0);
  EXPECT_EQ(out.overflow.dq12_deta1, 7.0);
  // Above it: the weir writes its discharge and derivatives there.
  gate_flow({{2.0, 0.5, 0.0, 0.0}, 1.2, 10.0, 2.0, 1.0, 3.0}, kMinimumDepth, out);
  DischargeOutput weir;
  // The reference is a plain weir with the gate's crest, overflow width and coefficient; the
  // opening plays no part in it.
  weir_flow({{2.0, 0.5, 0.0, 0.0}, 1.2, 10.0, 2.0}, kMinimumDepth, weir);
  EXPECT_EQ(out.overflow.q12, weir.q12);
  EXPECT_EQ(out.overflow.dq12_deta1, weir.dq12_deta1);
  // A non-positive mean depth zeroes the gate's discharge and the overflow derivatives.
  gate_flow({{2.0, 0.5, 0.0, 3.0}, 1.2, 10.0, 2.0, 1.0, 3.0}, kMinimumDepth, out);
  EXPECT_EQ(out.q12, 0.0);
  EXPECT_EQ(out.flow_per_depth, 0.0);
  // The preceding call left a nonzero derivative here, so a zero shows that this call cleared it.
  // The mean depth is (2.0 - 2.5) / 2 = -0.25.
  EXPECT_EQ(out.overflow.dq12_deta1, 0.0);
  EXPECT_EQ(out.overflow.dq12_deta2, 0.0);
}

// An orifice takes the two levels directly, without ground levels, and its second output divides
// by their mean: 7.973 / 2.5 = 3.1892.
struct OrificeCase {
  const char* name;
  double s1, s2, width, height;
  double q12, flow_per_mean_level;
};

TEST(OrificeFlow, MatchesHandCalculation) {
  // The flow area is capped at the height: with s1 = 3.0 it is 2.0 * 1.5, and 0.6 * 3.0 * sqrt(2 *
  // 9.81 * 1.0) = 7.973.
  const std::vector<OrificeCase> cases = {
      {"equal levels", 2.0, 2.0, 2.0, 1.5, 0.0, 0.0},
      {"difference within minimum depth", 2.0, 1.9995, 2.0, 1.5, 0.0, 0.0},
      {"cell 1 above the height", 3.0, 2.0, 2.0, 1.5, 7.973004769344769, 3.1892019077379077},
      {"cell 1 below the height", 1.0, 0.4, 2.0, 1.5, 3.2937935670298235, 4.705419381471176},
      {"cell 2 higher: area still from s1", 1.0, 1.4, 2.0, 1.5, -2.913485451241722,
       -2.427904542701435},
      {"mean level not positive", -1.0, -2.0, 2.0, 1.5, 0.0, 0.0},
  };
  for (const OrificeCase& t : cases) {
    SCOPED_TRACE(t.name);
    OrificeOutput out{99.0, 99.0};
    orifice_flow({t.s1, t.s2, t.width, t.height}, kMinimumDepth, out);
    EXPECT_EQ(out.q12, t.q12);
    EXPECT_EQ(out.flow_per_mean_level, t.flow_per_mean_level);
  }
}

TEST(StructureKinds, CodesMapToTheirSetsOfKinds) {
  // Kinds as digits, code by code.
  const int expected[16] = {0, 1, 2, 3, 4, 12, 13, 14, 23, 24, 34, 123, 124, 134, 234, 1234};
  for (int code = 0; code < 16; ++code) {
    SCOPED_TRACE(code);
    int digits = 0;
    for (int kind = 1; kind <= 4; ++kind) {
      // Bit kind - 1 stands for a kind, and ascending order builds the digits: code 10 sets bits 2
      // and 3, so digits goes 0, 3, 34. The code itself is not the mask: code 3 means kind 3
      // alone, not kinds 1 and 2.
      if (structure_kinds(code) & (1 << (kind - 1))) digits = digits * 10 + kind;
    }
    EXPECT_EQ(digits, expected[code]);
  }
  // Codes just outside 0 to 15 give the empty set.
  EXPECT_EQ(structure_kinds(-1), 0);
  EXPECT_EQ(structure_kinds(16), 0);
}

}  // namespace
}  // namespace sheetflow
