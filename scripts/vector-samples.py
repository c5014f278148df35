#!/usr/bin/env python3
"""Real-shaped vector samples for the exchange tests and benchmarks, made
here rather than fetched: country borders and scattered places.

  vector-samples.py borders N OUT.geojson   N countries in the manner of a
      world borders file: a jagged outline each, lakes as holes, offshore
      islands for about half of them (MultiPolygons), the name in "A3" and a
      few other properties. 220 countries give about 1,400 rings and
      100,000 vertices.
  vector-samples.py points N OUT.geojson    N places (Point features) with
      "NAME" and "RANK" (0..9).
  vector-samples.py gpx N OUT.gpx           N waypoints.

Every ring is valid: holes lie inside their outline and apart from each
other, islands outside it; outlines run counter-clockwise, holes clockwise
(RFC 7946). The output depends on N alone.
"""
import math
import random
import sys


def ring(cx, cy, radius, n, rnd, clockwise=False, wobble=0.18):
    phase1, phase2 = rnd.uniform(0, 6.3), rnd.uniform(0, 6.3)
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n * (-1 if clockwise else 1)
        r = radius * (1 + wobble * math.sin(5 * a + phase1) + wobble / 3 * math.sin(23 * a + phase2))
        pts.append([round(cx + r * math.cos(a), 5), round(cy + 0.6 * r * math.sin(a), 5)])
    pts.append(pts[0])
    return pts


def fmt(coords):
    return str(coords).replace(' ', '')


def borders(n, out):
    rnd = random.Random(n)
    features = []
    for k in range(n):
        # 30 columns of 12 degrees, rows of 8 degrees from 80 S upwards
        cx, cy = -174 + 12 * (k % 30), -76 + 8 * (k // 30)
        name = ''.join(chr(65 + (k // 26 ** p) % 26) for p in (2, 1, 0))
        outline = ring(cx, cy, 3, rnd.randint(150, 450), rnd)
        holes = []
        for dx in (-1.2, -0.6, 0, 0.6, 1.2):
            for dy in (-0.45, 0.45):
                if rnd.random() < 0.38:
                    holes.append(ring(cx + dx, cy + dy, 0.2, rnd.randint(10, 30), rnd, clockwise=True, wobble=0.1))
        polygons = [[outline] + holes]
        if k % 2 == 0 or k % 7 == 0:  # offshore islands
            for i in range(rnd.randint(1, 5)):
                polygons.append([ring(cx + 4.6, cy - 2.4 + 1.2 * i, 0.4, rnd.randint(20, 90), rnd, wobble=0.12)])
        geometry = ('{"type":"MultiPolygon","coordinates":' + fmt(polygons) + '}' if len(polygons) > 1 else
                    '{"type":"Polygon","coordinates":' + fmt(polygons[0]) + '}')
        features.append('{"type":"Feature","properties":{"A3":"%s","ADMIN":"Country %d","POP_EST":%d},'
                        '"geometry":%s}' % (name, k, rnd.randint(1000, 10 ** 9), geometry))
    out.write('{"type":"FeatureCollection","features":[\n' + ',\n'.join(features) + '\n]}\n')


def points(n, out):
    rnd = random.Random(n)
    out.write('{"type":"FeatureCollection","features":[\n')
    for i in range(n):
        out.write('%s{"type":"Feature","properties":{"NAME":"Place %d","RANK":%d},'
                  '"geometry":{"type":"Point","coordinates":[%.5f,%.5f]}}\n' %
                  (',' if i else '', i, rnd.randint(0, 9), rnd.uniform(-180, 180), rnd.uniform(-60, 75)))
    out.write(']}\n')


def gpx(n, out):
    rnd = random.Random(n)
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<gpx version="1.1" creator="vector-samples" xmlns="http://www.topografix.com/GPX/1/1">\n')
    for i in range(n):
        out.write('  <wpt lat="%.5f" lon="%.5f"><ele>%d</ele><name>Place %d &amp; more</name>'
                  '<type>%d</type></wpt>\n' % (rnd.uniform(-60, 75), rnd.uniform(-180, 180), rnd.randint(0, 4000),
                                               i, rnd.randint(0, 9)))
    out.write('</gpx>\n')


if __name__ == '__main__':
    if len(sys.argv) != 4 or sys.argv[1] not in ('borders', 'points', 'gpx') or not sys.argv[2].isdigit():
        sys.exit(__doc__)
    kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, 'w', encoding='utf-8') as f:
        {'borders': borders, 'points': points, 'gpx': gpx}[kind](count, f)
