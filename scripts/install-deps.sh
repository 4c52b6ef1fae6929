#!/usr/bin/env bash
# Installs the Debian packages the program's build needs, and with --tests those the
# tests and benchmarks need too, when any is missing.
set -euo pipefail

# What building, running and packaging the program needs (scripts/run.sh).
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-qpa-plugins   # Qt Widgets, its platform plug-ins (the tests: offscreen)
  libjpeg62-turbo-dev            # JPEG decoding
  libpng-dev                     # the PNG plug-in
  zlib1g-dev                     # the checksums of the thumbnails written to the cache
  libwebp-dev libtiff-dev libheif-dev libraw-dev  # the WebP, TIFF, HEIF and RAW plug-ins
  libturbojpeg0-dev              # the RAW plug-in's previews
  libexif-dev                    # pictures turned as their Exif orientation says
  libglib2.0-dev                 # GIO, for the desktop's trash
  libseccomp-dev                 # the decoder helpers confine themselves
  libfontconfig-dev              # fonts are set up while the window connects to the display
  libxcb-xkb-dev                 # a held key is one press on X11 (XKB detectable auto-repeat)
  fonts-ipafont-gothic           # a Japanese font for the program's texts
  qt6-translations-l10n          # Qt's own dialogs in Japanese
  qt6-l10n-tools                 # lupdate and lrelease: the program's English translation
  gzip                           # the compressed manual page
  dpkg-dev file                  # `cpack -G DEB`: dpkg-shlibdeps finds the libraries
)

# What only the tests, the benchmarks and the fuzz targets need: with --tests
# (scripts/test.sh, fuzz.sh, bench-steps.sh).
test_packages=(
  webp libheif-examples libimage-exiftool-perl  # test pictures of those kinds
  libbenchmark-dev               # the benchmarks under bench/
  strace                         # tests that make system calls fail
  clang libclang-rt-14-dev       # the sanitizer build and the fuzz targets (libFuzzer)
  xvfb xdotool                   # tests that run the whole program on an X server of their own
  openbox                        # ... with a window manager, where focus matters
  libxtst-dev libxdamage-dev     # the step benchmark: keys through XTEST, repaints through DAMAGE
  libgif-dev                     # the step benchmark's GIF pictures
  libgdk-pixbuf2.0-bin           # bench_thumbnails: gdk-pixbuf-thumbnailer, its baseline
  desktop-file-utils appstream   # validating the desktop entry and the AppStream data
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0  # the whole-program suite reads the
  imagemagick                    # windows through AT-SPI, and takes screenshots
)

case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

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
