// One sweep, written for both directions at once: the march goes along `fwd` (east in the x
// sweep, north in the y sweep) and the faces across it lie along `acr`. Every value is
// computed where the formula needs it, from the model arrays, in the order the formula is
// written.
#include "plain_sweep.h"

#include <algorithm>
#include <cmath>

#include "sheetflow/solver/structure_formulas.h"

namespace sheetflow::plain_sweep {
namespace {

constexpr double kGravity = 9.805999755859375;
constexpr double kFourThirds = 1.3333333730697632;
constexpr double kTwoThirds = 0.6666666865348816;
constexpr double kNegligible = 1.0000000031710769e-30;
constexpr double kSlowVelocity = 0.10000000149011612;
constexpr double kFastFlowArea = 0.36000001430511475;
constexpr double kRootTwoG = 4.429447174072266;

struct Cell {
  int i, j;
};
struct Dir {
  int di, dj;
  bool x() const { return di != 0; }
};
constexpr Dir kX{1, 0}, kY{0, 1};

Cell step(Cell c, Dir d, int sign) { return {c.i + sign * d.di, c.j + sign * d.dj}; }

// Break face codes: 1 west, 2 south, 3 east, 4 north.
int side_code(Dir d, int sign) {
  if (d.x()) return sign < 0 ? 1 : 3;
  return sign < 0 ? 2 : 4;
}

class Sweep {
 public:
  Sweep(Model& m, Dir fwd, const Array1<double>& dike_value)
      : rc_(m.rc), a_(m.a), fwd_(fwd), acr_(fwd.x() ? kY : kX), dike_value_(dike_value) {
    mark_run_ends();
  }

  void run() {
    Grid2<double>& h = a_.depth_after_sweep;
    // The depths the sweep starts from.
    a_.depth_at_entry = h;
    // The march along every run of the sweep's direction.
    if (fwd_.x()) {
      for (int k = 1; k <= rc_.NDX1; ++k) march(a_.NDX(k), a_.NDXX(k, 1), a_.NDXX(k, 2));
    } else {
      for (int k = 1; k <= rc_.NDY1; ++k) march(a_.NDY(k), a_.NDYY(k, 1), a_.NDYY(k, 2));
    }
    // The cells of the column runs take the depths D that the march left.
    copy_column_runs();
    // Friction alone at the faces across the march.
    if (fwd_.x()) {
      for (int m = 1; m <= rc_.NV; ++m) {
        const int jj = a_.NVX(m);
        for (int ii = a_.NVXX(m, 1); ii <= a_.NVXX(m, 2); ii += 2) {
          cross_face({jj / 2, (ii - 1) / 2});
        }
      }
    } else {
      for (int m = 1; m <= rc_.NU; ++m) {
        const int ii = a_.NUY(m);
        for (int jj = a_.NUYY(m, 1); jj <= a_.NUYY(m, 2); jj += 2) {
          cross_face({(jj - 1) / 2, ii / 2});
        }
      }
    }
    // The second depth pass: every cell of every row run, from the depths at entry.
    for (int k = 1; k <= rc_.NDX1; ++k) {
      const int j = a_.NDX(k);
      for (int i = a_.NDXX(k, 1); i <= a_.NDXX(k, 2); ++i) cell_depth({i, j}, a_.depth_at_entry);
    }
    // The cells of the column runs take the new depths D.
    copy_column_runs();
  }

 private:
  // ---- values of cells and faces ----
  double h(Cell c) const { return a_.depth_after_sweep(c.i, c.j); }
  double z(Cell c) const { return a_.Z(c.i, c.j); }
  double eta(Cell c) const { return z(c) + h(c); }
  double r(Cell c) const { return a_.lateral_inflow(c.i, c.j); }
  double n(Cell c) const { return a_.xman(c.i, c.j); }
  double p(Cell c) const { return 1.0 - a_.cover(c.i, c.j); }

  // Lattice position of the face between cell `low` and the cell after it along d.
  static int fi(Cell low, Dir d) { return d.x() ? 2 * low.i + 1 : 2 * low.i; }
  static int fj(Cell low, Dir d) { return d.x() ? 2 * low.j : 2 * low.j + 1; }
  double& vel(Cell low, Dir d) {
    return d.x() ? a_.U(fi(low, d), fj(low, d)) : a_.V(fi(low, d), fj(low, d));
  }
  int& code(Cell low, Dir d) { return a_.face_code(fi(low, d), fj(low, d)); }
  // The low-index cell of the face on side `sign` of c along d.
  static Cell low_of(Cell c, Dir d, int sign) { return sign > 0 ? c : step(c, d, -1); }

