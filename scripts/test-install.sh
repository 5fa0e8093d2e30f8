#!/usr/bin/env bash
# Installs into a temporary prefix and checks the result works: the installed
# server answers `initialize`, and the installed Neovim plugin, which finds the
# installed server by itself, passes its headless test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: test-install.sh BUILD_DIR}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
"$root/scripts/install.sh" "$prefix" "$build" >/dev/null

status=0
fail() { echo "install test: $*" >&2; status=1; }
plugin="$prefix/share/nvim/site/pack/lirn/start/lirn"
for file in bin/lirn-lsp bin/lirn share/lirn-lsp/queries/lirn/highlights.scm \
  share/lirn-lsp/queries/cedar/highlights.scm share/lirn-lsp/queries/cedarschema/highlights.scm; do
  [ -f "$prefix/$file" ] || fail "$file missing"
done
for file in plugin/lirn.lua lua/lirn/init.lua ftdetect/lirn.vim queries/lirn/highlights.scm; do
  [ -f "$plugin/$file" ] || fail "nvim plugin: $file missing"
done

body='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"rootUri":null,"capabilities":{}}}'
reply="$(printf 'Content-Length: %d\r\n\r\n%s' "${#body}" "$body" | timeout 10 "$prefix/bin/lirn-lsp" || true)"
grep -q '"id":1' <<<"$reply" && grep -q '"capabilities"' <<<"$reply" ||
  fail "the installed lirn-lsp did not answer initialize: $reply"

LIRN_NVIM_PLUGIN="$plugin" "$root/editors/nvim/test/run.sh" "" || fail "the installed Neovim plugin failed its test"
[ $status -eq 0 ] && echo "install test: installed tree works"
exit $status
