#!/usr/bin/env bash
# Cases for scripts/debian-mirror.sh: each builds a small apt configuration
# and compares the printed unstable line (or the refusal).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mirror="$here/../debian-mirror.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME EXPECTED: runs the script on $work/NAME with codename bookworm.
expect() {
  local got
  got="$("$mirror" "$work/$1" bookworm 2>/dev/null)" || got="<refused>"
  if [ "$got" != "$2" ]; then
    printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$got"
    failures=$((failures + 1))
  fi
}
# source_file NAME FILE: the file's content comes from standard input.
source_file() { mkdir -p "$(dirname "$work/$1/$2")" && cat >"$work/$1/$2"; }

# deb822 as a fresh Debian install writes it, with the security archive
# first and third-party sources beside it.
source_file deb822 sources.list.d/debian.sources <<'S'
Types: deb
URIs: http://security.mirror.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
# a comment between fields
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
S
source_file deb822 sources.list.d/aaa-vendor.sources <<'S'
Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
S
expect deb822 'deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian unstable main'

# One-line form with options, a vendor line whose suite only contains the
# codename, and a deb-src line before the archive.
source_file oneline sources.list <<'S'
# deb http://commented.example/debian bookworm main
deb https://vendor.example/apt cloud-sdk-bookworm main
deb-src http://src.example/debian bookworm main
deb [ arch=amd64 signed-by=/etc/apt/keyrings/local.gpg ] http://local.example:3142/debian bookworm main non-free
S
expect oneline 'deb [signed-by=/etc/apt/keyrings/local.gpg] http://local.example:3142/debian unstable main'

# sources.list wins over sources.list.d; no signed-by leaves the default keyrings.
source_file order sources.list <<'S'
deb http://first.example/debian stable main
S
source_file order sources.list.d/debian.sources <<'S'
Types: deb
URIs: http://second.example/debian
Suites: bookworm
Components: main
S
expect order 'deb http://first.example/debian unstable main'

# A disabled paragraph, an inline key and files apt does not read.
source_file skips sources.list.d/old.sources <<'S'
Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://inline.example/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 -----END PGP PUBLIC KEY BLOCK-----
S
source_file skips sources.list.d/other.list.disabled <<'S'
deb http://ignored.example/debian bookworm main
S
expect skips 'deb http://inline.example/debian unstable main'

# Nothing that looks like the Debian archive: refused, never guessed.
source_file none sources.list.d/vendor.sources <<'S'
Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
S
expect none '<refused>'
mkdir -p "$work/empty"
expect empty '<refused>'

[ "$failures" -eq 0 ] && echo "debian-mirror: all cases pass"
exit $((failures > 0))
