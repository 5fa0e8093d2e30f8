#!/usr/bin/env bash
# Prints the one-line apt source for Debian unstable on the mirror this
# machine already uses: the Debian archive entry of its own apt sources, with
# only the suite changed. A machine behind its own mirror or proxy keeps using
# it, and no host name has to be written down anywhere.
#
#   debian-mirror.sh [APT_ETC_DIR] [CODENAME]
#
# APT_ETC_DIR defaults to /etc/apt (sources.list, then sources.list.d/*.list
# and *.sources in apt's own order); CODENAME defaults to the release's
# VERSION_CODENAME. The archive entry is the first enabled `deb` entry with the
# `main` component whose suite is the release itself (not -security or
# -updates, which are other archives) or a plain Debian suite name. Exit 1 with
# a message when there is none.
set -euo pipefail

etc="${1:-/etc/apt}"
codename="${2:-}"
if [ -z "$codename" ] && [ -r /etc/os-release ]; then
  codename="$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")"
fi

files=()
[ -f "$etc/sources.list" ] && files+=("$etc/sources.list")
if [ -d "$etc/sources.list.d" ]; then
  while IFS= read -r f; do files+=("$f"); done < <(
    find "$etc/sources.list.d" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) | LC_ALL=C sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "debian-mirror: no apt sources under $etc" >&2
  exit 1
fi

# The first entry that passes the test wins, printed as "uri<TAB>signed-by".
found=""
for f in "${files[@]}"; do
  case "$f" in
  *.sources) form=deb822 ;;
  *) form=oneline ;;
  esac
  found="$(awk -v form="$form" -v codename="$codename" '
      function suite_ok(s) {
        return (codename != "" && s == codename) || s ~ /^(stable|testing|unstable|sid)$/
      }
      function has_word(list, w,   n, i, a) {
        n = split(list, a, /[ \t]+/)
        for (i = 1; i <= n; i++) if (a[i] == w) return 1
        return 0
      }
      function consider(types, uris, suites, comps, signed, enabled,   n, i, a, u) {
        if (done || tolower(enabled) == "no" || !has_word(types, "deb") || !has_word(comps, "main")) return
        n = split(suites, a, /[ \t]+/)
        for (i = 1; i <= n; i++) {
          if (!suite_ok(a[i])) continue
          split(uris, u, /[ \t]+/)
          if (u[1] == "") u[1] = u[2]
          print u[1] "\t" signed
          done = 1
          exit 0
        }
      }
      # One-line form: deb [opt=value ...] uri suite component...
      form == "oneline" {
        sub(/#.*/, "")
        if ($1 != "deb") next
        signed = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            opt = $i; gsub(/[\[\]]/, "", opt)
            if (opt ~ /^signed-by=/) signed = substr(opt, 11)
            if ($i ~ /\]$/) { i++; break }
          }
        }
        comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps " " $j
        consider("deb", $i, $(i + 1), comps, signed, "yes")
        next
      }
      # deb822 form: paragraphs of "Field: value" lines, continuation lines
      # indented, paragraphs separated by blank lines.
      function flush() {
        if (types != "") consider(types, uris, suites, comps, signed, enabled)
        types = uris = suites = comps = signed = ""; enabled = "yes"; field = ""
      }
      BEGIN { enabled = "yes" }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }
      {
        field = tolower(substr($0, 1, index($0, ":") - 1))
        value = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suites = value
        else if (field == "components") comps = value
        else if (field == "enabled") enabled = value
        # An inline key (value on the following lines) cannot be passed on
        # in the one-line form; the default keyrings then apply.
        else if (field == "signed-by" && value ~ /^\//) signed = value
      }
      END { if (form == "deb822") flush() }
    ' "$f")"
  [ -n "$found" ] && break
done

if [ -z "$found" ]; then
  echo "debian-mirror: no Debian archive entry (deb, main, suite ${codename:-stable}) in the apt sources under $etc" >&2
  exit 1
fi
uri="${found%%$'\t'*}"
signed="${found#*$'\t'}"
if [ -n "$signed" ]; then
  printf 'deb [signed-by=%s] %s unstable main\n' "$signed" "$uri"
else
  printf 'deb %s unstable main\n' "$uri"
fi
