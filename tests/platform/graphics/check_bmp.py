#!/usr/bin/env python3
"""Independent check of the BMP writer: runs the sample writer test, then
decodes every sample_<bits>.bmp with the standard library alone and compares
it with the source pixels in sample_<bits>.ppm."""
import os
import struct
import subprocess
import sys

STANDARD16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
              (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
              (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def read_ppm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    assert fields[0] == b'P6' and fields[3] == b'255'
    w, h = int(fields[1]), int(fields[2])
    px = data[pos:pos + 3 * w * h]
    return w, h, [[tuple(px[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def channel(value, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = (mask >> shift)
    return round(((value & mask) >> shift) * 255 / top)


def read_bmp(path):
    data = open(path, 'rb').read()
    magic, file_size, _, off_bits = struct.unpack_from('<2sIII', data, 0)
    assert magic == b'BM', 'signature'
    assert file_size == len(data), 'bfSize %d, file %d' % (file_size, len(data))
    (hsize, w, h, planes, bits, comp, image_size, _, _, used, _) = struct.unpack_from('<IiiHHIIiiII', data, 14)
    assert hsize == 40 and planes == 1, 'info header'
    assert h > 0, 'written bottom-up'
    pos = 14 + hsize
    masks = None
    if comp == 3:
        masks = struct.unpack_from('<III', data, pos)
        pos += 12
    elif bits == 16:
        masks = (0x7C00, 0x03E0, 0x001F)
    else:
        assert comp == 0, 'compression %d' % comp
    palette = []
    if bits <= 8:
        count = used or (1 << bits)
        for i in range(count):
            b, g, r, _ = struct.unpack_from('<BBBB', data, pos + 4 * i)
            palette.append((r, g, b))
        pos += 4 * count
    assert off_bits == pos, 'bfOffBits %d, headers end at %d' % (off_bits, pos)
    stride = (w * bits + 31) // 32 * 4
    assert image_size in (0, stride * h), 'biSizeImage'
    assert len(data) == off_bits + stride * h, 'pixel data size'
    rows = []
    for row in range(h):
        line = data[off_bits + row * stride: off_bits + (row + 1) * stride]
        out = []
        for x in range(w):
            if bits == 1:
                out.append(palette[(line[x // 8] >> (7 - x % 8)) & 1])
            elif bits == 4:
                out.append(palette[(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15])
            elif bits == 8:
                out.append(palette[line[x]])
            elif bits == 16:
                v = struct.unpack_from('<H', line, 2 * x)[0]
                out.append(tuple(channel(v, m) for m in masks))
            elif bits == 24:
                b, g, r = line[3 * x:3 * x + 3]
                out.append((r, g, b))
            elif bits == 32:
                b, g, r, _ = line[4 * x:4 * x + 4]
                out.append((r, g, b))
        rows.append(out)
    rows.reverse()  # bottom-up
    return w, h, bits, palette, rows


def nearest(palette, c):
    return min(range(len(palette)),
               key=lambda i: (sum((a - b) ** 2 for a, b in zip(palette[i], c)), i))


def check(directory, name):
    base = os.path.join(directory, 'sample_' + name)
    sw, sh, source = read_ppm(base + '.ppm')
    w, h, bits, palette, pixels = read_bmp(base + '.bmp')
    assert (w, h) == (sw, sh), 'size'
    tolerance = {'8': 26, '15': 5, '16': 5, '24': 0, '32': 0}
    if name == '4':
        assert palette == STANDARD16, 'standard 16-colour palette'
        assert pixels[0][0] == (192, 192, 192), 'silver stays silver'
    for y in range(h):
        for x in range(w):
            got, want = pixels[y][x], source[y][x]
            if name in ('1', '4'):
                expected = palette[nearest(palette, want)]
                assert got == expected, '%s-bit (%d,%d): %s for %s, expected %s' % (name, x, y, got, want, expected)
            else:
                err = max(abs(a - b) for a, b in zip(got, want))
                assert err <= tolerance[name], '%s-bit (%d,%d): %s for %s' % (name, x, y, got, want)
    return bits


def main():
    test_binary, directory = sys.argv[1], sys.argv[2]
    env = dict(os.environ, ZOP_BMP_SAMPLES_DIR=directory)
    subprocess.run([test_binary, '--gtest_filter=BmpSamples.*'], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    for name in ('1', '4', '8', '15', '16', '24', '32'):
        bits = check(directory, name)
        print('sample_%s.bmp: %d bits per pixel, decoded and matched' % (name, bits))


if __name__ == '__main__':
    main()
