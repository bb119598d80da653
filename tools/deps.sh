#!/usr/bin/env bash
# Installs the Debian packages Brenvo needs, only when some are missing.
set -euo pipefail
PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
  libqscintilla2-qt6-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6sql6-sqlite libsqlite3-dev sqlite3
  libsodium-dev libxml2-dev libxslt1-dev libssl-dev zlib1g-dev qtkeychain-qt6-dev xvfb xauth fonts-dejavu-core
  mold ccache breeze-icon-theme qt6-webengine-dev)
# The sanitizer and fuzzing builds (tools/sanitize.sh, tools/fuzz.sh) compile with clang, whose
# runtime package has AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer; llvm symbolizes
# their reports and archives their libraries. tools/check_deps.sh reads this list for a build
# configured with BRENVO_SANITIZE.
SANITIZE_PACKAGES=(clang libclang-rt-14-dev llvm)
if [ "${1:-}" = "--sanitize" ]; then
  PACKAGES+=("${SANITIZE_PACKAGES[@]}")
fi
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
