#!/usr/bin/env python3
"""The game installed as a packager installs it: `cmake --install` into a staging folder (DESTDIR), the
installed program run from there with a script and a screenshot (the build tree's resources are not where
it looks), its data folder taken away or left incomplete, and the desktop entry and AppStream metainfo
checked by their validators."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
METAINFO = "org.example.stitchloft.metainfo.xml"

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=120, **kw)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--bindir", required=True, help="the configured CMAKE_INSTALL_BINDIR")
    args = ap.parse_args()
    build = os.path.abspath(args.build)

    with tempfile.TemporaryDirectory(prefix="stitchloft-install-") as tmp:
        stage = os.path.join(tmp, "stage")
        prefix = "/usr"
        r = run(["cmake", "--install", build, "--prefix", prefix], env=dict(os.environ, DESTDIR=stage))
        if not check(r.returncode == 0, "cmake --install: " + r.stdout + r.stderr):
            return 1
        root = stage + prefix
        program = os.path.join(root, args.bindir, "stitchloft")
        data = os.path.join(root, "share", "stitchloft")

        # What a package carries.
        expected = [program, os.path.join(data, "files.list"),
                    os.path.join(root, "share/applications/stitchloft.desktop"),
                    os.path.join(root, "share/metainfo", METAINFO),
                    os.path.join(root, "share/man/man6/stitchloft.6"),
                    os.path.join(root, "share/doc/stitchloft/COPYING"),
                    os.path.join(root, "share/icons/hicolor/scalable/apps/stitchloft.svg")]
        for path in expected:
            check(os.path.isfile(path), "installed: " + os.path.relpath(path, stage))
        for n in ICON_SIZES:
            icon = os.path.join(root, "share/icons/hicolor/%dx%d/apps/stitchloft.png" % (n, n))
            check(png_size(icon) == (n, n) if os.path.isfile(icon) else False, "icon %dx%d" % (n, n))
        listed = [l for l in open(os.path.join(data, "files.list")).read().splitlines() if l]
        missing = [n for n in listed if not os.path.exists(os.path.join(data, n))]
        check(len(listed) > 100 and not missing, "data folder whole: %d listed, missing %s" % (len(listed), missing[:5]))
        font = os.path.join(data, "ARLRDBD.ttf")
        check(os.path.islink(font) and os.path.isfile(font), "the font is a link to the system's file")
        check((build + "/resources").encode() not in open(program, "rb").read(),
              "the program has no compiled-in path to the build tree's resources")

        # The validators.
        r = run(["desktop-file-validate", os.path.join(root, "share/applications/stitchloft.desktop")])
        check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: " + r.stdout + r.stderr)
        r = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                 os.path.join(root, "share/metainfo", METAINFO)])
        check(r.returncode == 0, "appstreamcli validate: " + r.stdout + r.stderr)

        # Under the sanitizers the drawing program runs without the leak checker, as in the program tests: Mesa's
        # GL driver keeps a few allocations until exit, which show as leaks from an unknown module.
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
        r = run([program, "--version"], env=env, cwd=tmp)
        check(r.returncode == 0 and "1.0.0" in r.stdout, "--version: %d %s" % (r.returncode, r.stdout + r.stderr))
        r = run([program, "--help"], env=env, cwd=tmp)
        check(r.returncode == 0 and "--resources" in r.stdout, "--help: %d %s" % (r.returncode, r.stdout + r.stderr))

        # The installed program plays from its own data folder: the title screen, pictures and all.
        shot = os.path.join(tmp, "title.png")
        script = os.path.join(tmp, "shot.txt")
        with open(script, "w") as f:
            f.write("frames 150\nscreenshot %s\n" % shot)
        r = run([program, "--script", script], env=env, cwd=tmp)
        check(r.returncode == 0, "installed program with a script: %d %s" % (r.returncode, r.stderr[-2000:]))
        if check(os.path.isfile(shot), "screenshot written"):
            check(png_size(shot) == (768, 1024), "screenshot size %s" % (png_size(shot),))
            # A frame with its pictures missing is one flat colour and packs into a few kilobytes.
            size = os.path.getsize(shot)
            check(size > 100_000, "the screenshot shows the title screen's pictures (%d bytes)" % size)

        # The package's own test (debian/tests/installed-game) on the staged program: under Xvfb, its title
        # screen against the gallery's, so a title that changed without its reference fails here first.
        installed_game = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "debian", "tests",
                                      "installed-game")
        os.makedirs(os.path.join(tmp, "autopkgtest"))
        r = run([sys.executable, installed_game, program],
                env=dict(os.environ, AUTOPKGTEST_TMP=os.path.join(tmp, "autopkgtest")), cwd=tmp)
        check(r.returncode == 0, "debian/tests/installed-game on the staged program: %d\n%s" %
              (r.returncode, r.stdout[-3000:] + r.stderr[-2000:]))

        # A data folder that is incomplete, not the game's, or not there: exit status 1, naming it.
        picture = next(n for n in listed if n.endswith(".png"))
        cases = [
            ("a picture missing", lambda: os.remove(os.path.join(data, picture)), [data, picture]),
            ("no files.list", lambda: os.remove(os.path.join(data, "files.list")), [data]),
            ("no data folder", lambda: shutil.rmtree(data), [data]),
        ]
        for what, damage, named in cases:
            damage()
            r = run([program, "--script", script], env=env, cwd=tmp)
            check(r.returncode == 1, "%s: exit status %d, want 1" % (what, r.returncode))
            for name in named:
                check(name in r.stderr, "%s: the message names %s: %s" % (what, name, r.stderr.strip()))
        r = run([program, "--resources", os.path.join(tmp, "nowhere"), "--script", script], env=env, cwd=tmp)
        check(r.returncode == 1 and os.path.join(tmp, "nowhere") in r.stderr,
              "--resources to a missing folder: %d %s" % (r.returncode, r.stderr.strip()))

    print("%d checks failed" % len(failures) if failures else "installed program: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
