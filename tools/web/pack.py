#!/usr/bin/env python3
"""Splits the site's resources in two: what the splash, the title and the customer's arrival need (every
file but the pictures of the later scenes), which the page's program carries in its own data, and the rest,
which the page fetches in the background once its first frame is shown: one file of their bytes one after
another, in the order a visit needs their scenes, and an index of where each lies.

  pack.py --scenes SCENES.txt --res DIR --archive DIR --first OUT --more-data FILE --more-index FILE

SCENES.txt is the picture generator's list (stitchloft-artgen --scenes): a picture's name and its scene, one
a line. OUT gets res/ and archive/ with the first files (hard links where the file system allows), and
OUT/files.txt their names, written only when they change (the program's link depends on it, so that a file
that joins or leaves the first ones links the data again)."""
import argparse
import json
import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stamp  # noqa: E402

# The scenes whose pictures come first (the title's own and what opens from it: the album and the grown-ups'
# corner, whose buttons it shows), and the later ones in the order a visit reaches them.
FIRST = ("kit", "front", "customer", "wear", "album", "corner")
VISIT = ("dress_choice", "measuring", "cloth_choice", "cutting", "pieces", "lines", "collecting",
         "machine_setup", "sewing", "dressup", "stickers")


def scenes_of(path):
    out = {}
    with open(path) as f:
        for n, line in enumerate(f, 1):
            words = line.split()
            if len(words) != 2:
                sys.exit("pack: %s:%d: expected a picture's name and its scene" % (path, n))
            out[words[0]] = words[1]
    return out


def place(src, dst):
    """dst becomes the same file as src (a hard link, or a copy across file systems)."""
    if os.path.exists(dst) and os.path.samefile(src, dst):
        return
    if os.path.lexists(dst):
        os.remove(dst)
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for a in ("--scenes", "--res", "--archive", "--first", "--more-data", "--more-index"):
        ap.add_argument(a, required=True)
    a = ap.parse_args()
    scenes = scenes_of(a.scenes)
    unknown = sorted(set(scenes.values()) - set(FIRST) - set(VISIT))
    if unknown:
        sys.exit("pack: pictures of scenes with no place in the visit: %s" % ", ".join(unknown))
    more = []  # (visit position, site path, file)
    listed = []
    for folder, src in (("res", a.res), ("archive", a.archive)):
        out = os.path.join(a.first, folder)
        os.makedirs(out, exist_ok=True)
        names = sorted(n for n in os.listdir(src) if os.path.isfile(os.path.join(src, n)))
        firsts = set()
        for n in names:
            scene = scenes.get(n)
            if scene is None or scene in FIRST:
                place(os.path.join(src, n), os.path.join(out, n))
                firsts.add(n)
                listed.append("%s/%s" % (folder, n))
            else:
                more.append((VISIT.index(scene), "/%s/%s" % (folder, n), os.path.join(src, n)))
        for n in os.listdir(out):
            if n not in firsts:
                os.remove(os.path.join(out, n))
    stamp.write(os.path.join(a.first, "files.txt"), ("\n".join(listed) + "\n").encode())
    more.sort()
    index, at = [], 0
    tmp = a.more_data + ".tmp"
    with open(tmp, "wb") as data:
        for _, path, file in more:
            with open(file, "rb") as f:
                body = f.read()
            data.write(body)
            index.append({"path": path, "start": at, "end": at + len(body)})
            at += len(body)
    os.replace(tmp, a.more_data)
    with open(a.more_index + ".tmp", "w") as f:
        json.dump({"size": at, "files": index}, f, separators=(",", ":"))
    os.replace(a.more_index + ".tmp", a.more_index)
    print("pack: %d files first, %d (%.2f MB) fetched after the first frame" %
          (sum(len(os.listdir(os.path.join(a.first, d))) for d in ("res", "archive")), len(index), at / 1e6))


if __name__ == "__main__":
    main()
