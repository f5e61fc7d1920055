#!/usr/bin/env bash
# Format and static checks. Run after a build (clang-tidy reads build/compile_commands.json).
#   scripts/lint.sh          the whole tree's format; clang-tidy on the C++ files changed since
#                            the commit named in .ci/lint-base (the last landing checked whole)
#   scripts/lint.sh --all    clang-tidy on every file (about 20 minutes on two cores)
#   scripts/lint.sh --fix    rewrite the tree in the project's format, then check
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
mode=${1:-changed}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')

if [ "$mode" = "--fix" ]; then
  clang-format -i "${sources[@]}"
fi

echo "== format (.clang-format) on ${#sources[@]} files"
bad=()
for f in "${sources[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not in the project's format (fix with: clang-format -i FILE, or git clang-format):"
  printf '  %s\n' "${bad[@]}"
  clang-format --dry-run "${bad[0]}" 2>&1 | head -20
  exit 1
fi

if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
  echo "lint: $BUILD_DIR/compile_commands.json is missing: build first" >&2
  exit 1
fi

# The translation units to check: changed .cpp files, and the .cpp beside each changed header.
if [ "$mode" = "--all" ]; then
  mapfile -t units < <(git ls-files '*.cpp')
else
  base=$(tr -d '[:space:]' < .ci/lint-base)
  if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "lint: base $base is not in this checkout's history; checking every file" >&2
    mapfile -t units < <(git ls-files '*.cpp')
  else
    mapfile -t units < <(
      git diff --name-only --diff-filter=ACMR "$base" HEAD -- '*.cpp' '*.h' \
        | sed 's/\.h$/.cpp/' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
  fi
fi
# Only files the build compiles (scripts and generated tables aside).
mapfile -t units < <(for f in "${units[@]}"; do
  grep -q "\"file\": \"$PWD/$f\"" "$BUILD_DIR/compile_commands.json" && echo "$f"; done)

echo "== clang-tidy (.clang-tidy) on ${#units[@]} files"
[ ${#units[@]} -eq 0 ] && exit 0
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
printf '%s\n' "${units[@]}" \
  | xargs -P"$(nproc)" -n4 clang-tidy -p "$BUILD_DIR" --quiet >"$out" 2>/dev/null || status=$?
if [ $status -ne 0 ] || grep -qE '(warning|error):' "$out"; then
  cat "$out"
  echo "lint: clang-tidy found the above"
  exit 1
fi
echo "lint: clean"
