#!/usr/bin/env bash
# Screenshots of the song list with every row state (open with stars, priced, video, pushed,
# imported, the separator) and of the file selector (roots and a folder), for a look at each:
#   tools/songlist_shots.sh OUT_DIR [LANGUAGE...]      (default: English Arabic)
# The selector's storage is a home folder of its own (HOME is set for the run), so the
# player's real folders never show. Needs a built build/app/pondjump, sqlite3 and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: tools/songlist_shots.sh OUT_DIR [LANGUAGE...]}
shift || true
langs=("$@")
[ ${#langs[@]} -gt 0 ] || langs=(English Arabic)
game=$PWD/build/app/pondjump
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {
  if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 720x1280x24" "$@"; else "$@"; fi
}
b64() { printf '%s' "$1" | base64 -w0; }
# The storage: Music with two folders and three songs, one of them already imported.
home="$work/home"
mkdir -p "$home/Music/Rock" "$home/Music/Jazz" "$home/Documents"
for f in "my-song_live,2.mp3" "Evening walk.mp3" "imported.mp3"; do cp assets/remote/Preview/ode_to_joy.mp3 "$home/Music/$f"; done
echo "not a song" > "$home/Music/notes.txt"
for lang in "${langs[@]}"; do
  data="$work/$lang"
  HOME="$home" "$game" --headless --seed 1 --data "$data" --language "$lang" >/dev/null 2>&1
  db="$data/prefs.sqlite"
  # Numbers go in as numbers, texts quoted: the store reads each by its own kind.
  put() {
    local v="'$3'"
    [ "$2" = string ] || v="$3"
    sqlite3 "$db" "INSERT OR REPLACE INTO prefs(key,type,value) VALUES('$1','$2',$v);"
  }
  put "bestscoreode_to_joy.mp3" int 1234
  put "beststarsode_to_joy.mp3" int 3
  put "bestscoreminuet_in_g.mp3" int 310
  put "beststarsminuet_in_g.mp3" int 2
  put "first_open_time" string "01/01/2020 10:00:00" # long ago: a hidden song is pushed
  put "diamonds" int 40
  printf 'Path,Name,BMP,StartTime,Diamonds,Type,MP3 version\n%s,%s,128,0.42,0,OPEN,0' \
    "$(b64 "$home/Music/imported.mp3")" "$(b64 "imported.mp3")" > "$data/songlocal.csv"
  for shot in Home:top Home:pushed FileSelector:roots FileSelector:folder; do
    screen=${shot%%:*}
    cp -r "$data" "$work/run"
    # The top of the list: no push yet, so the list does not scroll down to one.
    [ "$shot" = Home:top ] && sqlite3 "$work/run/prefs.sqlite" \
      "INSERT OR REPLACE INTO prefs(key,type,value) VALUES('first_open_time','string','$(date '+%m/%d/%Y %H:%M:%S')');"
    [ "$shot" = FileSelector:folder ] && sqlite3 "$work/run/prefs.sqlite" \
      "INSERT OR REPLACE INTO prefs(key,type,value) VALUES('CurrentFolder','string','$home/Music');"
    HOME="$home" run "$game" --data "$work/run" --language "$lang" --screen "$screen" --after 3 \
      --screenshot "$out/${lang}_songlist_${shot#*:}.png" >/dev/null 2>&1 || echo "failed: $lang $shot"
    rm -rf "$work/run"
  done
  echo "$lang: done"
done