  double face_depth(const Grid2<double>& depth, Cell low, Dir d) const {
    const Cell high = step(low, d, 1);
    return rc_.theta * depth(low.i, low.j) + (1.0 - rc_.theta) * depth(high.i, high.j);
  }

  // ---- the neighbour rule of the open fractions ----
  enum : unsigned char { kFirstRow = 1, kLastRow = 2, kFirstColumn = 4, kLastColumn = 8 };
  void mark_run_ends() {
    ends_.resize(a_.Z.lo1(), a_.Z.hi1(), a_.Z.lo2(), a_.Z.hi2(), 0);
    auto mark = [&](int i, int j, unsigned char bit) {
      if (i >= ends_.lo1() && i <= ends_.hi1() && j >= ends_.lo2() && j <= ends_.hi2()) {
        ends_(i, j) |= bit;
      }
    };
    for (int k = 1; k <= rc_.NDX1; ++k) {
      mark(a_.NDXX(k, 1), a_.NDX(k), kFirstRow);
      mark(a_.NDXX(k, 2), a_.NDX(k), kLastRow);
    }
    for (int k = 1; k <= rc_.NDY1; ++k) {
      mark(a_.NDY(k), a_.NDYY(k, 1), kFirstColumn);
      mark(a_.NDY(k), a_.NDYY(k, 2), kLastColumn);
    }
  }
  // Whether c is the first (sign < 0) or last (sign > 0) cell of its run along d.
  bool run_end(Cell c, Dir d, int sign) const {
    const unsigned char bit =
        d.x() ? (sign < 0 ? kFirstRow : kLastRow) : (sign < 0 ? kFirstColumn : kLastColumn);
    return (ends_(c.i, c.j) & bit) != 0;
  }
  // Open fraction of c's neighbour on side `sign` along d, under the neighbour rule; at the
  // margin of the array the cell's own.
  double neighbour_p(Cell c, Dir d, int sign) const {
    const Cell o = step(c, d, sign);
    const bool margin =
        o.i < ends_.lo1() || o.i > ends_.hi1() || o.j < ends_.lo2() || o.j > ends_.hi2();
    return margin || run_end(c, d, sign) ? p(c) : p(o);
  }
  // Receiving open fraction of a flow of depth x velocity `product` through side `sign` of c.
  double receiving_p(Cell c, Dir d, int sign, double product) const {
    const bool into_positive_side = product >= 0.0;
    const bool into_c = into_positive_side == (sign < 0);
    return into_c ? p(c) : neighbour_p(c, d, sign);
  }
  // F = sqrt(receiving open fraction) x face depth x face velocity, side `sign` of c along d.
  double flux(Cell c, Dir d, int sign, const Grid2<double>& depth) {
    const Cell low = low_of(c, d, sign);
    const double hface = face_depth(depth, low, d);
    const double v = vel(low, d);
    return std::sqrt(receiving_p(c, d, sign, hface * v)) * hface * v;
  }

  bool breaks_apply(Cell c) const { return c.i >= rc_.solver_index_limit; }
  int face_count(int k) const { return std::clamp(a_.dike_table(k, 3), 0, 4); }
  bool break_at(int k, Cell c) const {
    return a_.dike_table(k, 1) == c.i && a_.dike_table(k, 2) == c.j;
  }

