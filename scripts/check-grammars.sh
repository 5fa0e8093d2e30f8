#!/usr/bin/env bash
# Regenerates every grammar with the tree-sitter 0.26 CLI, runs its corpus
# tests, and fails when the committed generated sources differ from what the
# generator produces now. Then checks each grammar's editor queries against it
# (scripts/check-highlights.mjs): they must compile, and the highlight
# assertions in test/highlight/ must hold.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ts="$root/.deps/tree-sitter/bin/tree-sitter"
[ -x "$ts" ] || ts="$(command -v tree-sitter)"
status=0
for dir in "$root"/language/grammars/*/; do
  [ -f "$dir/grammar.js" ] || continue
  name="$(basename "$dir")"
  echo "grammar $name: regenerating"
  (cd "$dir" && "$ts" generate --abi 15 >/dev/null)
  if ! git -C "$root" diff --quiet -- "$dir/src"; then
    echo "grammar $name: committed src/ differs from the generator's output" >&2
    git -C "$root" diff --stat -- "$dir/src" >&2
    status=1
  fi
  if [ -d "$dir/test/corpus" ]; then
    (cd "$dir" && "$ts" test) || status=1
  fi
  if [ -d "$dir/queries" ] || [ -d "$dir/test/highlight" ]; then
    node "$root/scripts/check-highlights.mjs" "$ts" "$dir" || status=1
  fi
done
exit $status
