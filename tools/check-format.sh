#!/usr/bin/env bash
# Fails, naming the files, when clang-format would change any C++ file of the project (`make format` fixes them).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests peers hookdll \( -name '*.cpp' -o -name '*.h' \) | sort)
if ! report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)"; then
    echo "clang-format would change:"
    echo "$report" | grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u
    exit 1
fi
echo "${#files[@]} files formatted"