  // ---- structures on faces ----
  // Evaluates the face after `low` along d with the structure formulas of its code, first cell
  // c1 and second cell c2. For an outer face, `inside` is the cell in the model and
  // `outer_sign` the side of the face seen from it (0 for a face between two cells). Returns
  // the new velocity, which is also stored.
  double structure_face(Cell low, Dir d, Cell c1, Cell c2, Cell inside, int outer_sign,
                        double gate_overflow_width) {
    const int kinds = structure_kinds(code(low, d));
    const int fi_ = fi(low, d), fj_ = fj(low, d);
    const double width = d.x() ? rc_.cell_dy : rc_.cell_dx;
    const double length = d.x() ? rc_.cell_dx : rc_.cell_dy;
    const FaceLevels lv{eta(c1), eta(c2), z(c1), z(c2)};
    const double zbar = (lv.z1 + lv.z2) / 2.0;
    const bool outer = outer_sign != 0;
    double v = 0.0;
    if (kinds & 1) {
      double& top = a_.face_level[0](fi_, fj_);
      if (top < zbar) top = zbar;
      const double nn = outer ? n(inside) : (n(c1) + n(c2)) / 2.0;
      OpeningInputs in{lv, zbar, a_.face_width[0](fi_, fj_), nn * std::sqrt(length), top};
      opening_flow(in, rc_.structure_weight, rc_.minimum_depth, out_.opening);
      v = v + out_.opening.flow_per_depth / width;
    }
    if (kinds & 2) {
      WeirInputs in{lv, level(1, fi_, fj_), face_width(1, fi_, fj_),
                    coefficient(fi_, fj_) * kRootTwoG};
      weir_flow(in, rc_.minimum_depth, out_.weir);
      v = v + out_.weir.flow_per_depth / width;
    }
    if (kinds & 4) {
      GateInputs in{lv,
                    outer ? z(inside) : zbar,
                    gate_overflow_width,
                    coefficient(fi_, fj_) * kRootTwoG,
                    level(2, fi_, fj_),
                    face_width(2, fi_, fj_)};
      gate_flow(in, rc_.minimum_depth, out_.gate);
      v = v + out_.gate.flow_per_depth / width;
    }
    if (kinds & 8) {
      OrificeInputs in{lv.eta1, lv.eta2, face_width(3, fi_, fj_), level(3, fi_, fj_)};
      orifice_flow(in, rc_.minimum_depth, out_.orifice);
      v = v + out_.orifice.flow_per_mean_level / width;
    }
    if (outer) {
      const bool dry = h(inside) <= rc_.minimum_depth;
      if (outer_sign < 0) {
        if ((dry && v <= 0.0) || v > 0.0) v = 0.0;
      } else {
        if ((dry && v >= 0.0) || v < 0.0) v = 0.0;
      }
      v = cap(v);
    }
    vel(low, d) = v;
    return v;
  }
  double level(int k, int i, int j) const {
    return static_cast<const SparseFaceArray&>(a_.face_level[k])(i, j);
  }
  double face_width(int k, int i, int j) const {
    return static_cast<const SparseFaceArray&>(a_.face_width[k])(i, j);
  }
  double coefficient(int i, int j) const {
    return static_cast<const SparseFaceArray&>(a_.face_coefficient)(i, j);
  }
  double cap(double v) const {
    if (std::fabs(v) > rc_.flow_limit) return v < 0.0 ? -rc_.flow_limit : rc_.flow_limit;
    return v;
  }
  // The wet/dry rule and the flow-limit cap for the face between L and R.
  double wet_dry_and_cap(double v, Cell L, Cell R) const {
    if ((h(R) <= rc_.minimum_depth && v <= 0.0) || (h(L) <= rc_.minimum_depth && v >= 0.0)) {
      v = 0.0;
    }
    return cap(v);
  }

  // ---- the march along a run ----
  void march(int line, int a, int b) {
    for (int s = a; s <= b; ++s) {
      const Cell L = fwd_.x() ? Cell{s, line} : Cell{line, s};
      if (pair(L, s, a, b)) cell_depth(L, a_.depth_after_sweep);
    }
  }

