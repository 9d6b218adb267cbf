// The tables and constants of the power function's logarithm and exponential (their values
// and origin: pow_tables.cpp).
#pragma once

#include <cstdint>

namespace exactmath::pow_detail {

inline constexpr int kLogTableSize = 128;
inline constexpr int kExpTableSize = 128;

// One interval of the logarithm; padded to four doubles so that a lane finds its entry by
// shifting its index.
struct LogEntry {
  double invc;
  double logc;
  double logctail;
  double pad = 0.0;
};

extern const LogEntry kLogTable[kLogTableSize];
extern const std::uint64_t kExpTable[2 * kExpTableSize];

// The bits of the lower end of the range [kLogOffset, 2 kLogOffset) that z is reduced to,
// about 0.7055: log(z) is then small at both ends.
inline constexpr std::uint64_t kLogOffset = 0x3fe6955500000000;

// ln 2 in two parts; the upper one has its low bits zero, so k ln2hi is exact for every k.
inline constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
inline constexpr double kLn2Lo = 0x1.ef35793c76730p-45;

// log1p(r) ~ r + A0 r^2 + r^3 (A1 + r A2 + A0 r^2 (A3 + r A4 + A0 r^2 (A5 + r A6))), with the
// later coefficients scaled by the powers of A0 = -1/2 that the evaluation multiplies by.
inline constexpr double kLogPoly[7] = {
    -0x1.0000000000000p-1, -0x1.5555555555560p-1, 0x1.0000000000006p-1, 0x1.999999959554ep-1,
    -0x1.555555529a47ap-1, -0x1.2495b9b4845e9p+0, 0x1.0002b8b263fc3p+0,
};

// exp(x) = 2^(k/128) exp(r) with k the nearest integer to x 128/ln2 and
// r = x - k ln2/128 in two parts; exp(r) - 1 ~ r + C2 r^2 + C3 r^3 + C4 r^4 + C5 r^5.
inline constexpr double kInvLn2N = 0x1.71547652b82fep+7;
inline constexpr double kNegLn2HiN = -0x1.62e42fefa0000p-8;
inline constexpr double kNegLn2LoN = -0x1.cf79abc9e3b3ap-47;
inline constexpr double kExpPoly[4] = {
    0x1.ffffffffffdbdp-2,
    0x1.555555555543cp-3,
    0x1.55555cf172b91p-5,
    0x1.1111167a4d017p-7,
};
// 1.5 2^52: adding it rounds a value of magnitude below 2^51 to an integer, which then
// stands in the low bits.
inline constexpr double kRoundShift = 0x1.8p52;

}  // namespace exactmath::pow_detail
