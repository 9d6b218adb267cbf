// Unit numbers of the simulator's files. Routines write to units that others opened, so
// the numbers are fixed for the whole program.
#pragma once

namespace sheetflow {

inline constexpr int kCheckUnit = 3;            // "2dcheck.out": transcript of every input record
inline constexpr int kNameFileUnit = 9;         // "2-d.dat": name of the file list
inline constexpr int kFileListUnit = 89;        // file list: input, snapshot and station names
inline constexpr int kRunControlUnit = 20;      // run-control file
inline constexpr int kGridUnit = 43;            // grid file
inline constexpr int kInnerBoundaryUnit = 34;   // inner-boundary file
inline constexpr int kDikeListUnit = 24;        // dike overflow or break file
inline constexpr int kStationFileUnit = 1;      // manhole or rainfall file
inline constexpr int kPeakDepthUnit = 80;       // "FOR080.DAT"
inline constexpr int kTmaxiUnit = 85;           // "FOR085.DAT"
inline constexpr int kFrontTimeUnit = 90;       // "FOR090.DAT"
inline constexpr int kVolumeUnit = 100;         // "FOR100.DAT"
inline constexpr int kThiessenUnit = 95;        // "thiesms.grd"
inline constexpr int kPumpFailureUnit = 99;     // "FOR099.DAT"
inline constexpr int kPumpStartUnit = 98;       // "FOR098.DAT"
inline constexpr int kStationOutputBase = 100;  // station file s is unit 100 + s
inline constexpr int kSnapshotBase = 200;       // snapshot file k is unit 200 + k
inline constexpr int kRasterListUnit = 14;      // "grdcont.dat" and "grdriver.dat"
inline constexpr int kControlRasterBase = 50;   // control or river raster k is unit 50 + k
inline constexpr int kBreakFileBase = 750;      // break file k is unit 750 + k
inline constexpr int kKrigingCacheUnit = 21;    // "alabatemp": kriging weights for reuse
inline constexpr int kKrigingReportUnit = 22;   // "alaba": kriging weights report
inline constexpr int kKrigingScratchUnit = 10;  // "tempout"

}  // namespace sheetflow
