// Discharge through a hydraulic structure at a cell face from the stages of the two cells
// beside it. Each formula writes into the output storage it is given; a value it does not
// write keeps what the previous call left there. A positive discharge flows from cell 1 to
// cell 2. The sweeps use only the discharge per depth (per mean level for the orifice).
#pragma once

#include "sheetflow/solver/structure_state.h"

namespace sheetflow {

// Stages (water levels) and ground elevations of cell 1 and cell 2.
struct FaceLevels {
  double eta1 = 0.0;
  double eta2 = 0.0;
  double z1 = 0.0;
  double z2 = 0.0;
};

// Kind 1: flow under a top edge; pressurised orifice flow when both stages are above the
// top, Manning channel flow otherwise.
struct OpeningInputs {
  FaceLevels levels;
  double ground = 0.0;    // reference ground z-bar of the face
  double width = 0.0;     // B
  double friction = 0.0;  // N = Manning n times the square root of the flow length
  double top = 0.0;       // zt
};
void opening_flow(const OpeningInputs& in, double structure_weight, double minimum_depth,
                  DischargeOutput& out);

// Kind 2: free or drowned overflow of a crest.
struct WeirInputs {
  FaceLevels levels;
  double crest = 0.0;        // zc
  double width = 0.0;        // B
  double coefficient = 0.0;  // C, the face coefficient times sqrt(2g)
};
void weir_flow(const WeirInputs& in, double minimum_depth, DischargeOutput& out);

// Kind 3: sluice gate with an opening a, plus a weir overflow part.
struct GateInputs {
  FaceLevels levels;
  double overflow_crest = 0.0;  // zo
  double overflow_width = 0.0;  // Bo
  double coefficient = 0.0;     // C
  double opening = 0.0;         // a
  double width = 0.0;           // B
};
void gate_flow(const GateInputs& in, double minimum_depth, GateOutput& out);

// Kind 4: orifice of a given height between two levels.
struct OrificeInputs {
  double s1 = 0.0;
  double s2 = 0.0;
  double width = 0.0;   // B
  double height = 0.0;  // A
};
void orifice_flow(const OrificeInputs& in, double minimum_depth, OrificeOutput& out);

// Kinds contained in a face structure code 0..15, as a bit set (bit k-1 for kind k); codes
// outside 0..15 contain none.
int structure_kinds(int code);

}  // namespace sheetflow
