#!/usr/bin/env python3
"""Calibrations written by zopgeo, read by GDAL's own programs.

Usage: gdal_clients.py <zopgeo> <data dir> <scratch root>

- gdalinfo reads the VRT: its ground control point count and reference;
- gdaltransform, through the VRT's control points, puts pixels within one
  pixel of zopgeo's own conversion (equirect, UTM on WGS 84, UTM south on
  Bessel);
- gdalwarp warps the generated map through the VRT into a GeoTIFF whose
  corners are within one pixel of the calibration's corners;
- gdalinfo reads the world file beside the image as the same transform;
- the VRT shows the very pixels of the image (band checksums);
- a .points file read and written again is the same file;
- a bad .points file ends zopgeo with one message and writes nothing.
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

zopgeo, data, scratch_root = (os.path.abspath(a) for a in sys.argv[1:4])
os.makedirs(scratch_root, exist_ok=True)
work = tempfile.mkdtemp(prefix='gdal-clients-', dir=scratch_root)
failures = []


def run(*args, stdin=None):
    r = subprocess.run(list(args), cwd=work, input=stdin, capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r.stdout


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


def our_positions(calib_args, pixels):
    """zopgeo's latitude and longitude of each pixel."""
    args = [zopgeo, 'calib', '--quiet'] + calib_args
    for x, y in pixels:
        args += ['--to-geo', f'{x},{y}']
    out = run(*args)
    found = re.findall(r'latitude (-?[0-9.]+), longitude (-?[0-9.]+)', out)
    return [(float(lat), float(lon)) for lat, lon in found]


def gdal_positions(vrt, pixels, target_srs):
    """GDAL's longitude and latitude of each pixel through the VRT's GCPs."""
    text = ''.join(f'{x} {y}\n' for x, y in pixels)
    out = run('gdaltransform', '-t_srs', target_srs, vrt, stdin=text)
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines() if line.strip()]


def gcp_info(vrt):
    info = json.loads(run('gdalinfo', '-json', vrt))
    gcps = info.get('gcps', {})
    return len(gcps.get('gcpList', [])), gcps.get('coordinateSystem', {}).get('wkt', '')


def within_one_pixel(case, ours, gdal, metres_per_pixel):
    for (lat, lon), (glon, glat) in zip(ours, gdal):
        dn = (glat - lat) * 111320.0
        de = (glon - lon) * 111320.0 * math.cos(math.radians(lat))
        # zopgeo prints six decimals (0.11 m); a pixel is far larger
        check(math.hypot(dn, de) < metres_per_pixel,
              f'{case}: GDAL {glat:.6f},{glon:.6f} vs ours {lat:.6f},{lon:.6f} ({math.hypot(dn, de):.2f} m)')


pixels = [(0, 0), (800, 600), (123, 456), (400, 300), (799, 1), (17, 590)]

# The generated map of the demo, calibrated by the equirectangular model.
run(zopgeo, 'map', 'generate', 'alps', '45.5,5.5,48,11', '--step', '0.5,1')
eq = ['alps.xml', '--model', 'equirect']
run(zopgeo, 'calib', *eq, '--vrt', 'alps.vrt', '--world-file', 'alps.bpw', '--qgis-points', 'alps.points')
count, wkt = gcp_info('alps.vrt')
check(count == 9, f'gdalinfo: 9 GCPs in alps.vrt (found {count})')
check('ID["EPSG",4326]' in wkt, 'gdalinfo: the GCPs are in EPSG:4326')
ours = our_positions(eq, pixels)
gdal = gdal_positions('alps.vrt', pixels, 'EPSG:4326')
check(len(ours) == len(gdal) == len(pixels), 'every pixel converted by both')
metres = float(re.search(r'resolution\s+([0-9.]+)', run(zopgeo, 'calib', *eq)).group(1))
within_one_pixel('equirect', ours, gdal, metres)

# The VRT shows the image's own pixels: a palette BMP, and an RGB JPEG.
def checksums(path):
    return [b['checksum'] for b in json.loads(run('gdalinfo', '-json', '-checksum', path))['bands']]


check(checksums('alps.vrt') == checksums('alps.bmp'), 'the VRT shows the pixels of the palette BMP')
run(zopgeo, 'map', 'resize', 'alps.xml', '0.5', '--output', 'half.xml')
run(zopgeo, 'calib', 'half.xml', '--vrt', 'half.vrt')
jpeg = checksums('half.jpg')
check(len(jpeg) == 3 and checksums('half.vrt') == jpeg, 'the VRT shows the three bands of the JPEG')

# gdalwarp into a GeoTIFF: its outer corners are the map's corners.
run('gdalwarp', '-q', '-overwrite', 'alps.vrt', 'alps.tif')
tif = json.loads(run('gdalinfo', '-json', 'alps.tif'))
gt = tif['geoTransform']
(lat0, lon0), (lat1, lon1) = our_positions(eq, [(0, 0), (800, 600)])
corners = tif['cornerCoordinates']
for name, (lon, lat) in (('upperLeft', (lon0, lat0)), ('lowerRight', (lon1, lat1))):
    glon, glat = corners[name]
    check(abs(glon - lon) <= abs(gt[1]) and abs(glat - lat) <= abs(gt[5]),
          f'gdalwarp: {name} corner {glat:.6f},{glon:.6f} vs ours {lat:.6f},{lon:.6f} '
          f'(pixel {abs(gt[1]):.6f} x {abs(gt[5]):.6f} degrees)')

