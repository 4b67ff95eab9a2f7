# Installs the Debian packages this project builds with, when any is missing.
# Sourced by ./run, ./test and the scripts:
#   ensure_packages [--say TEXT] PKG...
# Installs quietly and prints one line (TEXT, or the packages' names); apt-get's own output is
# shown only when it fails.
ensure_packages() {
  local say=
  if [ "${1:-}" = --say ]; then
    say=$2
    shift 2
  fi
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Morvane builds on Debian or Ubuntu; install these packages (or their equivalents) first: ${missing[*]}" >&2
    return 1
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
      echo "Installing ${missing[*]} needs root, and sudo is not available." >&2
      return 1
    fi
  fi
  echo "${say:-installing ${missing[*]}…}"
  local log status=0
  log=$(mktemp)
  {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}"
  } >"$log" 2>&1 </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "Installing ${missing[*]} failed (apt-get, status $status):" >&2
    grep -v -E '^(Selecting previously|\(Reading database|Preparing to unpack|Unpacking|Setting up|Processing triggers)' \
      "$log" | tail -n 40 >&2
  fi
  rm -f "$log"
  return "$status"
}

# Runs a command quietly: its output is shown only when it fails.
run_quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

# What every build needs: the compiler, CMake, Ninja, GoogleTest, Qt 6 Widgets and the fonts
# (Korean, and Wine's for the Windows window).
MORVANE_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev qt6-base-dev
                        libgl-dev fonts-nanum fonts-wine)
MORVANE_BUILD_SAY="installing Qt 6 and the Nanum fonts…"

# The Windows build: the mingw-w64 cross compiler (posix threads), GoogleTest's sources to
# cross-build it, and Wine to run the results.
MORVANE_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb)
MORVANE_WINDOWS_SAY="installing the Windows cross compiler and Wine…"

# A release (scripts/package) and its tests: the installer's compiler, zip, the Debian package
# tools and checkers, the manual page reader, and a virtual display with X's window lister for
# the installed window.
MORVANE_PACKAGE_PACKAGES=(nsis zip unzip dpkg-dev lintian appstream desktop-file-utils man-db
                          xvfb x11-utils)
MORVANE_PACKAGE_SAY="installing the installer compiler and the Debian package tools…"
