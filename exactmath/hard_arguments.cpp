#include "exactmath/hard_arguments.h"

namespace exactmath {

// Found by comparing the copy with the library's build for processors without fused
// multiply-adds (chosen in that process through glibc.cpu.hwcaps=-AVX2,-FMA): every argument
// below rounds differently there, for the exponent named, so a library that runs another
// build of pow, or another computation, gives itself away on them.
namespace {
constexpr double kHardArguments[] = {
    // x^1.3333333730697632
    0x1.1dbdc860c25c1p-292,
    0x1.74d4d8047d317p+6,
    0x1.31fe15e2df5cep-13,
    0x1.43ea2824dbfc5p+487,
    0x1.0747862998719p-16,
    0x1.fc1b55513bd9p-140,
    0x1.b2f340f7bb4f2p+21,
    0x1.7b42514664cfep+1,
    0x1.667fb2a9c144fp-2,
    0x1.d9f9e8b790a61p-21,
    0x1.eb3230a1ef26ap-9,
    0x1.67a2029438733p-6,
    0x1.14a508b641e78p-19,
    0x1.75612298ce051p-325,
    0x1.974fa58b74ba8p+2,
    0x1.6d450585f2d79p+24,
    0x1.e84eba5f3ddcp+4,
    0x1.eeb3575b1d2dbp+328,
    0x1.0cc69c1d9c408p+5,
    0x1.392933b3839c5p-9,
    0x1.1346ddadc4923p+302,
    0x1.131c5119274f6p-366,
    0x1.234645643091cp-18,
    0x1.247601b01ab18p-3,
    // x^0.6666666865348816
    0x1.d4d199c985397p+888,
    0x1.452dfb9372356p-11,
    0x1.7cd7bb33eceb4p-782,
    0x1.6a79c80d86f13p-130,
    0x1.a6b478418edabp+597,
    0x1.18c5479475e89p-2,
    0x1.29ffdc634361p+6,
    0x1.bab8232c37b16p-12,
    0x1.02ee0fdd88948p+277,
    0x1.a313a0a61815dp+2,
    0x1.83a24bda171e6p+5,
    0x1.572cd1bdf4cf8p-6,
    0x1.48ac2744407c8p-5,
    0x1.de97607db54e7p-301,
    0x1.e85be13251c6ep-13,
    0x1.520dd7f054574p+0,
    0x1.1dc392e2e20c5p-1,
    0x1.7a44581c7af15p-799,
    0x1.1a393f5606e1ep-14,
    0x1.155a141cc465p-8,
    0x1.d62e2bbf2671fp-4,
    0x1.8d250dadf2a4ep+941,
    0x1.43c5d4365108dp+25,
    0x1.93ea4d3ab6093p-10,
};
}  // namespace

std::span<const double> hard_arguments() { return kHardArguments; }

}  // namespace exactmath
