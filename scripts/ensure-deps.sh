#!/usr/bin/env bash
# Installs the Debian packages Quillbox needs, and only those that are
# missing; prints nothing when everything is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config git
  # Qt 6 and libraries
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qtkeychain-qt6-dev libgcrypt20-dev libpng-dev
  # X11
  libx11-dev libx11-xcb-dev libxtst-dev libxfixes-dev libxcb-xfixes0-dev libxcb-xtest0-dev
  libxcb-keysyms1-dev libxkbcommon-dev libxkbcommon-x11-dev
  # tests
  googletest libgtest-dev libgmock-dev
  # a desktop to run on and real other applications to talk to
  xvfb xauth x11-utils openbox xclip xdotool zenity dbus-x11 scrot xterm trayer
  # a GTK program that hands its clipboard over as it quits
  python3-gi gir1.2-gtk-3.0
  # a GTK application as installed: its desktop entry does not name its window class
  mousepad
  # switching the keyboard layout (setxkbmap) in the key tests
  x11-xkb-utils
  # a keychain (Secret Service) in a private session bus
  gnome-keyring
  # reading back what a test printed to PDF
  poppler-utils
  # validating what is installed for the desktop; rendering the icons
  desktop-file-utils appstream librsvg2-bin
  # the Debian package's dependencies (dpkg-shlibdeps, for cpack)
  dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
