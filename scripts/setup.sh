#!/usr/bin/env bash
# One-time machine set-up shared by build.sh and test.sh: the cross compilers
# (MinGW-w64's, and clang and lld for the modules' MSVC-ABI build), clang's
# libFuzzer and sanitizers for the native fuzz targets,
# 32-bit Wine, the native libraries of the artwork generator, a headless
# browser for the report's test, and a Wine prefix
# of the project's own. Safe to run again; it only does what is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

need_root() { if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi; }

# wine64 brings a native wine server: it serves our 32-bit programs too, and
# where those run under an emulator (below) the server need not. Chromium,
# its driver and Selenium open the report's page in its test.
packages=(cmake ninja-build ccache make g++ pkg-config g++-mingw-w64-i686 gcc-mingw-w64-i686 binutils-mingw-w64-i686
          clang-14 clang-tools-14 libclang-rt-14-dev lld-16 llvm-14
          wine wine32:i386 wine64 googletest libstb-dev libcli11-dev libtomlplusplus-dev libcairo2-dev fonts-dejavu-core xvfb xauth xdotool x11-apps
          python3 chromium chromium-driver python3-selenium)

# One query for them all; a package of another architecture than the
# machine's is named with it, as in the list.
native=$(dpkg --print-architecture)
declare -A installed=()
while read -r name arch status; do
  case $arch in "$native" | all) ;; *) name=$name:$arch ;; esac
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Architecture} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  need_root dpkg --add-architecture i386
  need_root apt-get update -q
  need_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# GoogleTest for the 32-bit Windows test programs, built once from Debian's
# sources of it (the googletest package) and installed where the cross
# toolchain finds CMake packages (cmake/mingw-i686.cmake). -O1, as the test
# programs are built: they wait on the programs they start, and GoogleTest's
# one large source takes half the time it takes at -O3. A lock keeps two
# set-ups on one machine from building it at once.
gtest_prefix=/usr/local/i686-w64-mingw32
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  (
    flock 9
    if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
      echo "setup: building GoogleTest for the Windows test programs into $gtest_prefix"
      work=$(mktemp -d)
      cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -msse2 -mfpmath=sse -DNDEBUG" \
        -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
      cmake --build "$work" >/dev/null
      need_root cmake --install "$work" >/dev/null
      rm -rf "$work"
    fi
  ) 9>"${TMPDIR:-/tmp}/panelhost-setup-gtest.lock"
fi

# The Debian archive this machine installs from, as its own package sources
# name it (one-line .list files and deb822 .sources files alike): the URI and
# keyring of the first enabled entry that serves the machine's release with
# its main component.
debian_archive() {
  local release f
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk -v release="$release" '
        $1 == "deb" {
          keyring = ""; i = 2
          if ($2 ~ /^\[/) {
            for (; i <= NF; i++) {
              if ($i ~ /signed-by=/) { keyring = $i; sub(/.*signed-by=/, "", keyring); sub(/\].*/, "", keyring) }
              if ($i ~ /\]$/) { i++; break }
            }
          }
          if ($(i + 1) != release) next
          for (k = i + 2; k <= NF; k++) if ($k == "main") { print $i, keyring; exit }
        }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v release="$release" '
        function entry() {
          if ((" " types " ") ~ / deb / && (" " suites " ") ~ (" " release " ") && (" " comps " ") ~ / main / && enabled != "no") {
            split(uris, u, " "); print u[1], keyring; done = 1; exit
          }
          types = uris = suites = comps = keyring = enabled = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { entry(); next }
        /^[A-Za-z-]+:/ {
          field = tolower($1); sub(/:$/, "", field); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
          if (field == "types") types = value; else if (field == "uris") uris = value
          else if (field == "suites") suites = value; else if (field == "components") comps = value
          else if (field == "signed-by") keyring = value; else if (field == "enabled") enabled = tolower(value)
        }
        END { if (!done) entry() }' "$f"
    done
  } | head -n 1
}

# Some kernels (notably virtual machines without 32-bit compatibility mode) cannot
# execute i386 programs, and 32-bit Wine is one. There we run the i386 side of Wine
# under a user-mode CPU emulator registered with binfmt_misc. Emulators older than
# 8.x cannot honour Wine's fixed low-memory reservations; Debian's releases before 13
# carry older ones, so there it comes from the next release (trixie), from the same
# archive the machine installs from. Only its static qemu-i386 binary is used,
# nothing is installed.
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  emu=/usr/local/libexec/panelhost/qemu-i386
  if [ ! -x "$emu" ]; then
    echo "setup: this kernel cannot run i386 programs; fetching a user-mode emulator"
    read -r archive keyring < <(debian_archive) || true
    [ -n "${archive:-}" ] || { echo "setup: no Debian archive among this machine's package sources" >&2; exit 1; }
    [ -f "${keyring:-}" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ "$(. /etc/os-release && echo "${VERSION_ID%%.*}")" -ge 13 ] 2>/dev/null || release=trixie
    work=$(mktemp -d)
    mkdir -p "$work/lists/partial"
    echo "deb [signed-by=$keyring] $archive $release main" > "$work/sources.list"
    apt_opts=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o Dir::State::Lists="$work/lists" -o APT::Architectures::=amd64
              -o APT::Sandbox::User=root)
    need_root apt-get "${apt_opts[@]}" update -q >/dev/null
    (cd "$work" && need_root apt-get "${apt_opts[@]}" download qemu-user >/dev/null)
    dpkg-deb -x "$work"/qemu-user_*.deb "$work/x"
    need_root install -D -m 0755 "$work/x/usr/bin/qemu-i386" "$emu"
    rm -rf "$work"
  fi
  bf=/proc/sys/fs/binfmt_misc
  [ -e "$bf/register" ] || need_root mount -t binfmt_misc binfmt_misc "$bf"
  if [ -e "$bf/qemu-i386" ] && ! grep -q "interpreter $emu" "$bf/qemu-i386"; then
    echo -1 | need_root tee "$bf/qemu-i386" >/dev/null
  fi
  if [ ! -e "$bf/qemu-i386" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$emu"':F' \
      | need_root tee "$bf/register" >/dev/null
  fi
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 || { echo "setup: i386 programs still cannot run" >&2; exit 1; }
fi

# The project's own Wine prefix; the first start creates it and is the only slow one.
# shellcheck source=scripts/wine-env.sh
. "$root/scripts/wine-env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix in $WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
