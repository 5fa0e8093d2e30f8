#!/usr/bin/env bash
# Builds the VS Code extension with the server inside:
# BUILD_DIR/lirn-<version>.vsix, with BUILD_DIR/bin/lirn-lsp as server/lirn-lsp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: package-vsix.sh BUILD_DIR}" && pwd)"
ext="$root/editors/vscode"
[ -x "$build/bin/lirn-lsp" ] || { echo "package: $build/bin/lirn-lsp is not built" >&2; exit 1; }
version="$(node -p "require('$ext/package.json').version")"
out="$build/lirn-$version.vsix"
# The copy lives only while packing, so a development run of the extension
# never starts a stale bundled server.
trap 'rm -rf "$ext/server"' EXIT
# Stripped: the debug information is most of the binary's size.
install -D -s -m 755 "$build/bin/lirn-lsp" "$ext/server/lirn-lsp"
cd "$ext"
npx --no-install tsc -p .
# vsce's output (the file list, and advice to bundle) only matters when it fails.
log="$(npx --no-install vsce package --skip-license --allow-missing-repository -o "$out" 2>&1)" ||
  { echo "$log" >&2; exit 1; }
listing="$(unzip -l "$out")"
grep -q ' extension/server/lirn-lsp$' <<<"$listing" || { echo "package: $out lacks the server" >&2; exit 1; }
echo "package: $out"
