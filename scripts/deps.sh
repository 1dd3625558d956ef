#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing: as root directly,
# otherwise through sudo. Where neither can, it names the command to run as root and stops.
set -euo pipefail
# qt6-wayland: the program's platform plugin in a Wayland session that has no X server beside it.
# libjpeg62-turbo-dev: the tests write their JPEG fixtures with libjpeg.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libtag1-dev nlohmann-json3-dev
          libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev curl openssl xvfb xauth libx11-dev libxtst-dev
          qt6-wayland libjpeg62-turbo-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The command to run as root, for a person who can, and stop.
ask_root() {
  {
    echo "deps.sh: these Debian packages are missing: ${missing[*]}"
    echo "deps.sh: $1, so they cannot be installed from this account. As root, run:"
    echo
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    echo
    echo "deps.sh: then run this command again."
  } >&2
  exit 1
}

# sudo acts for this account without a password, or after one asked on this terminal.
sudo_acts() {
  sudo -n true 2>/dev/null && return 0
  { : </dev/tty; } 2>/dev/null || return 1
  sudo -v
}

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif ! command -v sudo >/dev/null 2>&1; then
  ask_root "sudo is not installed"
elif sudo_acts; then
  as_root=(sudo)
else
  ask_root "sudo refuses this account (no right to it, or no terminal to ask its password on)"
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
