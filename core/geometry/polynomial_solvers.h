// Real roots of polynomials of degree 2, 3 and 4 with double coefficients, for
// the conic kernel and the ray tests of solids. The roots come out in a fixed
// order by which callers number intersection points: the solvers never sort and
// never merge roots beyond what each formula gives (a double root of a quadratic
// or cubic comes out once). Entries of the roots array beyond the returned count
// are left as they were or hold intermediate values.
#pragma once

// x^(1/3) for every real x (negative for negative x, 0 for 0).
double real_cube_root(double x);

// a·t² + b·t + c = 0; roots holds 2 doubles. A root whose denominator vanishes
// (below 1e-100) is reported as +1e100. Returns the number of roots written.
int solve_quadratic(double a, double b, double c, double *roots);

// a·t³ + b·t² + c·t + d = 0; roots holds 3 doubles; three real roots come out
// largest first. Returns 0 to 3.
int solve_cubic(double *roots, double a, double b, double c, double d);

// a·t⁴ + b·t³ + c·t² + d·t + e = 0; roots holds 4 doubles (the resolvent cubic
// is solved in it first). Every real root up to 1e75 in magnitude is found on
// the polynomial itself, also when one root is far larger than the others; a
// double root (a tangency) comes out twice. The roots keep the closed form's
// order wherever it finds them all (four real roots ascending), else come out
// ascending (a leading coefficient below 1e-100 makes it a cubic: largest
// first). Returns 0 to 4.
int solve_quartic(double a, double b, double c, double d, double e, double *roots);
