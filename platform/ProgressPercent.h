#pragma once
// The arithmetic of the progress bar, the same for every front end that
// draws what StatusDrawProgress reports.

namespace qt40 {

// a / b rounded to the nearest integer, halves away from zero; b must not be 0.
long long DivideRounded(long long a, long long b);

// The percentage shown for done out of total: done * 100 / total rounded half
// away from zero, limited to 0..100; a zero total gives 0.
int ComputeProgressPercent(long long done, long long total);

}  // namespace qt40