  // The face from L to the next cell R of the march; false when L is left with no depth
  // update.
  bool pair(Cell L, int s, int a, int b) {
    const double md = rc_.minimum_depth;
    const Grid2<double>& hs = a_.depth_after_sweep;
    const Cell R = step(L, fwd_, 1);
    // The last cell of the run has no face ahead inside the run.
    if (s == b) return true;
    // A dry face, or a wet face with every face around the pair dry.
    const double hf = face_depth(hs, L, fwd_);
    if (hf <= md) {
      vel(L, fwd_) = 0.0;
      return true;
    }
    const double others[6] = {face_depth(hs, step(L, fwd_, -1), fwd_),
                              face_depth(hs, R, acr_),
                              face_depth(hs, L, acr_),
                              face_depth(hs, step(R, acr_, -1), acr_),
                              face_depth(hs, R, fwd_),
                              face_depth(hs, step(L, acr_, -1), acr_)};
    if (std::all_of(std::begin(others), std::end(others), [&](double x) { return x <= md; })) {
      vel(L, fwd_) = 0.0;
      a_.D(L.i, L.j) = fwd_.x() ? md : 0.0;
      return false;
    }
    // Fluxes of the back and forward faces along the march, low and high faces across it.
    double F_back = flux(L, fwd_, -1, hs), F_fwd = flux(R, fwd_, 1, hs);
    double F_lowL = flux(L, acr_, -1, hs), F_highL = flux(L, acr_, 1, hs);
    double F_lowR = flux(R, acr_, -1, hs), F_highR = flux(R, acr_, 1, hs);
    // Break inflows and outer-face structures replace the fluxes of the faces they act on.
    if (breaks_apply(L)) {
      double S_back = 0.0, S_lowL = 0.0, S_highL = 0.0, S_fwd = 0.0, S_lowR = 0.0, S_highR = 0.0;
      const int back_code = side_code(fwd_, -1), fwd_code = side_code(fwd_, 1);
      const int low_code = side_code(acr_, -1), high_code = side_code(acr_, 1);
      const Array1<double>& value = dike_value_;
      for (int k = 1; k <= rc_.dike_flag; ++k) {
        const double q = rc_.dike_coefficient * value(k);
        for (int f = 1; f <= face_count(k); ++f) {
          const int c = a_.dike_table(k, 3 + f);
          if (break_at(k, L)) {
            const double sp = std::sqrt(p(L));
            if (c == back_code) S_back += sp * q;
            if (c == low_code) S_lowL += sp * q;
            if (c == high_code) S_highL += sp * rc_.sign_factor * q;
          }
          if (break_at(k, R)) {
            const double sp = std::sqrt(p(R));
            if (c == low_code) S_lowR += sp * q;
            if (c == fwd_code) S_fwd += sp * rc_.sign_factor * q;
            if (c == high_code) S_highR += sp * rc_.sign_factor * q;
          }
        }
      }
      // A face that carries a break inflow is no longer a structure face.
      for (int k = 1; k <= rc_.dike_flag; ++k) {
        for (int f = 1; f <= face_count(k); ++f) {
          const int c = a_.dike_table(k, 3 + f);
          if (break_at(k, L)) {
            if (c == back_code) code(step(L, fwd_, -1), fwd_) = 0;
            if (c == low_code) code(step(L, acr_, -1), acr_) = 0;
            if (c == high_code) code(L, acr_) = 0;
          }
          if (break_at(k, R)) {
            if (c == low_code) code(step(R, acr_, -1), acr_) = 0;
            if (c == fwd_code) code(R, fwd_) = 0;
            if (c == high_code) code(R, acr_) = 0;
          }
        }
      }
      const double gate_width = rc_.cell_dx;
      // Forward outer face of R.
      if (s + 1 == b && code(R, fwd_) != 0) {
        const double v = structure_face(R, fwd_, L, R, R, 1, gate_width);
        S_fwd += std::sqrt(receiving_p(R, fwd_, 1, h(R) * v)) * v * h(R);
      }
      // Back outer face of L.
      if (s == a && code(step(L, fwd_, -1), fwd_) != 0) {
        const double v = structure_face(step(L, fwd_, -1), fwd_, L, R, L, -1, gate_width);
        S_back += std::sqrt(receiving_p(L, fwd_, -1, h(L) * v)) * v * h(L);
      }
      // Outer faces across the march, at the ends of the runs across it.
      auto across_outer = [&](Cell c, double& S_low, double& S_high) {
        if (run_end(c, acr_, -1) && code(step(c, acr_, -1), acr_) != 0) {
          const double v =
              structure_face(step(c, acr_, -1), acr_, c, step(c, acr_, 1), c, -1, gate_width);
          S_low += std::sqrt(receiving_p(c, acr_, -1, h(c) * v)) * v * h(c);
        }
        if (run_end(c, acr_, 1) && code(c, acr_) != 0) {
          const double v = structure_face(c, acr_, step(c, acr_, -1), c, c, 1, gate_width);
          S_high += std::sqrt(receiving_p(c, acr_, 1, h(c) * v)) * v * h(c);
        }
      };
      across_outer(L, S_lowL, S_highL);
      across_outer(R, S_lowR, S_highR);
      // A non-zero sum takes the place of the face's flux.
      if (S_back != 0.0) F_back = S_back;
      if (S_lowL != 0.0) F_lowL = S_lowL;
      if (S_highL != 0.0) F_highL = S_highL;
      if (S_fwd != 0.0) F_fwd = S_fwd;
      if (S_lowR != 0.0) F_lowR = S_lowR;
      if (S_highR != 0.0) F_highR = S_highR;
    }
    // A structure on the face ahead sets its velocity; otherwise the momentum rule does.
    if (code(L, fwd_) != 0) {
      const double gate_width = fwd_.x() ? rc_.cell_dx : rc_.cell_dy;
      const double v = structure_face(L, fwd_, L, R, L, 0, gate_width);
      vel(L, fwd_) = wet_dry_and_cap(v, L, R);
      return true;
    }
    vel(L, fwd_) = momentum(L, R, hf, F_back, F_fwd, F_lowL, F_highL, F_lowR, F_highR);
    return true;
  }

