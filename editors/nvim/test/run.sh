#!/usr/bin/env bash
# Runs the plugin's headless test: run.sh SERVER (default: the build's
# lirn-lsp). With LIRN_NVIM_PLUGIN set and an empty SERVER, the test uses
# that plugin folder and the server the plugin finds itself.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export LIRN_LSP="${1-$here/../../../build/bin/lirn-lsp}"
command -v nvim >/dev/null || { echo "nvim not found (scripts/setup-deps.sh installs Debian's neovim)" >&2; exit 1; }
# -u NONE: no user configuration or plugins; the test loads ours itself.
exec nvim --headless -u NONE -i NONE -n -c "luafile $here/headless.lua"
