#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-qpa-plugins   # Qt Widgets, and the offscreen platform the tests run on
  libjpeg62-turbo-dev            # JPEG decoding
  libturbojpeg0-dev              # JPEG test pictures and the benchmarks' corpus
  libpng-dev                     # the PNG plug-in
  libwebp-dev libtiff-dev libheif-dev libraw-dev  # the WebP, TIFF, HEIF and RAW plug-ins
  libexif-dev                    # pictures turned as their Exif orientation says
  webp libheif-examples libimage-exiftool-perl  # test pictures of those kinds
  libglib2.0-dev                 # GIO, for the desktop's trash
  libseccomp-dev                 # the decoder helpers confine themselves
  libfontconfig-dev              # fonts are set up while the window connects to the display
  libxcb-xkb-dev                 # a held key is one press on X11 (XKB detectable auto-repeat)
  fonts-ipafont-gothic           # a Japanese font for the program's texts
  libbenchmark-dev               # the benchmarks under bench/
  strace                         # tests that make system calls fail
  clang libclang-rt-14-dev       # the sanitizer build and the fuzz targets (libFuzzer)
  xvfb xdotool                   # tests that run the whole program on an X server of their own
  qt6-translations-l10n          # Qt's own dialogs in Japanese
  libxtst-dev libxdamage-dev     # the step benchmark: keys through XTEST, repaints through DAMAGE
  libgif-dev                     # the step benchmark's GIF pictures
  desktop-file-utils appstream   # validating the desktop entry and the AppStream data
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0  # the whole-program suite reads the
  imagemagick                    # windows through AT-SPI, and takes screenshots
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
