/*
 * Checks PaddedRealTransform against direct long-double sums. Forward of an n-point float segment
 * must match the DFT of that segment padded with n zeros, for bins 0 to n. InverseHermitian of
 * conj(X)·Y must give the linear cross-correlation laid out over 2n points. One transform, built
 * for the largest size, is used for every smaller n in each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/PaddedRealTransform.h"

namespace {

using namespace quelvar;

// Fills n floats uniformly in [-1, 1) from a Mersenne Twister seeded with seed, so each run draws
// the same values and a failure repeats exactly.
std::vector<float> Random(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-1.0F, 1.0F);
  std::vector<float> v(static_cast<size_t>(n));
  for (auto& x : v) x = d(gen);
  return v;
}

// Held to a long-double DFT of the 2n padded points; the tolerance is the
// single-precision FFT's error on sums of n terms of magnitude 1.
TEST(PaddedRealTransform, ForwardIsTheDftOfTheSegmentWithNZeros) {
  PaddedRealTransform t(1024);
  for (int n : {2, 8, 64, 1024}) {
    const std::vector<float> x = Random(n, static_cast<unsigned>(n));
    // Only n+1 bins are kept: the spectrum of a real input is Hermitian, so bins n+1 to 2n-1 are
    // conjugates of these.
    std::vector<double> re(static_cast<size_t>(n) + 1);
    std::vector<double> im(static_cast<size_t>(n) + 1);
    t.Forward(x.data(), n, re.data(), im.data());
    const long double pi = std::acos(-1.0L);
    for (int k = 0; k <= n; ++k) {
      long double sr = 0;
      long double si = 0;
      for (int i = 0; i < n; ++i) {
        // The padded length is 2n, so bin k's angle is -2πki/(2n) = -πki/n; for example, with n =
        // 8, k = 3 and i = 2 it is -3π/4.
        sr += x[static_cast<size_t>(i)] * std::cos(-pi * k * i / n);
        si += x[static_cast<size_t>(i)] * std::sin(-pi * k * i / n);
      }
      // The tolerance grows with n, 1e-4 per unit-sized term, so n = 1024 allows about 0.1.
      ASSERT_NEAR(re[static_cast<size_t>(k)], static_cast<double>(sr), 1e-4 * n) << n << " bin " << k;
      ASSERT_NEAR(im[static_cast<size_t>(k)], static_cast<double>(si), 1e-4 * n) << n << " bin " << k;
    }
  }
}

// conj(X) Y back through the inverse is the linear correlation: no lag
// wraps onto another.
TEST(PaddedRealTransform, InverseOfTheCrossSpectrumIsTheLinearCorrelation) {
  PaddedRealTransform t(512);
  for (int n : {4, 32, 512}) {
    const std::vector<float> x = Random(n, 1U);
    const std::vector<float> y = Random(n, 2U);
    std::vector<double> xr(static_cast<size_t>(n) + 1), xi(xr.size()), yr(xr.size()), yi(xr.size());
    t.Forward(x.data(), n, xr.data(), xi.data());
    t.Forward(y.data(), n, yr.data(), yi.data());
    std::vector<double> gr(xr.size()), gi(xr.size());
    for (size_t k = 0; k < xr.size(); ++k) {
      // gr + i·gi is conj(X)·Y: (xr - i·xi)(yr + i·yi) = xr·yr + xi·yi + i(xr·yi - xi·yr).
      gr[k] = xr[k] * yr[k] + xi[k] * yi[k];
      gi[k] = xr[k] * yi[k] - xi[k] * yr[k];
    }
    std::vector<double> r(static_cast<size_t>(2 * n));
    // All 2n output points are filled; with n zeros of padding, lags from -(n-1) to n-1 each get
    // their own point.
    t.InverseHermitian(gr.data(), gi.data(), n, r.data(), 2 * n);
    for (int lag = 0; lag < n; ++lag) {
      double expected = 0.0;
      // A positive lag pairs x[i] with y[i+lag]; with n = 4 and lag 3, only x[0]·y[3] remains.
      for (int i = 0; i + lag < n; ++i)
        expected += static_cast<double>(x[static_cast<size_t>(i)]) * y[static_cast<size_t>(i + lag)];
      ASSERT_NEAR(r[static_cast<size_t>(lag)], expected, 1e-4 * n) << n << " lag " << lag;
    }
    // The upper half holds the negative lags: y leading x.
    for (int lag = 1; lag < n; ++lag) {
      double expected = 0.0;
      for (int i = 0; i + lag < n; ++i)
        expected += static_cast<double>(y[static_cast<size_t>(i)]) * x[static_cast<size_t>(i + lag)];
      // Lag -lag lands at index 2n - lag; for n = 4, lag -1 is r[7].
      ASSERT_NEAR(r[static_cast<size_t>(2 * n - lag)], expected, 1e-4 * n) << n << " lag -" << lag;
    }
  }
}

}  // namespace
