#!/usr/bin/env python3
"""Checks the calibration fits against exact least-squares solutions.

Runs the calibration test program's ExactFitDump test, which fits every model
to large scans and UTM sheets and writes points and parameters, then solves
each least-squares problem exactly in rational arithmetic (every double is a
rational number) and compares the model values the two parameter sets give,
without rounding to pixels:

  pixel -> position  within 1e-12 degrees (1e-6 m for UTM northing/easting)
  position -> pixel  within 1e-9 pixel

The fitted parameters are evaluated exactly, which is what the transforms
deliver up to the last bit of the result (they sum the polynomial terms with
compensation), so the comparison measures the fit alone.
Usage: check_exact_fits.py <test_geomap_calibration>
"""
import math
import os
import subprocess
import sys
import tempfile
from fractions import Fraction as F

DEG_TOL = F(1, 10**12)
METRE_TOL = F(1, 10**6)
PIXEL_TOL = F(1, 10**9)


def exact_least_squares(rows, rhs):
    """The exact solution of the normal equations (full-rank designs)."""
    n = len(rows[0])
    m = [[sum(r[i] * r[j] for r in rows) for j in range(n)] + [sum(r[i] * b for r, b in zip(rows, rhs))]
         for i in range(n)]
    for col in range(n):
        pivot = next(r for r in range(col, n) if m[r][col] != 0)
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col and m[r][col] != 0:
                f = m[r][col] / m[col][col]
                m[r] = [a - f * b for a, b in zip(m[r], m[col])]
    return [m[i][n] / m[i][i] for i in range(n)]


def poly_row(u, v, terms):
    row = [F(1), u, v]
    return row + [u * u, u * v, v * v] if terms == 6 else row


def evaluate(coefficients, u, v):
    return sum(c * t for c, t in zip(coefficients, poly_row(u, v, len(coefficients))))


