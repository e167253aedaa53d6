#pragma once

#include <vector>

namespace quelvar {

// The transform of a real segment of n samples followed by n zeros, and its
// way back, each through one n-point complex FFT842. Correlations are taken
// through it: without the zeros the inverse of a power spectrum wraps lag k
// onto lag n-k (a circular correlation), which no later factor can undo.
class PaddedRealTransform {
 public:
  // Work arrays sized once for n up to `maxN` (a power of two).
  explicit PaddedRealTransform(int maxN);

  // X[k], k = 0 .. n, of the 2n points x[0..n-1], 0 .. 0 (the bins above n
  // are the conjugates of those below). Unscaled, as the forward FFT842.
  void Forward(const float* x, int n, double* outRe, double* outIm);

  // r[t] = (1/2n) sum over the 2n bins of G[k] e^(+j2 pi kt/2n) for
  // t = 0 .. count-1 (count <= 2n), where G is given for k = 0 .. n and is
  // Hermitian over the 2n bins (so r is real). With G = conj(X) Y of two
  // padded segments, r[t] = sum over i of x[i] y[i+t]: the linear
  // correlation, exact for t < n.
  void InverseHermitian(const double* gRe, const double* gIm, int n, double* r, int count);

 private:
  // cos_/sin_ hold cos and sin of pi k / n for k = 0 .. n.
  void Twiddles(int n);

  std::vector<float> re_, im_;
  std::vector<double> cos_, sin_;
  int twiddleN_ = 0;
};

}  // namespace quelvar