  // The momentum rule at the face between L and R.
  double momentum(Cell L, Cell R, double hf, double F_back, double F_fwd, double F_lowL,
                  double F_highL, double F_lowR, double F_highR) {
    const double md = rc_.minimum_depth, tau = 0.5 * rc_.time_step, dt = rc_.time_step;
    const double d_along = fwd_.x() ? rc_.cell_dx : rc_.cell_dy;
    const double d_across = fwd_.x() ? rc_.cell_dy : rc_.cell_dx;
    const double u = vel(L, fwd_);
    const double pL = p(L), pR = p(R);
    const double pbar = (pL + pR) / 2.0;
    const double A =
        pbar * (h(R) - h(L)) +
        tau * ((F_highL - F_lowL - F_highR + F_lowR) / d_across - (F_back + F_fwd) / d_along);
    double C = 0.0;
    if (!(h(L) >= 2.0 && u <= kSlowVelocity)) {
      const double pc = hf * dt * u / d_along >= 0.0 ? pR : pL;
      C = std::sqrt(pc) * hf * dt * u / d_along;
    }
    const double S = (-A + pbar * (z(L) - z(R)) - C - tau * (r(R) - r(L))) / d_along -
                     u * ((r(L) + r(R)) / 2.0) / hf / kGravity * pbar;
    if ((S <= 0.0 && h(R) <= md) || (S >= 0.0 && h(L) <= md)) return 0.0;
    const double nbar = (n(L) + n(R)) / 2.0;
    const double X = std::pow(hf, kFourThirds) * S / (nbar * nbar * pbar);
    if (std::fabs(X) <= kNegligible) return 0.0;
    const double G = std::fabs(eta(L) - eta(R)) / d_along;
    const bool steep = G > rc_.slope_limit ||
                       10.0 * ((dt * std::fabs(u)) * (dt * std::fabs(u))) /
                               (kFastFlowArea * rc_.cell_dx * rc_.cell_dy) >
                           1.0 ||
                       (z(L) + z(R)) / 2.0 > rc_.ground_level_limit || std::fabs(u) > d_along / dt;
    double v;
    if (steep) {
      const double hbar = (h(L) + h(R)) / 2.0;
      const double Rh = rc_.cell_dx * hbar / (2.0 * hbar + rc_.cell_dx);
      if (eta(R) > eta(L)) {
        v = h(R) <= md ? 0.0 : -(std::pow(Rh, kTwoThirds) * std::sqrt(G) / nbar);
      } else {
        v = h(L) <= md ? 0.0 : std::pow(Rh, kTwoThirds) * std::sqrt(G) / nbar;
      }
    } else {
      v = X / std::sqrt(std::fabs(X));
    }
    return wet_dry_and_cap(v, L, R);
  }

  // The depth of cell c from the depths `depth` and the current velocities, in the march and
  // in the second depth pass.
  void cell_depth(Cell c, const Grid2<double>& depth) {
    double F_w = flux(c, kX, -1, depth), F_e = flux(c, kX, 1, depth);
    double F_s = flux(c, kY, -1, depth), F_n = flux(c, kY, 1, depth);
    if (breaks_apply(c)) {
      double W = 0.0, S = 0.0, E = 0.0, N = 0.0;
      for (int k = 1; k <= rc_.dike_flag; ++k) {
        if (!break_at(k, c)) continue;
        const double sp = std::sqrt(p(c));
        const double q = rc_.dike_coefficient * dike_value_(k);
        for (int f = 1; f <= face_count(k); ++f) {
          switch (a_.dike_table(k, 3 + f)) {
            case 1:
              W += sp * q;
              break;
            case 2:
              S += sp * q;
              break;
            case 3:
              E += sp * rc_.sign_factor * q;
              break;
            case 4:
              N += sp * rc_.sign_factor * q;
              break;
            default:
              break;
          }
        }
      }
      if (W != 0.0) F_w = W;
      if (S != 0.0) F_s = S;
      if (E != 0.0) F_e = E;
      if (N != 0.0) F_n = N;
    }
    const double tau = 0.5 * rc_.time_step;
    a_.D(c.i, c.j) = depth(c.i, c.j) -
                     tau * ((F_n - F_s) / rc_.cell_dy + (F_e - F_w) / rc_.cell_dx - r(c)) / p(c);
  }

