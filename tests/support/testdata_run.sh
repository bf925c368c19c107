#!/usr/bin/env bash
# testdata_run.sh FOLDER REL COMMAND [ARG...]: runs COMMAND with @TESTDATA@ in
# its arguments replaced by the test data folder: $QVZ_TESTDATA when set,
# otherwise FOLDER (the one the build was configured with). When REL is not
# in that folder it prints the line testdata.h prints and ends with status
# 77, which ctest counts as a skip (SKIP_RETURN_CODE).
set -u
dir=${QVZ_TESTDATA:-$1}
rel=$2
shift 2
if [ ! -e "$dir/$rel" ]; then
  echo "test data missing: $rel is not in $dir (README.md, \"Test data\", says how to get it; QVZ_TESTDATA names another folder)"
  exit 77
fi
args=()
for a in "$@"; do args+=("${a//@TESTDATA@/$dir}"); done
exec "${args[@]}"
