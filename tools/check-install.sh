#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR under /usr, as the package does,
# and checks what arrives there: the file list, the desktop entry, the
# AppStream metainfo, the man pages, the icons, the bash completion, and the
# installed programs themselves.
#
#   tools/check-install.sh BUILD_DIR VERSION
#
# Needs desktop-file-utils, appstream, groff, man-db, file and python3-jsonschema
# (tools/install-deps.sh). Prints every fault and fails when there is one.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: tools/check-install.sh BUILD_DIR VERSION" >&2
  exit 2
fi
build=$1
version=$2
for tool in desktop-file-validate appstreamcli groff man lexgrog file update-mime-database; do
  command -v "$tool" >/dev/null || { echo "check-install: $tool is not on PATH (tools/install-deps.sh)" >&2; exit 1; }
done

dest=$(mktemp -d "${TMPDIR:-/tmp}/quillon-install-XXXXXX")
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest "${CMAKE:-cmake}" --install "$build" --prefix /usr >/dev/null
usr=$dest/usr
id=org.norvik.Quillon

faults=0
fault() {
  echo "check-install: $*" >&2
  faults=$((faults + 1))
}

# Exactly these files, nothing missing, nothing extra.
expected="bin/quillon
bin/quillon-batch
share/applications/$id.desktop
share/bash-completion/completions/quillon-batch
share/doc/quillon/changelog.gz
share/doc/quillon/copyright
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/quillon-batch.1.gz
share/man/man1/quillon.1.gz
share/metainfo/$id.metainfo.xml
share/mime/packages/$id.xml
share/quillon/quillon-batch.schema.json"
actual=$(cd "$dest" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(echo "$expected" | sed 's|^|usr/|' | LC_ALL=C sort)" ]; then
  fault "the installed files differ from the expected list (< expected, > installed):"
  diff <(echo "$expected" | sed 's|^|usr/|' | LC_ALL=C sort) <(echo "$actual") >&2 || true
fi

desktop-file-validate "$usr/share/applications/$id.desktop" || fault "desktop-file-validate failed"
grep -qx 'Exec=quillon %f' "$usr/share/applications/$id.desktop" || fault "the desktop entry does not pass the file"
# Every type the entry opens is one the installed MIME package (or the system's) knows.
mime=$(mktemp -d)
mkdir -p "$mime/packages"
cp "$usr/share/mime/packages/$id.xml" "$mime/packages/"
[ -f /usr/share/mime/packages/freedesktop.org.xml ] && cp /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/"
update-mime-database "$mime" 2>/dev/null || fault "update-mime-database refuses the MIME package"
for type in $(sed -n 's/^MimeType=//p' "$usr/share/applications/$id.desktop" | tr ';' ' '); do
  grep -q "^$type\$" "$mime/types" || fault "no MIME package defines $type"
done
rm -rf "$mime"
appstreamcli validate --no-net --strict "$usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net --strict "$usr/share/metainfo/$id.metainfo.xml" >&2 || true; fault "appstreamcli validate failed"; }

for size in 48 256; do
  file -b "$usr/share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
    fault "the ${size}px icon is not a ${size}x$size PNG"
done

# Man pages: no groff warning, no man warning, a NAME line lexgrog can read.
# groff's "-w all" leaves out undefined macros and registers: -w w has them.
for page in quillon quillon-batch; do
  file=$usr/share/man/man1/$page.1.gz
  warnings=$(zcat "$file" | groff -ww -man -z 2>&1 >/dev/null)
  [ -z "$warnings" ] || fault "groff -ww on $page.1: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fault "man -l on $page.1: $warnings"
  lexgrog "$file" >/dev/null || fault "lexgrog cannot read the NAME section of $page.1"
done

# The report's schema is one of draft 2020-12.
/usr/bin/python3 -c 'import json, sys, jsonschema
jsonschema.Draft202012Validator.check_schema(json.load(open(sys.argv[1])))' \
  "$usr/share/quillon/quillon-batch.schema.json" || fault "quillon-batch.schema.json is no draft 2020-12 schema"

batch=$usr/bin/quillon-batch
got=$("$batch" --version) || fault "the installed quillon-batch --version failed"
[ "$got" = "quillon-batch $version" ] || fault "quillon-batch --version says '$got', not 'quillon-batch $version'"

# Every step and option the program's usage names is completed and described.
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$usr/share/man/man1/quillon-batch.1.gz" 2>/dev/null)
completion=$usr/share/bash-completion/completions/quillon-batch
for option in $("$batch" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option\b" "$completion" || fault "the bash completion does not know $option"
  grep -q -- "$option\b" <<<"$manual" || fault "the man page of quillon-batch does not describe $option"
done

# The completion itself, sourced as bash-completion sources it.
offered=$(bash -c '
  source "$1"
  COMP_WORDS=(quillon-batch --save out.hex --format ""); COMP_CWORD=4
  _quillon_batch quillon-batch "" --format; echo "${COMPREPLY[*]}"
  COMP_WORDS=(quillon-batch --ysm out.ysm --method ""); COMP_CWORD=4
  _quillon_batch quillon-batch "" --method; echo "${COMPREPLY[*]}"
  COMP_WORDS=(quillon-batch --load in.hex --w); COMP_CWORD=3
  _quillon_batch quillon-batch --w in.hex; echo "${COMPREPLY[*]}"
' bash "$completion" 2>&1)
[ "$offered" = "BIN HEX S
8-8SUM 8-16SUM 16-16SUM
--window" ] || fault "the bash completion offers: $offered"

# The installed desktop program starts and keeps running (killed after 3 s).
if [ -x "$usr/bin/quillon" ]; then
  config=$(mktemp -d)
  rc=0
  XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=offscreen timeout 3 "$usr/bin/quillon" >/dev/null 2>&1 || rc=$?
  rm -rf "$config"
  [ "$rc" -eq 124 ] || fault "the installed quillon ended by itself with status $rc"
fi

if [ "$faults" -ne 0 ]; then
  echo "check-install: $faults fault(s)" >&2
  exit 1
fi
echo "check-install: all checks passed"
