#!/usr/bin/env python3
"""Stamps a built web site with its build: names the build after the contents of its files, writes that name
and the size of each file into index.html (the page's loading bar counts them, and it checks what it
downloads against them) and writes the site's worker, sw.js, from its template with the build's name and
every file of the folder with its size and SHA-256 (what the worker checks before it keeps a file).

  python3 tools/web/stamp.py --site build/web/site --worker programs/web/sw.js

Stamping a stamped site again gives the same files. Standard library only."""
import argparse
import hashlib
import json
import os
import re
import sys

WORKER = "sw.js"
# The page's slot for the build's list: <script id="site-files" type="application/json">...</script>
SLOT = re.compile(r'(<script id="site-files" type="application/json">)(.*?)(</script>)', re.S)


def site_files(site):
    """Every file of the site but the worker, as paths relative to it with "/" between folders, sorted."""
    found = []
    for folder, dirs, names in os.walk(site):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for n in names:
            if n.startswith("."):
                continue
            rel = os.path.relpath(os.path.join(folder, n), site).replace(os.sep, "/")
            if rel != WORKER:
                found.append(rel)
    return sorted(found)


def stamp(site, worker_template):
    page_path = os.path.join(site, "index.html")
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    if not SLOT.search(page):
        raise SystemExit("stamp: %s has no <script id=\"site-files\"> slot for the build's list" % page_path)
    bare = SLOT.sub(r"\1{}\3", page)
    names = site_files(site)
    digest = hashlib.sha256()
    sizes, sums = {}, {}
    for name in names:
        if name == "index.html":
            data = bare.encode("utf-8")
        else:
            with open(os.path.join(site, name), "rb") as f:
                data = f.read()
            sizes[name] = len(data)
            sums[name] = hashlib.sha256(data).hexdigest()
        digest.update(name.encode("utf-8") + b"\0" + str(len(data)).encode() + b"\0" + data)
    build = digest.hexdigest()[:16]
    listing = json.dumps({"build": build, "sizes": sizes}, sort_keys=True, separators=(",", ":"))
    stamped = SLOT.sub(lambda m: m.group(1) + listing + m.group(3), bare).encode("utf-8")
    write(page_path, stamped)
    sizes["index.html"] = len(stamped)
    sums["index.html"] = hashlib.sha256(stamped).hexdigest()

    with open(worker_template, encoding="utf-8") as f:
        worker = f.read()
    for slot in ('"@BUILD@"', '"@FILES@"'):
        if slot not in worker:
            raise SystemExit("stamp: %s has no %s slot" % (worker_template, slot))
    worker = worker.replace('"@BUILD@"', json.dumps(build))
    worker = worker.replace('"@FILES@"', json.dumps([[n, sizes[n], sums[n]] for n in names]))
    write(os.path.join(site, WORKER), worker.encode("utf-8"))
    return build, names


def write(path, data):
    """Writes through a temporary file renamed into place, and only when the contents change."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = os.path.join(os.path.dirname(path), "." + os.path.basename(path) + ".tmp")  # hidden: never listed
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--worker", required=True, help="the worker's template (programs/web/sw.js)")
    a = ap.parse_args()
    build, names = stamp(a.site, a.worker)
    print("web: build %s, %d files kept for offline play" % (build, len(names)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
