#!/usr/bin/env bash
# Installs everything the build and the tests need, and only what is missing.
# Safe to run again: each step checks first and prints what it does.
#
#  - Debian packages from the system's own apt sources (apt-get install).
#  - tree-sitter 0.26 (runtime + CLI). Debian stable ships 0.20, so unless a
#    system tree-sitter >= 0.26 is found with pkg-config, the packages are
#    fetched from Debian's unstable suite, on the mirror the system's apt
#    sources already name (scripts/debian-mirror.sh), with `apt-get download`
#    through a private apt configuration (own sources list, lists and cache under
#    .deps/apt) and unpacked with `dpkg -x` into .deps/tree-sitter. The system's
#    apt sources are never touched.
#  - npm packages of the end-to-end tests and of the VS Code extension (npm
#    ci, pinned by package-lock.json).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/.deps"
say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || die "not root and no sudo: cannot install Debian packages"
  sudo_cmd=(sudo)
fi

debian_packages=(
  cmake ninja-build g++ clang-14 libclang-rt-14-dev pkg-config make
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libexpected-dev libicu-dev libcli11-dev
  dpkg-dev ca-certificates
  neovim unzip
)

install_debian_packages() {
  local missing=()
  for p in "${debian_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Node.js may come from elsewhere than Debian (its npm then conflicts with
  # Debian's): only ask apt for it when the commands are missing.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  if [ ${#missing[@]} -eq 0 ]; then
    say "Debian packages: all present"
    return
  fi
  say "Debian packages: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q >/dev/null || die "apt-get update failed"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" \
    || die "apt-get install failed for: ${missing[*]}"
}

system_tree_sitter_ok() {
  pkg-config --exists 'tree-sitter >= 0.26' 2>/dev/null && command -v tree-sitter >/dev/null &&
    tree-sitter --version 2>/dev/null | grep -qE 'tree-sitter 0\.(2[6-9]|[3-9][0-9])'
}

fetch_tree_sitter() {
  local prefix="$deps/tree-sitter"
  if [ -f "$prefix/.complete" ]; then
    say "tree-sitter 0.26: present in .deps/tree-sitter"
    return
  fi
  if system_tree_sitter_ok; then
    say "tree-sitter 0.26: using the system's ($(pkg-config --modversion tree-sitter))"
    return
  fi
  say "tree-sitter 0.26: fetching libtree-sitter-dev, tree-sitter-cli and libc6 from Debian unstable"
  local apt="$deps/apt"
  rm -rf "$apt" "$prefix"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs" "$prefix"
  # The machine's own Debian mirror, with the suite changed to unstable.
  "$root/scripts/debian-mirror.sh" >"$apt/sources.list" \
    || die "no Debian mirror found in the apt sources (see scripts/debian-mirror.sh)"
  say "tree-sitter 0.26: using $(cat "$apt/sources.list")"
  : >"$apt/status"
  local opts=(
    -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
    -o "Dir::State::Status=$apt/status" -o "APT::Sandbox::User=root" -q
  )
  apt-get "${opts[@]}" update >/dev/null || die "apt-get update of the private unstable list failed"
  (cd "$apt/debs" && apt-get "${opts[@]}" download libtree-sitter-dev tree-sitter-cli libc6) \
    || die "could not download tree-sitter 0.26 packages from Debian unstable"
  for deb in "$apt/debs"/*.deb; do dpkg -x "$deb" "$prefix/root"; done
  local lib="$prefix/root/usr/lib/x86_64-linux-gnu"
  [ -f "$lib/libtree-sitter.a" ] || die "libtree-sitter.a missing from the unpacked package"
  # The CLI is built against a newer glibc than stable's: run it through the
  # loader of the unstable libc6 unpacked beside it.
  mkdir -p "$prefix/bin"
  cat >"$prefix/bin/tree-sitter" <<WRAP
#!/bin/sh
here="\$(cd "\$(dirname "\$0")/../root" && pwd)"
exec "\$here/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2" --library-path "\$here/usr/lib/x86_64-linux-gnu" "\$here/usr/bin/tree-sitter" "\$@"
WRAP
  chmod +x "$prefix/bin/tree-sitter"
  "$prefix/bin/tree-sitter" --version >/dev/null || die "the unpacked tree-sitter CLI does not run"
  touch "$prefix/.complete"
  say "tree-sitter 0.26: ready in .deps/tree-sitter ($("$prefix/bin/tree-sitter" --version))"
}

install_npm_packages() {
  local dir="$root/$1"
  [ -f "$dir/package.json" ] || return 0
  if [ -d "$dir/node_modules" ] && [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ]; then
    say "npm packages: present in $1"
    return
  fi
  say "npm packages: npm ci in $1"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) || die "npm ci failed in $1"
}

install_debian_packages
fetch_tree_sitter
install_npm_packages tests/e2e
install_npm_packages editors/vscode
