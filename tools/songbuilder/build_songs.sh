#!/bin/sh
# Rebuilds every song file (assets/package, assets/remote) from tools/songbuilder/songs.py.
# Builds notebin and song_onsets first (or takes them from $NOTEBIN and $SONG_ONSETS). Pass --check to rebuild into a temp dir and compare
# with the committed files instead of writing them. Needs fluidsynth, fluid-soundfont-gm, lame.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${PONDJUMP_SONGS_BUILD_DIR:-$repo/build-songs}
for tool in fluidsynth lame python3; do
  command -v "$tool" >/dev/null || { echo "build_songs.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || { echo "build_songs.sh: fluid-soundfont-gm is missing" >&2; exit 1; }
notebin=${NOTEBIN:-$build/tools/notebin/notebin}
onsets=${SONG_ONSETS:-$build/tools/songbuilder/song_onsets}
if [ -z "${NOTEBIN:-}" ] || [ -z "${SONG_ONSETS:-}" ]; then
  [ -f "$build/build.ninja" ] || cmake -S "$repo" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" -j6 --target notebin song_onsets >/dev/null
fi
exec python3 "$here/build_songs.py" --notebin "$notebin" --onsets "$onsets" "$@"
