# Sourced by the screenshot scripts of the View and Tools windows: checks for
# the program and ../shared/corpus, runs the calling script again under a
# virtual X server, and starts the program ($pid) with a throw-away settings
# directory in which File Load opens on the corpus; the settings text given
# as the first argument is added to that file. Sets outdir, bin and corpus.
#   source tools/screenshot-start.sh "[Export]\nFile=...\n" "$@"
extra_settings=$1
shift
outdir=$(realpath -m "${1:-$(dirname "$0")/../docs}")
cd "$(dirname "$0")/.."
bin=${QUILLON_BIN:-build/run/src/app/quillon}
[ -x "$bin" ] || bin=build/dev/src/app/quillon
corpus=$(realpath -m ../shared/corpus)
if [ ! -x "$bin" ]; then
  echo "no program at $bin: build it first" >&2
  exit 1
fi
if [ ! -d "$corpus" ]; then
  echo "no corpus at $corpus" >&2
  exit 1
fi

if [ -z "${QUILLON_IN_XVFB:-}" ]; then
  exec env QUILLON_IN_XVFB=1 QUILLON_BIN="$bin" xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$outdir"
fi

config=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT
mkdir -p "$config/Norvik"
printf "[FilePath]\nLoadDrive=%s\nLoadDir=%s\n$extra_settings" "$(findmnt -T "$corpus" -n -o TARGET)" \
  "$corpus" >"$config/Norvik/Norvik.conf"
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$bin" &
pid=$!
