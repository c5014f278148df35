#!/usr/bin/env python3
"""Independent check of the BMP reader: ImageMagick writes BMP files the way
image editors do (run-length encoded RLE8 among them) and decodes each back
to a PPM with its own reader; the reader test then loads every BMP and must
give exactly the pixels of its PPM.

Usage: check_bmp_imagemagick.py <convert> <test binary> <work directory>"""
import os
import random
import shutil
import subprocess
import sys

# name: (width, height, options written before the output file, output prefix)
FILES = {
    'rle8_runs': (37, 11, ['-type', 'Palette', '-compress', 'RLE'], 'BMP3'),
    'rle8_noise': (23, 9, ['-type', 'Palette', '-compress', 'RLE'], 'BMP3'),
    'rle8_wide_runs': (600, 3, ['-type', 'Palette', '-compress', 'RLE'], 'BMP3'),
    'palette8': (19, 7, ['-type', 'Palette', '-compress', 'None'], 'BMP3'),
    'rgb24_v5': (13, 5, ['-type', 'TrueColor'], 'BMP'),
    'rgb565': (11, 6, ['-define', 'bmp:subtype=RGB565'], 'BMP'),
    'rgb555': (11, 6, ['-define', 'bmp:subtype=RGB555'], 'BMP'),
}
COLOURS = [(255, 0, 0), (0, 128, 0), (0, 0, 255), (255, 255, 255), (10, 20, 30), (200, 180, 40)]


def picture(name, width, height):
    rng = random.Random(name)
    data = bytearray()
    for y in range(height):
        for x in range(width):
            if 'noise' in name:
                c = COLOURS[rng.randrange(len(COLOURS))]
            else:  # runs of one colour with a few odd pixels, as maps have
                c = COLOURS[(x // 7 + y // 3 + (rng.random() < 0.08)) % len(COLOURS)]
            data += bytes(c)
    return b'P6 %d %d 255\n' % (width, height) + bytes(data)


def main():
    convert, test_binary, directory = sys.argv[1:4]
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for name, (width, height, options, prefix) in FILES.items():
        source = os.path.join(directory, name + '.source.ppm')
        with open(source, 'wb') as f:
            f.write(picture(name, width, height))
        bmp = os.path.join(directory, name + '.bmp')
        subprocess.run([convert, source] + options + ['%s:%s' % (prefix, bmp)], check=True)
        # ImageMagick's own reading of the file is the expected picture.
        subprocess.run([convert, bmp, '-depth', '8', 'PPM:' + os.path.join(directory, name + '.ppm')], check=True)
        os.remove(source)
    env = dict(os.environ, ZOP_BMP_ORACLE_DIR=directory)
    result = subprocess.run([test_binary, '--gtest_filter=BmpOracle.*'], env=env, stdout=subprocess.PIPE, text=True)
    sys.stdout.write(result.stdout)
    # A filter that matches nothing passes too: the check must have run.
    if result.returncode == 0 and '[  PASSED  ] 1 test.' not in result.stdout:
        print('the reader test did not run')
        return 1
    return result.returncode


if __name__ == '__main__':
    sys.exit(main())