def probe_pixels(width, height):
    return [(F(width * i // 10), F(height * j // 10)) for i in range(11) for j in range(11)]


class Report:
    def __init__(self):
        self.failures = 0

    def check(self, case, what, error, tolerance):
        ok = error <= tolerance
        print(f"{'ok  ' if ok else 'FAIL'} {case:28} {what:28} {float(error):.3g} (limit {float(tolerance):.0e})")
        if not ok:
            self.failures += 1


def line_fit(xs, ys):
    """Exact straight line y = k*x + d: (k, d)."""
    d, k = exact_least_squares([[F(1), x] for x in xs], ys)
    return k, d


def check_polynomial(case, report):
    pts, plsp, sppl = case["points"], case["plsp"], case["sppl"]
    terms = len(plsp[0])
    geo_tol = METRE_TOL if case["model"] == "utm" else DEG_TOL
    pixel_rows = [poly_row(x, y, terms) for x, y, _, _ in pts]
    geo_rows = [poly_row(a, b, terms) for _, _, a, b in pts]
    probes = probe_pixels(case["width"], case["height"]) + [(x, y) for x, y, _, _ in pts]
    geo_probes = [(a, b) for _, _, a, b in pts]
    lats = [a for _, _, a, _ in pts]
    lons = [b for _, _, _, b in pts]
    geo_probes += [(a, b) for a in (min(lats), max(lats)) for b in (min(lons), max(lons))]
    for k, target in enumerate((2, 3)):
        exact = exact_least_squares(pixel_rows, [p[target] for p in pts])
        error = max(abs(evaluate(exact, x, y) - evaluate(plsp[k], x, y)) for x, y in probes)
        report.check(case["name"], f"pixel -> position, row {k + 1}", error, geo_tol)
    for k, target in enumerate((0, 1)):
        exact = exact_least_squares(geo_rows, [p[target] for p in pts])
        error = max(abs(evaluate(exact, a, b) - evaluate(sppl[k], a, b)) for a, b in geo_probes)
        report.check(case["name"], f"position -> pixel, row {k + 1}", error, PIXEL_TOL)


def miller_ordinate(lat):
    return math.log(math.tan(lat * 0.4 / 180.0 * math.pi + math.pi / 4.0))


def check_miller(case, report):
    pts, (row1, row2) = case["points"], case["miller"]
    # x against the longitude in radians, y against the Miller ordinate, as
    # the fit forms them in double precision.
    lon_x = [F(float(b) / 180.0 * math.pi) for _, _, _, b in pts]
    lat_y = [F(miller_ordinate(float(a))) for _, _, a, _ in pts]
    kx, dx = line_fit(lon_x, [x for x, _, _, _ in pts])
    ky, dy = line_fit(lat_y, [y for _, y, _, _ in pts])
    ox, oy = (row2[0], row2[1]), (row1[0], row1[1])
    report.check(case["name"], "position -> pixel, x", max(abs(kx * u + dx - (ox[0] * u + ox[1])) for u in lon_x),
                 PIXEL_TOL)
    report.check(case["name"], "position -> pixel, y", max(abs(ky * u + dy - (oy[0] * u + oy[1])) for u in lat_y),
                 PIXEL_TOL)
    probes = probe_pixels(case["width"], case["height"])
    # Longitude = X·180/π, latitude = (atan(exp(X)) − π/4)·180/(0.4π): the
    # difference of the exact and the fitted X, times the derivative.
    lon_error = max(abs((x - dx) / kx - (x - ox[1]) / ox[0]) for x, _ in probes) * F(180 / math.pi)
    report.check(case["name"], "pixel -> position, longitude", lon_error, DEG_TOL)
    lat_error = 0
    for _, y in probes:
        X = (y - dy) / ky
        slope = 180 / (0.4 * math.pi) * math.exp(float(X)) / (1 + math.exp(2 * float(X)))
        lat_error = max(lat_error, abs(X - (y - oy[1]) / oy[0]) * F(slope))
    report.check(case["name"], "pixel -> position, latitude", lat_error, DEG_TOL)


def check_conic(case, report):
    pts, p = case["points"], case["conic"]
    x0, y0 = p[0], p[1]
    radius = lambda x, y: F(math.sqrt(float((x - x0) ** 2 + (y - y0) ** 2)))
    angle = lambda x, y: F(math.atan(float(x - x0) / float(y - y0)))
    k3, k4 = line_fit([radius(x, y) for x, y, _, _ in pts], [a for _, _, a, _ in pts])
    off_row = [(x, y, b) for x, y, _, b in pts if y != y0]
    k5, k6 = line_fit([angle(x, y) for x, y, _ in off_row], [b for _, _, b in off_row])
    probes = [(x, y) for x, y in probe_pixels(case["width"], case["height"]) if y != y0]
    lat_error = max(abs((k3 - p[2]) * radius(x, y) + k4 - p[3]) for x, y in probes)
    lon_error = max(abs((k5 - p[4]) * angle(x, y) + k6 - p[5]) for x, y in probes)
    report.check(case["name"], "pixel -> position, latitude", lat_error, DEG_TOL)
    report.check(case["name"], "pixel -> position, longitude", lon_error, DEG_TOL)
    # The pixel lies at distance r = (lat − k4)/k3 from the apex and at the
    # angle θ = (lon − k6)/k5 around it; it moves by √(δr² + (r·δθ)²), the
    # two displacements being at right angles.
    pixel_error = 0
    for _, _, lat, lon in pts:
        r = (lat - k4) / k3
        dr = r - (lat - p[3]) / p[2]
        dtheta = (lon - k6) / k5 - (lon - p[5]) / p[4]
        pixel_error = max(pixel_error, math.hypot(dr, r * dtheta))
    report.check(case["name"], "position -> pixel", pixel_error, PIXEL_TOL)


def check_graticule(case, report):
    width, height = case["width"], case["height"]
    exact_lines, fitted_lines = [], []
    for parallel, value, a, b, c, pixels in case["lines"]:
        # y of x along a parallel, x of y along a meridian.
        along = [px if parallel else py for px, py in pixels]
        across = [py if parallel else px for px, py in pixels]
        exact = exact_least_squares([[F(1), t, t * t] for t in along], across)
        fitted = [a, b, c]
        span = width if parallel else height
        error = max(abs(evaluate_parabola(exact, F(span * i // 20)) - evaluate_parabola(fitted, F(span * i // 20)))
                    for i in range(21))
        report.check(case["name"], f"{'parallel' if parallel else 'meridian'} {float(value):.4f}", error, PIXEL_TOL)
        exact_lines.append((parallel, value, exact))
        fitted_lines.append((parallel, value, fitted))
    # Interpolation between the two nearest lines of a kind, both line sets
    # with the lines the fitted set picks.
    for parallel in (True, False):
        error = 0
        for x, y in probe_pixels(width, height):
            t, w = (x, y) if parallel else (y, x)
            ranked = sorted((abs(float(w) - float(evaluate_parabola(f, t))), i)
                            for i, (kind, _, f) in enumerate(fitted_lines) if kind == parallel)
            a, c = ranked[0][1], ranked[1][1]
            values = []
            for lines in (exact_lines, fitted_lines):
                va, vc = lines[a][1], lines[c][1]
                wa, wc = evaluate_parabola(lines[a][2], t), evaluate_parabola(lines[c][2], t)
                values.append(vc + (va - vc) * (w - wc) / (wa - wc))
            error = max(error, abs(values[0] - values[1]))
        report.check(case["name"], f"pixel -> {'latitude' if parallel else 'longitude'}", error, DEG_TOL)


def evaluate_parabola(coefficients, t):
    return coefficients[0] + coefficients[1] * t + coefficients[2] * t * t


def read_cases(path):
    cases = []
    with open(path) as f:
        for line in f:
            word, *rest = line.split()
            if word == "case":
                cases.append({"name": rest[0], "model": rest[1], "width": int(rest[2]), "height": int(rest[3]),
                              "points": [], "plsp": [], "sppl": [], "miller": [], "lines": []})
            elif word == "point":
                cases[-1]["points"].append([F(int(rest[0])), F(int(rest[1])), F(float(rest[2])), F(float(rest[3]))])
            elif word in ("plsp", "sppl", "miller"):
                cases[-1][word].append([F(float(v)) for v in rest])
            elif word == "conic":
                cases[-1]["conic"] = [F(float(v)) for v in rest]
            elif word == "line":
                numbers = rest[5:]
                pixels = [(F(int(numbers[i])), F(int(numbers[i + 1]))) for i in range(0, len(numbers), 2)]
                cases[-1]["lines"].append((rest[0] == "1", F(float(rest[1])), F(float(rest[2])),
                                           F(float(rest[3])), F(float(rest[4])), pixels))
    return cases


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_exact_fits.py <test_geomap_calibration>")
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "fits.txt")
        subprocess.run([sys.argv[1], "--gtest_filter=ExactFitDump.*"], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, ZOP_FIT_DUMP=dump))
        cases = read_cases(dump)
    if not cases:
        sys.exit("the test program wrote no fits")
    report = Report()
    checks = {"biquadratic": check_polynomial, "equirect": check_polynomial, "utm": check_polynomial,
              "miller": check_miller, "conic": check_conic, "graticule": check_graticule}
    for case in cases:
        checks[case["model"]](case, report)
    print(f"{len(cases)} fits, {report.failures} beyond the limits")
    sys.exit(1 if report.failures else 0)


if __name__ == "__main__":
    main()
