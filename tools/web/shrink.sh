#!/usr/bin/env bash
# The site's copy of a resource folder, made small for the download: SRC -> DST (files gone from SRC go from
# DST; only files newer than their copy are made again; the archive's zip is left out, the site carries its
# files unpacked).
#   pictures: quantised to a palette, as few colours as keep quality 95 of 100 and never below 85
#             (pngquant: the pixels differ by a few levels, well inside what the web test allows; aiming at
#             100 instead keeps 256 colours where far fewer look the same, and half again the bytes), else
#             recompressed losslessly (optipng); either way only when smaller;
#   sounds:   decoded (exactly their length: lame skips its own delay and padding) and encoded again at a
#             lower bitrate (mono): music and the spoken lines at 64 kbit/s (at 48 the recogniser of the voice
#             test mishears short praise words it hears in the originals), the other sounds at 48;
#   the rest as it is.
# Usage: tools/web/shrink.sh SRC DST
set -euo pipefail
src="$(cd "$1" && pwd)"
mkdir -p "$2"
dst="$(cd "$2" && pwd)"
jobs="${JOBS:-6}"

# copies whose source went
(cd "$dst" && find . -type f) | while IFS= read -r rel; do
  if [ ! -e "$src/$rel" ]; then rm -f "$dst/$rel"; fi
done

one() {  # source file, its copy
  local in="$1" out="$2" tmp="$2.tmp"
  mkdir -p "$(dirname "$out")"
  case "$in" in
    *.png)
      rm -f "$tmp"
      if pngquant --quality 85-95 --speed 3 --strip --skip-if-larger --force --output "$tmp" -- "$in" \
          2>/dev/null; then :; else
        cp "$in" "$tmp"
        optipng -quiet -o2 -strip all -- "$tmp" >/dev/null 2>&1 || cp "$in" "$tmp"
      fi ;;
    *.mp3)
      local rate=48
      case "$(basename "$in")" in BG_* | Chat_* | Vocal_*) rate=64 ;; esac
      if ! { lame --quiet --decode "$in" "$tmp.wav" &&
             lame --quiet --noreplaygain -m m -b "$rate" -q 2 "$tmp.wav" "$tmp"; } 2>/dev/null; then
        cp "$in" "$tmp"
      fi
      rm -f "$tmp.wav" ;;
    *)
      cp "$in" "$tmp" ;;
  esac
  # never larger than the original
  if [ "$(stat -c %s "$tmp")" -ge "$(stat -c %s "$in")" ]; then cp "$in" "$tmp"; fi
  mv "$tmp" "$out"
}
export -f one

(cd "$src" && find -L . -type f ! -name '*.zip') | while IFS= read -r rel; do
  if [ ! -e "$dst/$rel" ] || [ "$dst/$rel" -ot "$src/$rel" ]; then
    printf '%s\0%s\0' "$src/$rel" "$dst/$rel"
  fi
done | xargs -0 -r -n 2 -P "$jobs" bash -c 'one "$0" "$1"'