  // ---- friction alone at the faces across the march ----
  void cross_face(Cell B) {
    const double md = rc_.minimum_depth, dt = rc_.time_step;
    const Cell T = step(B, acr_, 1);
    if (code(B, acr_) != 0) return;
    double& v = vel(B, acr_);
    const double d = fwd_.x() ? rc_.cell_dy : rc_.cell_dx;
    const double hm = (h(B) + h(T)) / 2.0;
    if (hm <= md) {
      v = 0.0;
      return;
    }
    const double fall = eta(B) - eta(T);
    const double S = fall / d - (r(T) + r(B)) / 2.0 * v / hm / kGravity;
    if ((fall > 0.0 && h(B) <= md) || (fall <= 0.0 && h(T) <= md)) {
      v = 0.0;
      return;
    }
    const double nbar = (n(B) + n(T)) / 2.0;
    double w;
    if (hm < rc_.level_threshold) {
      const double X = std::pow(hm, kFourThirds) * S / (nbar * nbar);
      if (std::sqrt(std::fabs(X)) <= kNegligible) {
        v = 0.0;
        return;
      }
      w = X / std::sqrt(std::fabs(X));
    } else {
      // The four velocities along the march around the face.
      const int i = fi(B, acr_), j = fj(B, acr_);
      auto along = [&](int fi_, int fj_) { return fwd_.x() ? a_.U(fi_, fj_) : a_.V(fi_, fj_); };
      const double mean =
          (along(i + 1, j + 1) + along(i + 1, j - 1) + along(i - 1, j + 1) + along(i - 1, j - 1)) /
          4.0;
      const double speed = std::sqrt(mean * mean + v * v);
      if (speed == 0.0) {
        v = 0.0;
        return;
      }
      w = S * std::pow(hm, kFourThirds) / (nbar * nbar * speed);
    }
    auto leaves_dry = [&](double x) {
      return (x <= 0.0 && h(T) <= md) || (x >= 0.0 && h(B) <= md);
    };
    if (leaves_dry(w)) {
      v = 0.0;
      return;
    }
    const bool steep = std::fabs(fall) / d > rc_.slope_limit ||
                       10.0 * ((dt * std::fabs(w)) * (dt * std::fabs(w))) /
                               (kFastFlowArea * rc_.cell_dx * rc_.cell_dy) >
                           1.0 ||
                       (z(B) + z(T)) / 2.0 > rc_.ground_level_limit || std::fabs(w) > d / dt;
    if (steep) {
      const double Rh = rc_.cell_dx * hm / (2.0 * hm + rc_.cell_dx);
      if (eta(T) > eta(B)) {
        w = h(T) <= md
                ? 0.0
                : -(std::pow(Rh, kTwoThirds) * std::sqrt(std::fabs(eta(T) - eta(B)) / d) / nbar);
      } else {
        w = h(B) <= md
                ? 0.0
                : std::pow(Rh, kTwoThirds) * std::sqrt(std::fabs(eta(B) - eta(T)) / d) / nbar;
      }
    }
    v = leaves_dry(w) ? 0.0 : cap(w);
  }

  void copy_column_runs() {
    for (int m = 1; m <= rc_.NDY1; ++m) {
      const int i = a_.NDY(m);
      for (int j = a_.NDYY(m, 1); j <= a_.NDYY(m, 2); ++j) {
        a_.depth_after_sweep(i, j) = a_.D(i, j);
      }
    }
  }

  const RunControl& rc_;
  ModelArrays& a_;
  const Dir fwd_, acr_;
  const Array1<double>& dike_value_;
  Grid2<unsigned char> ends_;
  StructureOutputs out_;
};

}  // namespace

void sweep_x(Model& model) { Sweep(model, kX, model.a.dike_value_x).run(); }
void sweep_y(Model& model) { Sweep(model, kY, model.a.dike_value_y).run(); }

}  // namespace sheetflow::plain_sweep
