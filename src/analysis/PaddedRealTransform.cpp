#include "analysis/PaddedRealTransform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "analysis/FftRoutine.h"

namespace quelvar {

PaddedRealTransform::PaddedRealTransform(int maxN)
    : re_(static_cast<size_t>(maxN)),
      im_(static_cast<size_t>(maxN)),
      cos_(static_cast<size_t>(maxN) + 1),
      sin_(static_cast<size_t>(maxN) + 1) {}

void PaddedRealTransform::Twiddles(int n) {
  if (twiddleN_ == n) return;
  const double step = std::acos(-1.0) / n;
  for (int k = 0; k <= n; ++k) {
    cos_[static_cast<size_t>(k)] = std::cos(step * k);
    sin_[static_cast<size_t>(k)] = std::sin(step * k);
  }
  twiddleN_ = n;
}

void PaddedRealTransform::Forward(const float* x, int n, double* outRe, double* outIm) {
  Twiddles(n);
  // Even samples as the real part, odd ones as the imaginary part; the
  // second half of the 2n points is zero.
  const int half = n / 2;
  for (int t = 0; t < half; ++t) {
    re_[static_cast<size_t>(t)] = x[2 * t];
    im_[static_cast<size_t>(t)] = x[2 * t + 1];
  }
  std::fill(re_.begin() + half, re_.begin() + n, 0.0F);
  std::fill(im_.begin() + half, im_.begin() + n, 0.0F);
  FFT842(re_.data(), im_.data(), n, 0);
  for (int k = 0; k <= n; ++k) {
    const auto a = static_cast<size_t>(k % n);
    const auto b = static_cast<size_t>((n - k) % n);
    // Z[k] = E[k] + j O[k] with E, O the transforms of the even and odd
    // samples: E = (Z[k] + conj Z[n-k]) / 2, O = (Z[k] - conj Z[n-k]) / 2j.
    const double zr = re_[a];
    const double zi = im_[a];
    const double cr = re_[b];
    const double ci = -static_cast<double>(im_[b]);
    const double er = 0.5 * (zr + cr);
    const double ei = 0.5 * (zi + ci);
    const double orr = 0.5 * (zi - ci);
    const double oi = -0.5 * (zr - cr);
    // X[k] = E[k] + e^(-j pi k/n) O[k]
    const double wr = cos_[static_cast<size_t>(k)];
    const double wi = -sin_[static_cast<size_t>(k)];
    outRe[k] = er + wr * orr - wi * oi;
    outIm[k] = ei + wr * oi + wi * orr;
  }
}

void PaddedRealTransform::InverseHermitian(const double* gRe, const double* gIm, int n, double* r, int count) {
  Twiddles(n);
  for (int k = 0; k < n; ++k) {
    // G[k + n] is the conjugate of G[n - k].
    const double hr = gRe[n - k];
    const double hi = -gIm[n - k];
    // The even outputs' spectrum (G[k] + G[k+n]) / 2, the odd outputs'
    // (G[k] - G[k+n]) / 2 e^(+j pi k/n); both belong to real sequences, so
    // one inverse transform of even + j odd gives them as its two parts.
    const double er = 0.5 * (gRe[k] + hr);
    const double ei = 0.5 * (gIm[k] + hi);
    const double dr = 0.5 * (gRe[k] - hr);
    const double di = 0.5 * (gIm[k] - hi);
    const double wr = cos_[static_cast<size_t>(k)];
    const double wi = sin_[static_cast<size_t>(k)];
    const double orr = dr * wr - di * wi;
    const double oi = dr * wi + di * wr;
    re_[static_cast<size_t>(k)] = static_cast<float>(er - oi);
    im_[static_cast<size_t>(k)] = static_cast<float>(ei + orr);
  }
  FFT842(re_.data(), im_.data(), n, 1);
  for (int t = 0; t < count; ++t) {
    const auto i = static_cast<size_t>(t / 2);
    r[t] = (t % 2 == 0) ? re_[i] : im_[i];
  }
}

}  // namespace quelvar
