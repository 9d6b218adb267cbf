/*
 * Computes the discharge between two cells through an opening, a weir, a gate or an orifice, given
 * their stages. Opening, weir and gate sort the cells into upstream and downstream, choose a flow
 * regime, and then restore the sign, positive from cell 1 to cell 2. The gate calls the weir
 * formula for water passing over its crest. Each result is also divided by a mean depth, or a mean
 * level for the orifice, which gives the value the face velocity is built from.
 */
#include "sheetflow/solver/structure_formulas.h"

#include <cmath>

namespace sheetflow {
namespace {

// 2g as the single-precision value, used by the pressurised opening flow.
constexpr double kTwoGSingle = 19.6200008392334;
// 2g in the weir part, the gate and the orifice.
constexpr double kTwoG = 19.62;
// Used by the opening and the orifice. The gate uses the double literal 0.6, so exchanging the two
// changes result bits.
constexpr double kSixTenthsSingle = 0.6000000238418579;
constexpr double kContraction = 0.6299999952316284;
constexpr double kFiveThirds = 1.6666666269302368;
constexpr double kTwoThirds = 0.6666666865348816;
constexpr double kDrownedWeir = 0.38600000739097595;
// Gate regimes: k and k - 1 of the free/drowned transition, and the discharge factors.
constexpr double kGateK = 2.3436341147563917;
constexpr double kGateKMinusOne = 1.3436341147563917;
constexpr double kGateDrowned = 0.9185359444857348;
constexpr double kGateFreeWeir = 0.35354141997306426;
constexpr double kGateLowRatio = 0.800000011920929;
constexpr double kGateFreeRatio = 1.2000000476837158;

// Clears the derivatives too, because callers reuse the output and an early return would otherwise
// leave the previous face's values.
void zero(DischargeOutput& out) {
  out.q12 = 0.0;
  out.dq12_deta1 = 0.0;
  out.dq12_deta2 = 0.0;
  out.flow_per_depth = 0.0;
}

// hm = ((eta1 - z1) + (eta2 - z2)) / 2: mean depth of the two cells.
double mean_depth(const FaceLevels& lv) { return ((lv.eta1 - lv.z1) + (lv.eta2 - lv.z2)) / 2.0; }

// Turns an upstream-to-downstream discharge and its derivatives into the cell 1 to cell 2
// sign convention.
void orient(const FaceLevels& lv, double q, double dq_up, double dq_down, double hm,
            DischargeOutput& out) {
  if (lv.eta1 > lv.eta2) {
    out.q12 = q;
    out.dq12_deta1 = dq_up;
    out.dq12_deta2 = dq_down;
  } else {
    // Cell 2 is upstream here, so the derivatives swap places as well as sign: q = 3, dq_up = 2,
    // dq_down = -1 give q12 = -3, dq12_deta1 = 1, dq12_deta2 = -2.
    out.q12 = -q;
    out.dq12_deta1 = -dq_down;
    out.dq12_deta2 = -dq_up;
  }
  // Callers return before this when hm is zero or negative.
  out.flow_per_depth = out.q12 / hm;
}

struct UpDown {
  double eta_u, eta_d, z_u, z_d;
  bool cell1_upstream;
};

// Equal stages would count cell 2 as upstream, but each caller returns on equality before it uses
// the result.
UpDown up_down(const FaceLevels& lv) {
  if (lv.eta1 > lv.eta2) return {lv.eta1, lv.eta2, lv.z1, lv.z2, true};
  return {lv.eta2, lv.eta1, lv.z2, lv.z1, false};
}

}  // namespace

void opening_flow(const OpeningInputs& in, double structure_weight, double minimum_depth,
                  DischargeOutput& out) {
  const FaceLevels& lv = in.levels;
  if (lv.eta1 == lv.eta2) return zero(out);
  const double w = structure_weight;
  const UpDown ud = up_down(lv);
  // lambda: weight of the upstream stage in the channel level.
  double lambda = ud.cell1_upstream ? 1.0 - w : w;
  if (ud.eta_u - ud.z_u < minimum_depth || ud.eta_u - in.ground < minimum_depth) {
    return zero(out);
  }
  double q = 0.0;
  double dq_up = 0.0;
  double dq_down = 0.0;
  if (in.top < ud.eta_u && in.top < ud.eta_d) {
    // Both stages above the top: pressurised flow through the opening of height a.
    const double a = in.top - (ud.z_u + ud.z_d) / 2.0;
    const double e = ud.eta_u - ud.z_u - kContraction * a;
    // Only the upstream stage enters e, hence dq_up = q / (2e) and no downstream derivative.
    q = kSixTenthsSingle * in.width * a * std::sqrt(std::fabs(kTwoGSingle * e));
    dq_up = 0.5 * q / e;
    dq_down = 0.0;
  } else {
    // Channel flow: Q = B d^(5/3) sqrt(delta) / N over the mixed depth d.
    const double delta = ud.eta_u - ud.eta_d;
    // Reads lambda by reference, so lambda must be set before each call. The 0.5 / delta parts
    // cancel in dq_up + dq_down, leaving q (5/3) / d, from which dq_down follows. Equal stages
    // have already returned, so delta is above zero.
    auto channel = [&](double d) {
      q = in.width * std::pow(d, kFiveThirds) * std::sqrt(delta) / in.friction;
      dq_up = q * (lambda * kFiveThirds / d + 0.5 / delta);
      dq_down = q * kFiveThirds / d - dq_up;
    };
    // w weights cell 2 whichever side is upstream: w = 0.25 with stages 2 and 1 over ground 0
    // gives d = 1.75.
    double d = (1.0 - w) * lv.eta1 + w * lv.eta2 - in.ground;
    // The upstream depth was checked against the minimum above, so it can replace a mixed depth
    // that is too small.
    if (d < minimum_depth) {
      d = ud.eta_u - in.ground;
      lambda = 1.0;
    }
    channel(d);
    // A positive dq_down would mean that a rising downstream stage increases the flow. With w =
    // 0.5, stages 1.5 and 0.5 and ground 0, dq_down is about +0.33 q; the upstream depth alone
    // with lambda = 1 makes it -0.5 q / delta.
    if (dq_down > 0.0) {
      lambda = 1.0;
      channel(ud.eta_u - in.ground);
    }
  }
  const double hm = mean_depth(lv);
  if (hm <= 0.0) return zero(out);
  orient(lv, q, dq_up, dq_down, hm, out);
}

void weir_flow(const WeirInputs& in, double minimum_depth, DischargeOutput& out) {
  const FaceLevels& lv = in.levels;
  if (lv.eta1 == lv.eta2) return zero(out);
  const UpDown ud = up_down(lv);
  const double h1 = ud.eta_u - in.crest;
  if (h1 <= minimum_depth) return zero(out);
  const double hm = mean_depth(lv);
  if (hm <= 0.0) return zero(out);
  const double h2 = ud.eta_d - in.crest;
  double q = 0.0;
  double dq_up = 0.0;
  double dq_down = 0.0;
  // The two branches nearly meet at the switch: for h1 = 0.9 and h2 = 0.6 the free form gives C B
  // 0.854 and the drowned form C B 0.851.
  if (h2 < kTwoThirds * h1) {
    // Free overflow: Q = C B H1 sqrt(H1).
    q = in.coefficient * in.width * h1 * std::sqrt(std::fabs(h1));
    dq_up = 1.5 * q / h1;
    dq_down = 0.0;
  } else {
    // Drowned overflow: Q = C B H2 sqrt(delta) / 0.386.
    const double delta = ud.eta_u - ud.eta_d;
    q = in.coefficient * in.width * h2 * std::sqrt(std::fabs(delta)) / kDrownedWeir;
    dq_up = 0.5 * q / delta;
    dq_down = q / h2 - 0.5 * q / delta;
  }
  orient(lv, q, dq_up, dq_down, hm, out);
}

void gate_flow(const GateInputs& in, double minimum_depth, GateOutput& out) {
  const FaceLevels& lv = in.levels;
  double qw = 0.0;
  // The overflow has its own crest and width but shares the coefficient with the weir on the face.
  if (lv.eta1 >= in.overflow_crest || lv.eta2 >= in.overflow_crest) {
    weir_flow({lv, in.overflow_crest, in.overflow_width, in.coefficient}, minimum_depth,
              out.overflow);
    qw = out.overflow.q12;
  }
  if (lv.eta1 == lv.eta2) {
    out.q12 = 0.0;
    out.flow_per_depth = 0.0;
    return;
  }
  const UpDown ud = up_down(lv);
  const double y1 = ud.eta_u - ud.z_u;
  const double y2 = ud.eta_d - ud.z_d;
  const double r = y2 / in.opening;
  const double big_r = y1 / in.opening;
  // Limit on big_r for r between 0.8 and 1. The denominator vanishes near r = 0.65, where l is not
  // used. At r = 0.8 it is about 1.2, matching the lower regime, and at r = 1 both l and t are
  // about 1.298.
  const double l = (0.6 - kGateK * ((r * r) * r)) / (1.0 - kGateK * (r * r));
  const double t = (kGateK * r - 0.6) / kGateKMinusOne;

  auto drowned = [&] {
    return kGateDrowned * in.width * y2 * std::sqrt(kTwoG * std::fabs(ud.eta_u - ud.eta_d));
  };
  auto free_gate = [&] {
    return 0.6 * in.width * in.opening * std::sqrt(std::fabs(kTwoG * (y1 - 0.6 * in.opening)));
  };
  auto free_weir = [&] {
    return kGateFreeWeir * in.width * std::sqrt(std::fabs(kTwoG * ((y1 * y1) * y1)));
  };
  auto drowned_orifice = [&] {
    return kGateDrowned * in.width * in.opening * std::sqrt(kTwoG * std::fabs(ud.eta_u - ud.eta_d));
  };

  double qg = 0.0;
  // With opening 1 and y2 = 0.5, y1 = 0.7 is drowned, y1 = 1.0 passes as a free weir, and y1 = 1.3
  // as a free gate.
  if (r <= kGateLowRatio) {
    if (big_r <= 1.5 * r) {
      qg = drowned();
    } else if (big_r > kGateFreeRatio) {
      qg = free_gate();
    } else {
      qg = free_weir();
    }
  } else if (r <= 1.0) {
    qg = big_r > l ? free_gate() : drowned();
  } else {
    qg = big_r > t ? free_gate() : drowned_orifice();
  }

  const double hm = mean_depth(lv);
  if (hm <= 0.0) {
    out.q12 = 0.0;
    out.flow_per_depth = 0.0;
    out.overflow.dq12_deta1 = 0.0;
    out.overflow.dq12_deta2 = 0.0;
    return;
  }
  // Overflow and gate flow run the same way, so magnitudes are added and the sign is set once.
  const double qt = std::fabs(qw) + qg;
  out.q12 = lv.eta1 > lv.eta2 ? qt : -qt;
  out.flow_per_depth = out.q12 / hm;
}

void orifice_flow(const OrificeInputs& in, double minimum_depth, OrificeOutput& out) {
  const double delta = std::fabs(in.s1 - in.s2);
  double q = 0.0;
  if (delta > minimum_depth) {
    const double s = std::sqrt(std::fabs(kTwoG * delta));
    // The area term always takes s1, whichever side is higher.
    if (in.s1 >= in.height) {
      q = in.height * kSixTenthsSingle * in.width * s;
    } else {
      // Below the top the flow height is s1 less a third of the difference: s1 = 1.0 and s2 = 0.4
      // give 0.8.
      q = (in.s1 - delta / 3.0) * kSixTenthsSingle * in.width * s;
    }
  }
  const double m = (in.s1 + in.s2) / 2.0;
  if (m <= 0.0 || in.s1 == in.s2) {
    out.q12 = 0.0;
    out.flow_per_mean_level = 0.0;
    return;
  }
  if (in.s2 > in.s1) {
    out.q12 = -q;
    out.flow_per_mean_level = -q / m;
    return;
  }
  out.q12 = q;
  out.flow_per_mean_level = q / m;
}

int structure_kinds(int code) {
  // Bit k-1 set when kind k is present: codes 1-4 single kinds, 5-10 pairs, 11-14 triples,
  // 15 all four.
  static constexpr int kKinds[16] = {0b0000, 0b0001, 0b0010, 0b0100, 0b1000, 0b0011,
                                     0b0101, 0b1001, 0b0110, 0b1010, 0b1100, 0b0111,
                                     0b1011, 0b1101, 0b1110, 0b1111};
  // Guards the table index; an unknown code gives an empty mask, and so no flow.
  if (code < 0 || code > 15) return 0;
  return kKinds[code];
}

}  // namespace sheetflow
