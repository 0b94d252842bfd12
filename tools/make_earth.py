#!/usr/bin/python3
"""Renders the background pictures of the drawing area.

Writes resources/earth.png (800 x 800) and resources/earth@2x.png
(1600 x 1600): a black field inside a thin near-white frame, with the full
disc of the Earth seen from space in the middle, evenly lit.

Earth imagery: NASA Visible Earth (https://visibleearth.nasa.gov/),
as shipped by Debian's xplanet-images package. NASA is credited as its owner.

Usage: /usr/bin/python3 tools/make_earth.py [path/to/equirectangular/earth.jpg]
"""

import argparse
import sys
from pathlib import Path

import numpy as np
from PIL import Image

DEFAULT_SOURCE = Path("/usr/share/xplanet/images/earth.jpg")
RESOURCES_DIR = Path(__file__).resolve().parent.parent / "resources"

# Layout at scale 1; the @2x picture doubles every length.
BASE_SIZE = 800
BASE_DISC_RADIUS = 51
FRAME_COLOUR = (254, 254, 254)

# Centre of the view: Europe and Africa.
VIEW_LATITUDE_DEG = 20.0
VIEW_LONGITUDE_DEG = 10.0

SUBSAMPLES = 4  # per pixel and axis


def srgb_to_linear(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(c):
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * c ** (1 / 2.4) - 0.055)


def load_map(path, radius):
    """Loads the equirectangular map in linear light, low-pass filtered to the
    subsample spacing at the disc centre so that coastlines do not alias."""
    srgb = Image.open(path).convert("RGB")
    linear = srgb_to_linear(np.asarray(srgb, dtype=np.float64) / 255.0)
    # Near the disc centre a full turn of the globe spans 2 pi r pixels.
    width = min(srgb.width, 2 * round(np.pi * radius * SUBSAMPLES))
    if width == srgb.width:
        return linear
    height = width // 2
    channels = [
        np.asarray(Image.fromarray(linear[:, :, i].astype(np.float32), "F")
                   .resize((width, height), Image.LANCZOS), dtype=np.float64)
        for i in range(3)
    ]
    return np.stack(channels, axis=-1)


def sample_map(earth_map, lat, lon):
    """Bilinear look-up; longitude wraps around, latitude stops at the poles."""
    height, width, _ = earth_map.shape
    u = (lon + np.pi) / (2 * np.pi) * width - 0.5
    v = (np.pi / 2 - lat) / np.pi * height - 0.5
    u0 = np.floor(u).astype(np.int64)
    v0 = np.floor(v).astype(np.int64)
    fu = (u - u0)[..., None]
    fv = (v - v0)[..., None]
    u1 = (u0 + 1) % width
    u0 = u0 % width
    v1 = np.clip(v0 + 1, 0, height - 1)
    v0 = np.clip(v0, 0, height - 1)
    top = earth_map[v0, u0] * (1 - fu) + earth_map[v0, u1] * fu
    bottom = earth_map[v1, u0] * (1 - fu) + earth_map[v1, u1] * fu
    return top * (1 - fv) + bottom * fv


def render_disc(earth_map, radius):
    """Returns the 2r x 2r x 3 sRGB block holding the disc on black."""
    n = 2 * radius
    # Subsample positions in pixel units, measured from the disc centre.
    offsets = (np.arange(n * SUBSAMPLES) + 0.5) / SUBSAMPLES - radius
    x, y = np.meshgrid(offsets, offsets)
    nx = x / radius
    ny = -y / radius
    rho2 = nx * nx + ny * ny
    inside = rho2 < 1.0
    nz = np.sqrt(np.where(inside, 1.0 - rho2, 0.0))

    # Inverse orthographic projection onto the sphere.
    lat0 = np.radians(VIEW_LATITUDE_DEG)
    lon0 = np.radians(VIEW_LONGITUDE_DEG)
    lat = np.arcsin(np.clip(nz * np.sin(lat0) + ny * np.cos(lat0), -1.0, 1.0))
    lon = lon0 + np.arctan2(nx, nz * np.cos(lat0) - ny * np.sin(lat0))
    lon = (lon + np.pi) % (2 * np.pi) - np.pi

    colour = sample_map(earth_map, lat, lon) * inside[..., None]
    # Average the subsamples in linear light; outside the sphere counts as black.
    colour = colour.reshape(n, SUBSAMPLES, n, SUBSAMPLES, 3).mean(axis=(1, 3))
    coverage = inside.reshape(n, SUBSAMPLES, n, SUBSAMPLES).any(axis=(1, 3))

    centres = np.arange(n) + 0.5 - radius
    cx, cy = np.meshgrid(centres, centres)
    touched = coverage | (cx * cx + cy * cy < radius * radius)

    srgb = np.rint(linear_to_srgb(colour) * 255.0).astype(np.uint8)
    # A pixel the disc touches must never read as background, even in the
    # darkest ocean or at a faint edge.
    black = touched & (srgb.max(axis=-1) == 0)
    srgb[black] = 1
    return srgb


def render_picture(earth_map, scale):
    size = BASE_SIZE * scale
    frame = scale
    radius = BASE_DISC_RADIUS * scale
    picture = np.zeros((size, size, 3), dtype=np.uint8)

    first = size // 2 - radius
    picture[first:first + 2 * radius, first:first + 2 * radius] = \
        render_disc(earth_map, radius)

    picture[:frame, :] = FRAME_COLOUR
    picture[-frame:, :] = FRAME_COLOUR
    picture[:, :frame] = FRAME_COLOUR
    picture[:, -frame:] = FRAME_COLOUR
    return Image.fromarray(picture, "RGB")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", nargs="?", type=Path, default=DEFAULT_SOURCE,
                        help="equirectangular Earth map (default: %(default)s)")
    args = parser.parse_args()
    if not args.source.is_file():
        sys.exit(f"make_earth.py: source image not found: {args.source}")

    RESOURCES_DIR.mkdir(exist_ok=True)
    for scale, name in ((1, "earth.png"), (2, "earth@2x.png")):
        earth_map = load_map(args.source, BASE_DISC_RADIUS * scale)
        render_picture(earth_map, scale).save(RESOURCES_DIR / name, optimize=True)
        print(f"wrote {RESOURCES_DIR / name}")


if __name__ == "__main__":
    main()
