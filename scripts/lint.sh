#!/usr/bin/env bash
# Format and static checks. Run after a build (clang-tidy reads build/compile_commands.json).
#   scripts/lint.sh          the format of every C++ line changed since the commit named in
#                            .ci/lint-base, and clang-tidy on the files changed since then
#   scripts/lint.sh --all    clang-tidy on every file (about 20 minutes on two cores)
#   scripts/lint.sh --fix    rewrite the changed lines in the project's format, then check
# .ci/lint-base names the commit from which on every change is checked. Files older than it are
# checked once they change; move it forward after a run comes out clean on everything changed
# since it (or an --all run), so the files each run checks stay few.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
mode=${1:-changed}

base=$(tr -d '[:space:]' < .ci/lint-base)
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  # A shallow checkout cannot tell what changed; say so rather than check the wrong files.
  echo "lint: SKIPPED: the base $base is not in this checkout's history (a shallow clone?)" >&2
  exit 0
fi

if [ "$mode" = "--fix" ]; then
  git clang-format --force "$base" -- '*.cpp' '*.h' || true
fi

# Every C++ line changed since the base follows .clang-format; older lines are left as written.
echo "== format (.clang-format) of the lines changed since $(git rev-parse --short "$base")"
diff=$(git clang-format --diff "$base" -- '*.cpp' '*.h')
case "$diff" in
  "clang-format did not modify any files"|"no modified files to format"|"") ;;
  *)
    echo "$diff"
    echo "lint: the lines above are not in the project's format (scripts/lint.sh --fix rewrites them)"
    exit 1 ;;
esac

if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
  echo "lint: $BUILD_DIR/compile_commands.json is missing: build first" >&2
  exit 1
fi

# The translation units to check: changed .cpp files, and the .cpp beside each changed header.
if [ "$mode" = "--all" ]; then
  mapfile -t units < <(git ls-files '*.cpp')
else
  mapfile -t units < <(
    git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h' \
      | sed 's/\.h$/.cpp/' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
# Only files the build compiles.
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
