#!/usr/bin/env python3
"""The build's ears: decodes every spoken sound the build made (the voice and cheer lines of sounds.txt) to
16 kHz mono and runs an independent speech recogniser on it. Every voice line of three words or more must come
back with at most one word wrong (case and punctuation aside; words wrong = the word-level edit distance).
What the recogniser hears in the short praise words and in the cheers (spoken over bells) is reported only.
Prints one row per line: file, voice, words wrong, what was heard, length and peak level.

  listen.py --resources build/default/resources --catalogue assets/audio/sounds.txt --scratch DIR [--markdown]
"""
import argparse
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import wave
from array import array


def catalogue(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [x.strip() for x in line.split("|")]
            if len(fields) >= 4 and fields[1] in ("voice", "cheer"):
                rows.append(fields[:4])
    return rows


def words(text):
    return re.sub(r"[^a-z' ]+", " ", text.lower()).split()


def wrong(said, heard):
    """Word-level edit distance: substitutions, insertions and deletions."""
    prev = list(range(len(heard) + 1))
    for i, w in enumerate(said, 1):
        cur = [i]
        for j, h in enumerate(heard, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (w != h)))
        prev = cur
    return prev[-1]


def run(args):
    p = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"{args[0]} failed on {args[-1]}: {p.stderr.strip()[-300:]}")
    return p.stdout


def measure(wav_path):
    with wave.open(wav_path) as w:
        rate, channels, n = w.getframerate(), w.getnchannels(), w.getnframes()
        samples = array("h", w.readframes(n))
    peak = max((abs(s) for s in samples), default=0) / 32768
    return n / rate, (20 * math.log10(peak) if peak > 0 else -math.inf), channels


def listen(row, resources, scratch):
    name, recipe, voice, text = row
    mp3 = os.path.join(resources, name)
    if not os.path.isfile(mp3):
        raise RuntimeError(f"{mp3} is missing: build the resources first")
    stem = os.path.join(scratch, name[:-4])
    run(["lame", "--quiet", "--decode", mp3, stem + ".wav"])
    seconds, peak_db, _ = measure(stem + ".wav")
    # a quarter second of quiet round the words, as in a quiet room: the recogniser settles its levels on it.
    # No dither (-D): sox would otherwise add fresh random noise on every run when it rounds the resampled
    # sound to 16 bits, and that noise alone can change a word the recogniser hears; without it the same MP3
    # is always heard the same way.
    run(["sox", "-D", stem + ".wav", "-r", "16000", "-c", "1", "-b", "16", stem + ".16k.wav", "pad", "0.25",
         "0.25"])
    heard = " ".join(run(["pocketsphinx_continuous", "-infile", stem + ".16k.wav", "-logfn", "/dev/null"]).split())
    for f in (stem + ".wav", stem + ".16k.wav"):
        os.remove(f)
    said = words(text)
    return dict(name=name, recipe=recipe, voice=voice, text=text, heard=heard, words=len(said),
                wrong=wrong(said, words(heard)), seconds=seconds, peak=peak_db)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--catalogue", required=True)
    ap.add_argument("--scratch", required=True, help="a folder for the decoded sounds")
    ap.add_argument("--markdown", action="store_true", help="print the rows as a Markdown table")
    args = ap.parse_args()
    os.makedirs(args.scratch, exist_ok=True)
    rows = catalogue(args.catalogue)
    if not rows:
        print(f"no voice lines in {args.catalogue}")
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        results = list(pool.map(lambda r: listen(r, args.resources, args.scratch), rows))

    failed = [r for r in results if r["recipe"] == "voice" and r["words"] >= 3 and r["wrong"] > 1]
    if args.markdown:
        print("| file | voice | line | recogniser heard | words wrong | length | peak |")
        print("|---|---|---|---|---|---|---|")
    for r in results:
        judged = r["recipe"] == "voice" and r["words"] >= 3
        verdict = ("FAIL" if r in failed else "ok") if judged else "reported"
        if args.markdown:
            print(f"| {r['name']} | {r['voice']} | {r['text']} | {r['heard'] or '(nothing)'} | "
                  f"{r['wrong']} of {r['words']} | {r['seconds']:.2f} s | {r['peak']:.1f} dBFS |")
        else:
            print(f"{verdict:8} {r['name']:14} {r['voice']:7} {r['wrong']}/{r['words']} wrong  "
                  f"{r['seconds']:5.2f} s  {r['peak']:6.1f} dBFS  said: {r['text']!r}  heard: {r['heard']!r}")
    for r in failed:
        print(f"{r['name']}: \"{r['text']}\" was heard as \"{r['heard']}\" ({r['wrong']} of {r['words']} words "
              f"wrong, at most 1 allowed)", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
