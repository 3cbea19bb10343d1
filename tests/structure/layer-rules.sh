#!/usr/bin/env bash
# The layering the build relies on, checked on the sources: each rule is a pattern that must match nowhere in the
# named folders. A match prints where, and the test fails.
set -u
root=${1:?usage: layer-rules.sh SOURCE_ROOT}
cd "$root" || exit 2
failed=0

forbid() { # description, pattern, folders...
    local description=$1 pattern=$2
    shift 2
    local found status
    found=$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$@")
    status=$?
    # 2 is grep's own failure (a folder gone, a bad pattern): a rule that checked nothing must not pass.
    if [ "$status" -gt 1 ]; then
        printf 'FAIL: %s: grep could not check it\n' "$description"
        failed=1
    elif [ -n "$found" ]; then
        printf 'FAIL: %s\n%s\n\n' "$description" "$found"
        failed=1
    else
        printf 'ok: %s\n' "$description"
    fi
}

forbid "the core uses no platform layer, adapter, harness or user interface" \
    '#include [<"](platform|adapters|harness|app|tools)/' core
forbid "nothing below app/ includes Qt" '#include <Q' core platform adapters harness
forbid "platform layers and adapters reach no harness or user interface" '#include "(harness|app)/' platform adapters
forbid "the foundation depends on nothing of ours above it" '#include "core/(naming|model|engine)/' core/foundation
forbid "naming depends on the foundation alone" '#include "core/(model|engine)/' core/naming
forbid "the model does not reach up into the engine" '#include "core/engine/' core/model
# Disk, environment and clock are the seams' business: the core asks its FileSystem, Clock and callers.
forbid "the core touches no disk through std::filesystem" \
    '(std::filesystem|fs)::(exists|canonical|weakly_canonical|status|symlink_status|read_symlink|(recursive_)?directory_iterator|create_director(y|ies)|remove(_all)?|rename|file_size|last_write_time|is_directory|is_regular_file|is_symlink|current_path|temp_directory_path|absolute|space|permissions|copy(_file)?)\b' \
    core
forbid "the core makes no file, environment or clock call of its own" \
    '(\bgetenv|[^_[:alnum:].>]open|\bfopen|\breadlink|[^_[:alnum:]]l?stat|\bopendir)[[:space:]]*\(|std::[io]?fstream|system_clock::now|\btime\(nullptr\)' \
    core
exit $failed
