/*
 * Turns done out of total into the rounded 0..100 percentage of the progress bar.
 */
#include "platform/ProgressPercent.h"

#include <algorithm>

namespace qt40 {

long long DivideRounded(long long a, long long b) {
  const bool negative = (a < 0) != (b < 0);
  const long long na = a < 0 ? -a : a;
  const long long nb = b < 0 ? -b : b;
  // Adding half the divisor before dividing rounds the result: 7 / 2 gives (14 + 2) / 4 = 4.
  const long long q = (2 * na + nb) / (2 * nb);
  return negative ? -q : q;
}

int ComputeProgressPercent(long long done, long long total) {
  if (total == 0) return 0;
  return static_cast<int>(std::clamp(DivideRounded(done * 100, total), 0LL, 100LL));
}

}  // namespace qt40
