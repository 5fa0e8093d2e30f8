#!/usr/bin/env bash
# Installs what an editor needs under a prefix (make install PREFIX=...):
#   bin/lirn-lsp, bin/lirn                        the server and the command-line tool
#   share/lirn-lsp/queries/<language>/*.scm       tree-sitter queries, for any editor
#   share/nvim/site/pack/lirn/start/lirn/         the Neovim plugin, with the queries
#                                                 and the compiled parsers in its
#                                                 queries/ and parser/ folders
# Neovim searches share/nvim/site of ~/.local and /usr/local (XDG_DATA_DIRS)
# by itself, and the plugin finds the server in bin/ of the same prefix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${1:?usage: install.sh PREFIX BUILD_DIR}"
build="${2:?usage: install.sh PREFIX BUILD_DIR}"
say() { printf 'install: %s\n' "$*"; }

for exe in lirn-lsp lirn; do
  [ -x "$build/bin/$exe" ] || { echo "install: $build/bin/$exe is not built" >&2; exit 1; }
  install -D -m 755 "$build/bin/$exe" "$prefix/bin/$exe"
done
say "$prefix/bin/lirn-lsp, $prefix/bin/lirn"

plugin="$prefix/share/nvim/site/pack/lirn/start/lirn"
# Replaced whole, so that no file of an older version stays behind.
rm -rf "$plugin"
mkdir -p "$plugin"
cp -R "$root/editors/nvim/ftdetect" "$root/editors/nvim/plugin" "$root/editors/nvim/lua" "$plugin/"

cc="${CC:-cc}"
for dir in "$root"/language/grammars/*/; do
  [ -d "$dir/queries" ] || continue
  language="$(basename "$dir")"
  for target in "$prefix/share/lirn-lsp/queries/$language" "$plugin/queries/$language"; do
    mkdir -p "$target"
    cp "$dir"/queries/*.scm "$target/"
  done
  # Neovim loads a grammar from parser/<language>.so on its runtime path.
  if command -v "$cc" >/dev/null; then
    mkdir -p "$plugin/parser"
    "$cc" -shared -fPIC -O2 -I "$dir/src" -o "$plugin/parser/$language.so" "$dir/src/parser.c"
  fi
done
say "$prefix/share/lirn-lsp/queries/"
say "$plugin"
