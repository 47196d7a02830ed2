#!/usr/bin/env bash
# Installs the Debian packages listed in deps.txt (or in the lists named as arguments) that are missing.
# As root it runs apt-get itself, its progress in sight; otherwise it prints the line to run and fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(deps.txt)
pkgs=()
for l in "${lists[@]}"; do
  mapfile -t -O "${#pkgs[@]}" pkgs < <(grep -v '^\s*#' "$here/$l" | sed '/^\s*$/d')
done
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ${#missing[@]} missing Debian packages (on a fresh machine a few minutes): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
else
  echo "Some Debian packages are missing: ${missing[*]}"
  echo "Install them with one of these, then run this again:"
  echo "  sudo apt-get install -y ${missing[*]}"
  echo "  as root: apt-get install -y ${missing[*]}"
  exit 1
fi
