#!/usr/bin/env bash
# Checks that every tracked C++ source is laid out as .clang-format says, with Debian's
# clang-format 14 (scripts/install-deps.sh installs it): lists the files that are not and
# fails. It changes nothing unless asked:  scripts/check-format.sh --fix  formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
CF=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$CF" ] || ! "$CF" --version | grep -q 'version 14\.'; then
  echo "check-format: needs clang-format 14 (Debian 12's clang-format package)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' '*.inl')
else
  mapfile -t files < <(find . -path './build*' -prune -o -path './.*' -prune -o \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.inl' \) -print | sort)
fi
if [ "${1:-}" = --fix ]; then
  "$CF" -i "${files[@]}"
  exit 0
fi
"$CF" --dry-run -Werror "${files[@]}"
echo "check-format: ${#files[@]} files as .clang-format says"