# The world file beside the image: GDAL's transform of the BMP.
bmp = json.loads(run('gdalinfo', '-json', 'alps.bmp'))
bgt = bmp.get('geoTransform')
check(bgt is not None, 'gdalinfo reads alps.bpw beside alps.bmp')
if bgt:
    # our corner positions are printed to six decimals
    check(abs(bgt[0] - lon0) < 2e-6 and abs(bgt[3] - lat0) < 2e-6 and
          abs(bgt[0] + 800 * bgt[1] - lon1) < 2e-6 and abs(bgt[3] + 600 * bgt[5] - lat1) < 2e-6,
          f'world file: GDAL geotransform {bgt} matches our corners')
    # The coordinate system goes beside the world file (.prj) and, where
    # GDAL looks for it, beside the image (.aux.xml).
    prj = os.path.join(work, 'alps.prj')
    check(os.path.isfile(prj) and open(prj).read().startswith('GEOGCS["WGS 84"'),
          'alps.prj beside alps.bpw holds the WKT of WGS 84')
    check('ID["EPSG",4326]' in bmp.get('coordinateSystem', {}).get('wkt', ''),
          'gdalinfo shows the coordinate system of alps.bmp (EPSG:4326)')
    # The VRT of the equirectangular map carries the same exact geotransform,
    # which gdalwarp takes before the GCPs: the warped corners are the map's.
    vgt = json.loads(run('gdalinfo', '-json', 'alps.vrt')).get('geoTransform')
    check(vgt is not None and all(abs(a - b) <= 1e-9 * max(1.0, abs(b)) for a, b in zip(vgt, bgt)),
          f'the VRT geotransform {vgt} is that of the world file {bgt}')
    check(abs(gt[0] - lon0) < 2e-6 and abs(gt[3] - lat0) < 2e-6,
          f'gdalwarp: the upper left corner {gt[3]},{gt[0]} is the map corner {lat0},{lon0}')

# UTM on WGS 84, and on Bessel in the southern hemisphere.
run(zopgeo, 'map', 'generate', 'blank', '40,10,41,11', '--size', '1000x800')
for case, zone_args, epsg, target in (
        ('utm 33N WGS 84', ['--zone', '33'], 'ID["EPSG",32633]', 'EPSG:4326'),
        ('utm 33S Bessel', ['--zone', '33', '--south', '--ellipsoid', 'gelBess41'], 'UTM zone 33S (Bessel 1841)',
         '+proj=longlat +ellps=bessel +no_defs')):
    utm = ['--model', 'utm'] + zone_args + [os.path.join(data, 'utm-points.txt')]
    run(zopgeo, 'calib', *utm, '--image', 'blank.bmp', '--vrt', 'utm.vrt')
    count, wkt = gcp_info('utm.vrt')
    check(count == 4 and epsg in wkt, f'gdalinfo: {case}: 4 GCPs, reference {epsg} (found {count})')
    utm_pixels = [(0, 0), (1000, 800), (500, 400), (250, 700), (999, 3)]
    within_one_pixel(case, our_positions(utm, utm_pixels), gdal_positions('utm.vrt', utm_pixels, target), 25.0)

# A .points file written by us and read back writes the same file.
run(zopgeo, 'calib', 'alps.points', '--qgis-points', 'again.points')
with open(os.path.join(work, 'alps.points')) as a, open(os.path.join(work, 'again.points')) as b:
    check(a.read() == b.read(), '.points: read back and written again, the same file')

# A broken .points file: one message, status 2, no file written, the old
# one left whole.
shutil.copy(os.path.join(work, 'alps.xml'), os.path.join(work, 'kept.xml'))
with open(os.path.join(work, 'broken.points'), 'w') as f:
    f.write('mapX,mapY,pixelX,pixelY,enable,dX,dY,residual\n5.5,45.5,30,-570,1,0,0,0\n8.25,45.5,400\n')
r = subprocess.run([zopgeo, 'calib', '--image', 'alps.bmp', '--save', 'kept.xml', '--qgis-points', 'new.points',
                    'broken.points'], cwd=work, capture_output=True, text=True)
lines = r.stderr.strip().splitlines()
check(r.returncode == 2 and len(lines) == 1 and 'broken.points line 3: 3 fields' in lines[0],
      f'a broken .points file gives one message: {r.stderr.strip()!r} (status {r.returncode})')
with open(os.path.join(work, 'alps.xml')) as a, open(os.path.join(work, 'kept.xml')) as b:
    check(a.read() == b.read() and not os.path.exists(os.path.join(work, 'new.points')),
          'a broken .points file changes no file')

shutil.rmtree(work)
if failures:
    print(f'{len(failures)} checks failed')
    sys.exit(1)
